// The order in which the engine calls component hooks, and how faults are contained.
#include <gtest/gtest.h>

#include "core/TestWorld.h"

using namespace eng;

namespace {

// Records component hooks as "id.Hook" strings in one global list and compares that list with the
// expected order. Probe writes the entries, while Thrower and Counter count their updates for the
// tests on faults and removal. The tests drive a TestWorld frame by frame, and several clear the
// list midway to look at a single phase. Other tests check when handles go stale and what the type
// queries return.
std::vector<std::string> gCalls;

struct Probe : Component {
    Probe() = default;
    explicit Probe(std::string i) : id(std::move(i)) {}
    std::string id = "?";
    void OnCreate() override { gCalls.push_back(id + ".OnCreate"); }
    void OnEnable() override { gCalls.push_back(id + ".OnEnable"); }
    void OnFirstEnable() override { gCalls.push_back(id + ".OnFirstEnable"); }
    void Update(float) override { gCalls.push_back(id + ".Update"); }
    void LateUpdate(float) override { gCalls.push_back(id + ".LateUpdate"); }
    void PhysicsStep(float) override { gCalls.push_back(id + ".PhysicsStep"); }
    void OnDisable() override { gCalls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(id + ".OnDestroy"); }
};

Probe* AddProbe(GameObject& go, std::string id) { return go.AddComponent<Probe>(std::move(id)); }

// Whether a frame holds a fixed step depends on the time saved up so far, so tests about the other
// hooks drop those entries. It works on its own copy and leaves gCalls as it was.
std::vector<std::string> WithoutSteps(std::vector<std::string> calls) {
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& s) { return s.find("PhysicsStep") != s.npos; }),
                calls.end());
    return calls;
}

struct Thrower : Component {
    int updates = 0;
    void Update(float) override {
        // Counted before the throw, so updates is the number of attempts.
        ++updates;
        throw std::runtime_error("boom");
    }
};

struct Counter : Component {
    int updates = 0;
    void Update(float) override { ++updates; }
};

// gCalls is global and outlives each test, so it is emptied before every one.
class Lifecycle : public testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
};

}  // namespace

// OnCreate and OnEnable run as a pair for each object, but OnFirstEnable waits until the whole
// scene exists. A component can therefore look up others in OnFirstEnable, not in OnCreate. All of
// this happens inside Load, before any Step.
TEST_F(Lifecycle, LoadCreatesEverythingBeforeAnyFirstEnable) {
    scenes::Register("TwoProbes", [] {
        AddProbe(CreateGameObject("A"), "a");
        AddProbe(CreateGameObject("B"), "b");
    });
    TestWorld w;
    w.Load("TwoProbes");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnCreate", "a.OnEnable", "b.OnCreate",
                                                "b.OnEnable", "a.OnFirstEnable",
                                                "b.OnFirstEnable"}));
    gCalls.clear();
    w.Step();
    EXPECT_EQ(WithoutSteps(gCalls), (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate",
                                                "b.LateUpdate"}));
}

TEST_F(Lifecycle, RuntimeObjectsAreCreatedAtOnceAndStartBeforeTheirFirstUpdate) {
    TestWorld w;
    Probe* p = AddProbe(w.Create("A"), "a");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnCreate", "a.OnEnable"}));
    w.Step();
    EXPECT_EQ(gCalls[2], "a.OnFirstEnable");
    // Update follows directly because the first frame brings 1/60 s, about 0.0167, which is short
    // of a 0.02 s fixed step.
    EXPECT_EQ(gCalls[3], "a.Update");
    (void)p;
}

TEST_F(Lifecycle, FixedStepsRunFromTheAccumulator) {
    TestWorld w;  // 1/60 s frames, 0.02 s steps: 5 steps in 6 frames
    AddProbe(w.Create("A"), "a");
    w.Step(60);
    // 60 frames of 1/60 s make 1 s, and 1 / 0.02 = 50 steps.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.PhysicsStep"), 50);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "a.Update"), 60);
}

TEST_F(Lifecycle, DisabledComponentStartsWhenEnabled) {
    TestWorld w;
    GameObject& go = w.Create("A");
    Probe* p = AddProbe(go, "a");
    p->SetEnabled(false);
    w.Step(3);
    // Compared without filtering: three frames hold 0.05 s, enough for two fixed steps, so this
    // also shows that a disabled component gets no PhysicsStep.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.OnCreate", "a.OnEnable", "a.OnDisable"}));
    gCalls.clear();
    p->SetEnabled(true);
    w.Step();
    // OnFirstEnable was put off, not lost, when the component was disabled before its first frame.
    EXPECT_EQ(WithoutSteps(gCalls), (std::vector<std::string>{"a.OnEnable", "a.OnFirstEnable", "a.Update",
                                                "a.LateUpdate"}));
}

