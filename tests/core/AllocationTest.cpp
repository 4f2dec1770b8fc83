// A steady-state frame allocates nothing.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "core/TestWorld.h"

using namespace eng;

namespace {

// Runs a world until its buffers have grown, then counts heap allocations over further frames and
// expects none. Spinner and Waiter supply the load: changing transforms, pose reads and a
// coroutine that keeps waiting. Each test sets everything up before it creates the AllocCounter,
// since what is allocated after that point counts against it.
struct Spinner : Component {
    float angle = 0;
    void Update(float dt) override {
        angle += 90.0f * dt;
        transform().SetLocalRotation(math::Euler(0, angle, 0));
    }
    // Reads the pose after Update changed the rotation, so the lookup is part of the measured
    // frame.
    void LateUpdate(float) override { (void)transform().position(); }
};

// One endless coroutine per component: its start falls in the warm-up, and later frames only
// suspend and resume it.
struct Waiter : Component {
    int ticks = 0;
    Routine Tick() {
        for (;;) {
            co_await Wait(0.25f);
            ++ticks;
        }
    }
    void OnFirstEnable() override { StartRoutine(Tick()); }
};

}  // namespace

TEST(Allocation, SteadyFrameOfAThousandObjectsAllocatesNothing) {
    TestWorld w;
    GameObject& root = w.Create("Root");
    for (int i = 0; i < 1000; ++i) {
        GameObject& go = w.Create("Obj", &root.transform());
        go.AddComponent<Spinner>();
        if (i % 2 == 0) go.AddComponent<Waiter>();
    }
    w.Step(30);  // warm up: starts, first waits
    mh::AllocCounter count;
    w.Step(60);
    EXPECT_EQ(count.allocations(), 0u);
    // Proves the counted frames did real work. The first child has index 0, which is even, so it
    // owns a Waiter.
    EXPECT_GT(root.transform().GetChild(0)->gameObject().GetComponent<Waiter>()->ticks, 3);
}

TEST(Allocation, DestroyingObjectsInPlayAllocatesNothingOnceWarm) {
    TestWorld w;
    // The handle table's free list grows to the most handles ever free at once: warm it.
    for (int i = 0; i < 400; ++i) w.Create("Warm");
    w.Step();
    // Walks a copy, because destroying a root changes the scene's own list during the loop.
    for (Transform* root : std::vector<Transform*>(w.engine().activeScene().roots()))
        DestroyImmediate(root->gameObject());
    std::vector<GameObject*> objects;
    for (int i = 0; i < 60; ++i) {
        GameObject& go = w.Create("Coin");
        w.Create("Sparkle", &go.transform()).AddComponent<Spinner>();
        objects.push_back(&go);
    }
    w.Step(2);
    for (int i = 0; i < 2; ++i) {  // warm the destroy lists (they are double-buffered)
        Destroy(*objects[static_cast<size_t>(i)]);
        w.Step();
    }
    mh::AllocCounter count;
    for (int i = 2; i < 60; ++i) {
        Destroy(*objects[static_cast<size_t>(i)]);
        w.Step();
    }
    EXPECT_EQ(count.allocations(), 0u);
    // Each coin took its child along, so the zero above was measured over destroys that really
    // happened.
    EXPECT_EQ(w.engine().activeScene().objectCount(), 0u);
}
