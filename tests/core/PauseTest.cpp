// Pausing the engine: paused frames leave the game where it is, and a resumed game goes on as if
// the pause had never been.
#include <gtest/gtest.h>

#include <vector>

#include "core/TestWorld.h"

using namespace eng;

namespace {

/// Everything a game component sees per frame and per step.
struct Probe : Component {
    int updates = 0, lates = 0, steps = 0;
    std::vector<double> waitEnds;  // game time at which each 0.5 s wait ended
    void Update(float) override { ++updates; }
    void LateUpdate(float) override { ++lates; }
    void PhysicsStep(float) override { ++steps; }
    Routine Waits() {
        for (;;) {
            co_await Wait(0.5f);
            waitEnds.push_back(time::Time());
        }
    }
};

/// A pause menu: keeps running, and sees the real frame time.
struct Menu : Component {
    static constexpr bool kRunsWhilePaused = true;
    int updates = 0;
    float lastDt = -1, lastDelta = -1;
    void Update(float dt) override {
        ++updates;
        lastDt = dt;
        lastDelta = time::Delta();
    }
};

struct PauseListener : Subsystem {
    std::vector<bool> changes;
    void PauseChanged(bool paused) override { changes.push_back(paused); }
};

}  // namespace

TEST(Pause, PausedFramesRunOnlyWhatRunsWhilePausedAndKeepGameTime) {
    TestWorld w;
    Probe& p = *w.Create("Game").AddComponent<Probe>();
    Menu& m = *w.Create("Menu").AddComponent<Menu>();
    p.StartRoutine(p.Waits());
    w.Step(10);
    const double before = time::Time();
    const int updates = p.updates, lates = p.lates, steps = p.steps;
    w.engine().SetPaused(true);
    w.Step(120);
    EXPECT_EQ(p.updates, updates);
    EXPECT_EQ(p.lates, lates);
    EXPECT_EQ(p.steps, steps);
    EXPECT_TRUE(p.waitEnds.empty()) << "a 0.5 s wait did not end in two paused seconds";
    EXPECT_DOUBLE_EQ(time::Time(), before);
    EXPECT_EQ(m.updates, 130);
    EXPECT_FLOAT_EQ(m.lastDt, 1.0f / 60.0f);
    EXPECT_EQ(m.lastDelta, 0.0f) << "no game time passes in a paused frame";
    EXPECT_NEAR(w.engine().time().unscaledTime, 130.0 / 60.0, 1e-6);
}

TEST(Pause, AResumedGameMatchesOneThatNeverPaused) {
    // The same game twice: once straight through, once with a pause in the middle (which
    // begins between two fixed steps, so the accumulator's remainder must be kept).
    auto run = [](int pauseAt, int pauseFrames) {
        TestWorld w;
        Probe& p = *w.Create("Game").AddComponent<Probe>();
        p.StartRoutine(p.Waits());
        std::vector<int> stepsPerFrame;
        for (int f = 0; f < 200; ++f) {
            if (f == pauseAt) {
                w.engine().SetPaused(true);
                w.Step(pauseFrames);
                w.engine().SetPaused(false);
            }
            int before = p.steps;
            w.Step();
            stepsPerFrame.push_back(p.steps - before);
        }
        return std::make_pair(stepsPerFrame, p.waitEnds);
    };
    auto straight = run(-1, 0);
    auto paused = run(37, 95);
    EXPECT_EQ(paused.first, straight.first);
    EXPECT_EQ(paused.second, straight.second);
    EXPECT_EQ(straight.second.size(), 6u);
}

TEST(Pause, ARequestDuringAFrameAppliesFromTheNextAndSubsystemsHearAtOnce) {
    TestWorld w;
    PauseListener& listener = w.engine().AddSubsystem<PauseListener>();
    struct Pauser : Component {
        int updates = 0;
        void Update(float) override {
            if (++updates == 3) time::SetPaused(true);
        }
    };
    Pauser& p = *w.Create("Pauser").AddComponent<Pauser>();
    Probe& later = *w.Create("Later").AddComponent<Probe>();
    w.Step(3);
    EXPECT_EQ(later.updates, 3) << "the frame that asked for the pause ran to its end";
    EXPECT_EQ(listener.changes, std::vector<bool>{true});
    EXPECT_TRUE(time::Paused());
    w.Step(5);
    EXPECT_EQ(p.updates, 3);
    time::SetPaused(true);  // again: nothing new
    time::SetPaused(false);
    w.Step();
    EXPECT_EQ(later.updates, 4);
    EXPECT_EQ(listener.changes, (std::vector<bool>{true, false}));
}

TEST(Pause, DestroysAndLoadsStillHappenWhilePaused) {
    TestWorld w;
    scenes::Register("Fresh", [] { CreateGameObject("New"); });
    Ref<GameObject> gone(&w.Create("Gone"));
    Ref<GameObject> timed(&w.Create("Timed"));
    Destroy(*timed, 0.1f);
    w.engine().SetPaused(true);
    Destroy(*gone);
    w.Step(30);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(timed) << "a timed destroy waits for game time";
    w.engine().RequestLoad("Fresh");
    w.Step();
    EXPECT_EQ(w.engine().activeScene().name(), "Fresh");
}