// Adding a component under an inactive parent calls no hooks at all. Activating the parent runs
// OnCreate and OnEnable at once, inside SetActive, while OnFirstEnable is still to come.
TEST_F(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
    TestWorld w;
    GameObject& parent = w.Create("P");
    parent.SetActive(false);
    GameObject& child = w.Create("C", &parent.transform());
    AddProbe(child, "c");
    w.Step(2);
    EXPECT_TRUE(gCalls.empty());
    parent.SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnCreate", "c.OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndTakesChildrenAlong) {
    TestWorld w;
    GameObject& parent = w.Create("P");
    GameObject& child = w.Create("C", &parent.transform());
    AddProbe(parent, "p");
    AddProbe(child, "c");
    w.Step();
    gCalls.clear();
    Ref<GameObject> childRef(&child);
    Destroy(parent);
    // Destroy only marks the object; handles stay valid until the end of the frame.
    EXPECT_TRUE(childRef);
    w.Step();
    EXPECT_FALSE(childRef);
    // This frame's updates still ran; then both went, disabled before destroyed.
    std::vector<std::string> tail(gCalls.end() - 4, gCalls.end());
    // The whole subtree is disabled before anything in it is destroyed, parent first in both
    // passes, so an OnDestroy never runs while a relative is still enabled.
    EXPECT_EQ(tail, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy",
                                              "c.OnDestroy"}));
    EXPECT_EQ(w.engine().activeScene().objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyAfterDelayAndImmediately) {
    TestWorld w;
    Ref<GameObject> later(&w.Create("Later"));
    Ref<GameObject> now(&w.Create("Now"));
    // At 1/60 s a frame, 0.5 s is 30 frames: still there after 29, gone after one more.
    Destroy(*later, 0.5f);
    DestroyImmediate(*now);
    EXPECT_FALSE(now);
    w.Step(29);
    EXPECT_TRUE(later);
    w.Step(1);
    EXPECT_FALSE(later);
}

TEST_F(Lifecycle, DestroyedComponentLeavesTheObject) {
    TestWorld w;
    GameObject& go = w.Create("A");
    Probe* p = AddProbe(go, "a");
    Counter* c = go.AddComponent<Counter>();
    Destroy(*p);
    w.Step();
    EXPECT_EQ(go.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(go.GetComponent<Counter>(), c);
    w.Step();
    // One update for each of the two steps: removing a neighbour on the same object neither
    // skipped nor repeated this component.
    EXPECT_EQ(c->updates, 2);
}

TEST_F(Lifecycle, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    TestWorld w;
    GameObject& parent = w.Create("Level");
    GameObject& go = w.Create("Saw", &parent.transform());
    Thrower* t = go.AddComponent<Thrower>();
    // Created after the thrower, so it would miss its updates if the exception ended the loop over
    // components.
    Counter* after = w.Create("After").AddComponent<Counter>();
    w.Step(3);
    EXPECT_EQ(t->updates, 3);
    EXPECT_EQ(after->updates, 3);
    // One entry per frame: the faulty component is neither switched off nor silenced after its
    // first error. The message gives type, hook and object path.
    EXPECT_EQ(w.LogCount("Error in Thrower.Update on 'Level/Saw': boom"), 3);
}

TEST_F(Lifecycle, FindObjectsOfTypeListsActiveComponentsInCreationOrder) {
    struct Base : Component {};
    struct Derived : Base {};
    TestWorld w;
    Base* b1 = w.Create("1").AddComponent<Base>();
    Derived* d = w.Create("2").AddComponent<Derived>();
    Base* b2 = w.Create("3").AddComponent<Base>();
    GameObject& off = w.Create("4");
    off.AddComponent<Base>();
    off.SetActive(false);
    // A query for a base type also returns derived ones, merged by creation order rather than
    // grouped by type. The component on the inactive object is left out.
    EXPECT_EQ(FindObjectsOfType<Base>(), (std::vector<Base*>{b1, d, b2}));
    EXPECT_EQ(FindObjectsOfType<Derived>(), (std::vector<Derived*>{d}));
    b1->SetEnabled(false);
    // With b1 disabled, the next match in creation order is the derived one.
    EXPECT_EQ(FindObjectOfType<Base>(), d);
    Destroy(d->gameObject());
    w.Step();
    EXPECT_EQ(FindObjectsOfType<Base>(), (std::vector<Base*>{b2}));
}

TEST_F(Lifecycle, FindObjectsOfTypeSeesTypesThatArriveAfterTheFirstQuery) {
    struct Base : Component {};
    struct Early : Base {};
    struct Late : Base {};
    struct Gone : Base {};
    TestWorld w;
    // Asked before any matching component exists, so an answer kept from this moment must be
    // extended as Early, Late and Gone turn up.
    EXPECT_TRUE(FindObjectsOfType<Base>().empty());
    // A kind whose only component went before any query: its type is told once it is back.
    GameObject& gone = w.Create("Gone");
    gone.AddComponent<Gone>();
    DestroyImmediate(gone);
    Early* e = w.Create("E").AddComponent<Early>();
    EXPECT_EQ(FindObjectsOfType<Base>(), (std::vector<Base*>{e}));
    Late* l = w.Create("L").AddComponent<Late>();
    Gone* g = w.Create("G").AddComponent<Gone>();
    w.Create("M").AddComponent<Early>()->SetEnabled(false);
    // The second Early is disabled and therefore missing, though its type is known by now.
    EXPECT_EQ(FindObjectsOfType<Base>(), (std::vector<Base*>{e, l, g}));
    EXPECT_EQ(FindObjectsOfType<Late>(), (std::vector<Late*>{l}));
    EXPECT_TRUE(FindObjectsOfType<Probe>().empty()) << "an unrelated type matches nothing";
}
