// Scene loads: replacing the loaded scene, objects that survive, and copying objects.
#include <gtest/gtest.h>

#include "core/TestWorld.h"

using namespace eng;

namespace {

// Carries a plain value to compare between a template and its copy, and gives the survival test a
// type to search for.
struct Tag : Component {
    int value = 0;
    Ref<GameObject> target;
};

// A global, because the component that counts is gone by the time the test reads it.
int gDestroyed = 0;
struct CountsDestroy : Component {
    void OnDestroy() override { ++gDestroyed; }
};

}  // namespace

TEST(Scene, LoadReplacesTheSceneBetweenFrames) {
    scenes::Register("First", [] { CreateGameObject("One").AddComponent<CountsDestroy>(); });
    scenes::Register("Second", [] { CreateGameObject("Two"); });
    TestWorld w;
    w.Load("First");
    Ref<GameObject> one(w.engine().activeScene().Find("One"));
    ASSERT_TRUE(one);
    // Reset after the first load, so only destroys caused by the second one count.
    gDestroyed = 0;
    // Only asks for the load: the old scene stays whole until the next step carries it out.
    scenes::Load("Second");
    EXPECT_TRUE(one) << "a load waits for the end of the frame";
    w.Step();
    EXPECT_FALSE(one);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(w.engine().activeScene().name(), "Second");
    EXPECT_NE(w.engine().activeScene().Find("Two"), nullptr);
}

TEST(Scene, SurvivingObjectsOutliveLoadsAndAreStillFound) {
    scenes::Register("Empty", [] {});
    TestWorld w;
    GameObject& keep = w.Create("Keep");
    Tag* tag = keep.AddComponent<Tag>();
    w.Create("Child", &keep.transform());
    // Only the parent is marked; the child must survive through it.
    scenes::SurviveLoads(keep);
    Ref<GameObject> keepRef(&keep);
    w.Load("Empty");
    // The second load checks that surviving once does not use up the mark.
    w.Load("Empty");
    EXPECT_TRUE(keepRef);
    EXPECT_EQ(keep.transform().childCount(), 1);
    EXPECT_EQ(FindObjectOfType<Tag>(), tag);
}

TEST(Scene, UnknownSceneIsAnErrorNotACrash) {
    TestWorld w;
    w.Load("NoSuchScene");
    // The name must appear in exactly one log entry, and the test must get past the load to check
    // it.
    EXPECT_EQ(w.LogCount("NoSuchScene"), 1);
}

TEST(Instantiate, CopiesTheTreeWithItsValues) {
    TestWorld w;
    GameObject& tmpl = w.Create("Coin");
    tmpl.SetTag("Collectible");
    tmpl.SetLayer(3);
    tmpl.AddComponent<Tag>()->value = 7;
    GameObject& child = w.Create("Sparkle", &tmpl.transform());
    child.transform().SetLocalPosition({0, 1, 0});
    // Inactive on the template, so the copy's child must come out inactive as well.
    child.SetActive(false);

    // The position applies to the root only. The child keeps its local (0, 1, 0), which puts it at
    // (5, 1, 0) in the world.
    GameObject& copy = Instantiate(tmpl, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_NE(&copy, &tmpl);
    EXPECT_EQ(copy.name(), "Coin");
    EXPECT_EQ(copy.tag(), "Collectible");
    EXPECT_EQ(copy.layer(), 3);
    EXPECT_EQ(copy.GetComponent<Tag>()->value, 7);
    // Must hold before GetChild(0) is used below.
    ASSERT_EQ(copy.transform().childCount(), 1);
    Transform* c = copy.transform().GetChild(0);
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_NEAR(c->position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(c->position().y, 1.0f, 1e-5f);
    // Changing the copy leaves the template alone.
    copy.GetComponent<Tag>()->value = 1;
    EXPECT_EQ(tmpl.GetComponent<Tag>()->value, 7);
}

namespace {
int gFixedSteps = 0;
struct CountsSteps : Component {
    void PhysicsStep(float) override { ++gFixedSteps; }
};
// Fixed steps in each of the first frames after loading "Steps".
std::vector<int> StepsAfterLoad(TestWorld& w) {
    w.Load("Steps");
    std::vector<int> perFrame;
    // Twelve frames are 0.2 s, or ten fixed steps: long enough to show the frames in which no step
    // falls, not just the first few.
    for (int i = 0; i < 12; ++i) {
        // Cleared before every frame, so each entry holds that frame's steps alone.
        gFixedSteps = 0;
        w.Step();
        perFrame.push_back(gFixedSteps);
    }
    return perFrame;
}
}  // namespace

TEST(Scene, ALoadedSceneStepsInTheSamePhaseWhateverRanBefore) {
    scenes::Register("Steps", [] { CreateGameObject("Counter").AddComponent<CountsSteps>(); });
    std::vector<int> expected;
    {
        TestWorld fresh;  // 1/60 s frames against 0.02 s fixed steps
        fresh.Step();     // one frame before the load, as the boot scene runs
        expected = StepsAfterLoad(fresh);
    }
    // One world serves all three rounds, so each load after the first also follows an earlier run
    // of "Steps" and the time that run left over.
    TestWorld used;
    for (int frames : {7, 1, 13}) {
        used.Step(frames);  // leaves a part-filled accumulator behind
        EXPECT_EQ(StepsAfterLoad(used), expected) << "after " << frames << " more frames";
    }
    // Two frames of 1/60 s make about 0.033 s, enough for one 0.02 s step with about 0.013 s
    // carried over. A single frame would be too short for any.
    EXPECT_EQ(expected[0], 1) << "the loading frame's time and the first frame's make a step";
}
