// Single tweens: values over time, callbacks and their moments, loops, relative ends, kills,
// destroyed targets, stale handles and the pool's allocations.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocCounter.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/Tween.h"
#include "motion/TweenRunner.h"

namespace eng {
namespace {

constexpr float kEps = 1e-3f;

/// A component with a plain float and colour, standing in for a canvas group or an image.
class Fader : public Component {
  public:
    float alpha = 1.0f;
    Color color{1.0f};
    int sets = 0;
};

// A fresh world and object for each test. The members are initialised in the order declared: go
// needs w and t needs go, so they must not be reordered.
struct TweenTest : ::testing::Test {
    TestWorld w;
    GameObject& go = w.Create("Mover");
    Transform& t = go.transform();
};

TEST_F(TweenTest, MoveReachesTheEndAtItsDuration) {
    tween::Move(t, Vec3(2, 4, 6), 1.0f).SetEase(Ease::Linear);
    w.Advance(0.5f);
    EXPECT_NEAR(t.position().x, 1.0f, kEps);
    EXPECT_NEAR(t.position().z, 3.0f, kEps);
    w.Advance(0.5f);
    EXPECT_TRUE(math::Approximately(t.position(), Vec3(2, 4, 6)));
    // Nothing killed the tween; reaching its end is enough to take it out of the active count.
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, APausedEngineHoldsTweensWhereTheyAre) {
    tween::Move(t, Vec3(2, 0, 0), 1.0f).SetEase(Ease::Linear);
    w.Advance(0.25f);
    const float at = t.position().x;
    w.engine().SetPaused(true);
    // Two seconds is longer than the 0.75 s the tween has left, so had it run during the pause it
    // would now be at 2 instead of 0.5.
    w.Advance(2.0f);
    EXPECT_EQ(t.position().x, at);
    w.engine().SetPaused(false);
    w.Advance(0.75f);
    EXPECT_TRUE(math::Approximately(t.position(), Vec3(2, 0, 0)));
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    tween::LocalMoveX(t, 1.0f, 1.0f);
    w.Advance(0.5f);
    // With progress p, OutQuad gives 1 - (1 - p)^2, so halfway it is 1 - 0.25 = 0.75, where a
    // linear ease would give 0.5.
    EXPECT_NEAR(t.localPosition().x, 0.75f, kEps);
}

TEST_F(TweenTest, StartFiresOnTheFirstUpdateBeforeValuesAndUpdateAfter) {
    float seenAtStart = -1, seenAtUpdate = -1;
    int starts = 0, updates = 0;
    tween::LocalMoveX(t, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .OnStart([&] {
            ++starts;
            seenAtStart = t.localPosition().x;
        })
        .OnUpdate([&] {
            ++updates;
            seenAtUpdate = t.localPosition().x;
        });
    EXPECT_EQ(starts, 0);  // making a tween calls nothing
    w.Step();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_FLOAT_EQ(seenAtStart, 0.0f);
    // One frame of a linear move of 1 unit in 0.5 s covers frameDelta / 0.5. OnUpdate already sees
    // that value, while OnStart saw 0, so the write falls between the two calls.
    EXPECT_NEAR(seenAtUpdate, w.frameDelta() / 0.5f, 1e-5f);
    w.Step(5);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 6);
}

TEST_F(TweenTest, StartWaitsForTheDelayAndReadsValuesThen) {
    int starts = 0, completes = 0;
    tween::LocalMoveX(t, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnStart([&] { ++starts; })
        .OnComplete([&] { ++completes; });
    w.Advance(0.25f);
    t.SetLocalPosition(Vec3(4, 0, 0));  // moved while the tween waits
    // 0.45 s after the tween was made, still inside the delay: it has neither started nor touched
    // the position set above.
    w.Advance(0.2f);
    EXPECT_EQ(starts, 0);
    EXPECT_FLOAT_EQ(t.localPosition().x, 4.0f);
    w.Advance(0.55f);  // 1.0 s made, 0.5 s run
    EXPECT_EQ(starts, 1);
    // The start value is read when the delay ends, so half the run gives 4 + (10 - 4) * 0.5 = 7.
    // Had it been read when the tween was made, the result would be 5.
    EXPECT_NEAR(t.localPosition().x, 7.0f, 0.01f);
    w.Advance(0.5f);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(t.localPosition().x, 10.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
    std::vector<std::string> calls;
    // With no duration, progress cannot be found by dividing elapsed time by it. The first update
    // must go straight to the end and still make all three calls in order, with OnUpdate already
    // seeing x at exactly 3.
    tween::Jump(t, Vec3(3, 0, 0), 2.0f, 1, 0.0f)
        .OnStart([&] { calls.push_back("start"); })
        .OnUpdate([&] { calls.push_back(t.position().x == 3.0f ? "update at end" : "update"); })
        .OnComplete([&] { calls.push_back("complete"); });
    w.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "update at end", "complete"}));
}

TEST_F(TweenTest, RelativeEndsAreOffsetsFromTheStartValue) {
    t.SetLocalPosition(Vec3(0, 3, 0));
    tween::LocalMoveY(t, -5.62f, 1.0f).SetRelative().SetEase(Ease::Linear);
    w.Advance(1.0f);
    // The end is 3 - 5.62 = -2.62. Without SetRelative, -5.62 would be the end itself.
    EXPECT_NEAR(t.localPosition().y, 3.0f - 5.62f, kEps);
}

TEST_F(TweenTest, OneAxisMoveLeavesTheOtherAxes) {
    t.SetLocalPosition(Vec3(1, 2, 3));
    // The tween must write y into whatever position the transform has at that moment. One that
    // stored the whole vector here would bring back x = 1 and z = 3.
    tween::LocalMoveY(t, -0.5f, 0.15f);
    t.SetLocalPosition(Vec3(7, 2, 9));  // other writers keep their axes
    w.Advance(0.2f);
    EXPECT_TRUE(math::Approximately(t.localPosition(), Vec3(7, -0.5f, 9)));
}

TEST_F(TweenTest, LocalRotateTakesTheShortestWay) {
    tween::LocalRotate(t, Vec3(0, 0, 270), 1.0f).SetEase(Ease::Linear);
    w.Advance(0.5f);
    // 270 degrees is the same rotation as -90, so the short way passes through -45 at half time.
    // Turning the long way would pass through 135.
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler(0, 0, -45)), 0.1f);
    w.Advance(0.5f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler(0, 0, -90)), 0.05f);
}

TEST_F(TweenTest, ScaleAndJump) {
    t.SetLocalScale(Vec3(6));
    tween::Scale(t, 0.5f, 0.7f).SetEase(Ease::OutBack);
    // Both tweens run on the same transform at once, one writing its scale and the other its
    // position. The scale tween lasts 0.7 s, so it has finished by the last checks at 1 s.
    tween::Jump(go.transform(), Vec3(4, 0, 0), 2.0f, 1, 1.0f).SetEase(Ease::Linear);
    w.Advance(0.5f);
    EXPECT_NEAR(t.position().x, 2.0f, kEps);
    EXPECT_NEAR(t.position().y, 2.0f, kEps);  // top of the one arc
    w.Advance(0.5f);
    EXPECT_TRUE(math::Approximately(t.position(), Vec3(4, 0, 0)));
    EXPECT_TRUE(math::Approximately(t.localScale(), Vec3(0.5f)));
}

TEST_F(TweenTest, GetterSetterTweensOfFloatsColoursAndAlpha) {
    auto* f = go.AddComponent<Fader>();
    f->color = Color(1, 0, 0, 1);
    // The getter and setter hold a bare pointer to the component. Passing *f as the target ties
    // the tween to it, so that the tween ends when the component is destroyed.
    tween::To([f] { return f->alpha; }, [f](float a) { f->alpha = a; }, 0.0f, 0.4f, *f)
        .SetEase(Ease::Linear);
    tween::ToAlpha([f] { return f->color; }, [f](const Color& c) { f->color = c; }, 0.0f, 0.4f, *f)
        .SetEase(Ease::Linear);
    w.Advance(0.2f);
    f->color.g = 1.0f;  // another writer changes the colour; the alpha tween keeps it
    EXPECT_NEAR(f->alpha, 0.5f, kEps);
    Vec2 anchored(10, 20);  // an anchored position, as the UI's wrapper tweens it
    // Made 0.2 s in and lasting 0.2 s, this one ends together with the two 0.4 s tweens. Halfway
    // it is at ((10 + 30) / 2, (20 - 20) / 2) = (20, 0).
    tween::To([&] { return anchored; }, [&](const Vec2& v) { anchored = v; }, Vec2(30, -20), 0.2f,
              *f)
        .SetEase(Ease::Linear);
    w.Advance(0.1f);
    EXPECT_NEAR(anchored.x, 20.0f, kEps);
    EXPECT_NEAR(anchored.y, 0.0f, kEps);
    w.Advance(0.1f);
    EXPECT_FLOAT_EQ(f->alpha, 0.0f);
    // Red is as it was at the start, green comes from the other writer and only alpha comes from
    // the tween.
    EXPECT_EQ(f->color, Color(1, 1, 0, 0));
    EXPECT_EQ(anchored, Vec2(30, -20));
}

struct LoopCase {
    LoopType type;
    float at[4];  // x at 0.5, 1.5, 2.5 s and after the end (3 s)
};

TEST(TweenLoops, OverThreeCycles) {
    const LoopCase cases[] = {
        {LoopType::Restart, {0.5f, 0.5f, 0.5f, 1.0f}},
        {LoopType::Yoyo, {0.5f, 0.5f, 0.5f, 1.0f}},
        {LoopType::Incremental, {0.5f, 1.5f, 2.5f, 3.0f}},
    };
    // At the middle of each cycle Restart and Yoyo both read 0.5, so those samples cannot tell
    // them apart. A quarter into the second cycle can: Yoyo is on its way back and reads 0.75,
    // where Restart would read 0.25.
    const float quarter[] = {0.25f, 0.75f, 0.25f};  // x at 0.25, 1.25, 2.25 s for yoyo
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TestWorld world;
        Transform& tr = world.Create("Looper").transform();
        int completes = 0;
        tween::LocalMoveX(tr, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] {
            ++completes;
        });
        // Each pass advances 0.25 + 0.25 + 0.5 = 1 s, one whole cycle. Incremental starts each
        // cycle where the last one ended, so the third runs from 2 to 3 and reads 2.5 in its
        // middle.
        for (int i = 0; i < 3; ++i) {
            world.Advance(0.25f);
            if (c.type == LoopType::Yoyo) {
                EXPECT_NEAR(tr.localPosition().x, quarter[i], kEps) << i;
            }
            world.Advance(0.25f);
            EXPECT_NEAR(tr.localPosition().x, c.at[i], kEps) << i;
            world.Advance(0.5f);
        }
        EXPECT_NEAR(tr.localPosition().x, c.at[3], kEps);
        EXPECT_EQ(completes, 1);
        // Another second past the end must not begin a fourth cycle or move the object.
        world.Advance(1.0f);
        EXPECT_NEAR(tr.localPosition().x, c.at[3], kEps);
    }
}

TEST(TweenLoops, LoopsFarShorterThanAFrameKeepTheirValuesFinite) {
    // A turn of 1e-30 s (a level's typo) passes some 1.7e28 loops a frame: more than any loop
    // count holds. Endless loops of each kind, alone and in an endless sequence, stay finite.
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental}) {
        SCOPED_TRACE(static_cast<int>(type));
        TestWorld world;
        Transform& a = world.Create("A").transform();
        Transform& b = world.Create("B").transform();
        tween::LocalMoveX(a, 1.0f, 1e-30f).SetEase(Ease::Linear).SetLoops(-1, type);
        auto seq = tween::Sequence();
        // The endless tween sits inside a sequence that is itself endless, so huge loop counts
        // arise at both levels.
        seq.Append(tween::LocalRotate(b, Vec3(0, 0, 90), 1e-30f).SetLoops(-1, type));
        seq.SetLoops(-1, type);
        for (int i = 0; i < 120; ++i) {
            world.Step(1);
            // Incremental adds 1 per loop, so 120 frames of some 1.7e28 loops would come to about
            // 2e30. That still fits in a float, so finite is all that can be asked of it; the
            // range check below is for the other two kinds.
            ASSERT_TRUE(std::isfinite(a.localPosition().x)) << i;
            // Within one loop's range, wherever in the loop it is.
            if (type != LoopType::Incremental) {
                ASSERT_GE(a.localPosition().x, -kEps) << i;
                ASSERT_LE(a.localPosition().x, 1.0f + kEps) << i;
            }
            const Quat q = b.localRotation();
            ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) &&
                        std::isfinite(q.z))
                << i;
        }
    }
}

TEST_F(TweenTest, KillAllLeavesTargetsWhereTheyAre) {
    int completes = 0;
    tween::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    Transform& other = w.Create("Other").transform();
    tween::Scale(other, 3.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    w.Advance(0.5f);
    // The count includes the endless tween. A plain kill neither jumps to the end nor calls
    // OnComplete, so x stays at 0.5 and the scale, halfway from 1 to 3, stays at 2.
    EXPECT_EQ(tween::KillAll(), 2);
    w.Advance(1.0f);
    EXPECT_NEAR(t.localPosition().x, 0.5f, kEps);
    EXPECT_NEAR(other.localScale().x, 2.0f, kEps);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillAllWithCompleteJumpsToTheEnd) {
    int completes = 0;
    tween::LocalMoveX(t, 1.0f, 1.0f).OnComplete([&] { ++completes; });
    w.Advance(0.5f);
    // The jump and the OnComplete call both happen inside KillAll: no step follows before the
    // checks. The tween was at 0.75 until then.
    tween::KillAll(true);
    EXPECT_FLOAT_EQ(t.localPosition().x, 1.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    Transform& other = w.Create("Other").transform();
    tween::LocalMoveY(t, -0.5f, 0.15f);
    tween::LocalMoveY(other, -0.5f, 0.15f);
    w.Step(3);
    EXPECT_TRUE(tween::IsTweening(t));
    float yAtKill = t.localPosition().y;
    EXPECT_EQ(tween::Kill(t), 1);
    EXPECT_FALSE(tween::IsTweening(t));
    // 0.2 s is more than the 0.15 s both tweens were given, so the other object reaches its end
    // while this one stays where it was killed.
    w.Advance(0.2f);
    EXPECT_FLOAT_EQ(t.localPosition().y, yAtKill);
    EXPECT_FLOAT_EQ(other.localPosition().y, -0.5f);
}

TEST_F(TweenTest, PressSinkAndRiseChainFromACompleteCallback) {
    // A 3D button: sink to -0.5 in 0.15 s, then rise to 0 in 0.1 s; a press during the rise
    // stops it where it is and sinks again from there.
    bool pressed = false;
    // The flag refuses presses only while sinking; it is cleared before the rise starts. Kill then
    // stops a rise still under way, which would otherwise go on writing y against the new sink.
    auto press = [&] {
        if (pressed) return;
        pressed = true;
        tween::Kill(t);
        tween::LocalMoveY(t, -0.5f, 0.15f).OnComplete([&] {
            pressed = false;
            tween::LocalMoveY(t, 0.0f, 0.1f);
        });
    };
    press();
    w.Advance(0.05f);
    press();  // refused: still sinking
    w.Advance(0.1f);
    // 0.05 + 0.1 s completes the first sink. Had the second press been accepted, a new sink would
    // be only 0.1 s into its 0.15 s, with the flag still set.
    EXPECT_FALSE(pressed);
    EXPECT_FLOAT_EQ(t.localPosition().y, -0.5f);
    w.Step(3);  // rising
    float mid = t.localPosition().y;
    EXPECT_GT(mid, -0.5f);
    EXPECT_LT(mid, 0.0f);
    press();
    w.Step();
    EXPECT_LT(t.localPosition().y, mid);
    // Longer than the 0.15 s sink and the 0.1 s rise together, so the chain has run to its end.
    w.Advance(0.3f);
    EXPECT_NEAR(t.localPosition().y, 0.0f, kEps);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    auto* f = go.AddComponent<Fader>();
    int calls = 0;
    tween::Move(t, Vec3(5, 0, 0), 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    tween::To([f] { return f->alpha; },
              [f, &calls](float a) {
                  f->alpha = a;
                  ++calls;
              },
              0.0f, 1.0f, *f)
        .OnComplete([&] { ++calls; });
    w.Step();
    // One call from the move's OnUpdate and one from the setter; neither tween has completed yet.
    EXPECT_EQ(calls, 2);
    Destroy(go);
    w.Step();  // the object is gone at the end of this frame
    // Read only after the step, because the object still exists during that frame and its tweens
    // may make calls. The 2 s that follow would take both tweens past their ends if they were
    // still running.
    int before = calls;
    w.Advance(2.0f);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, RunsOnAnInactiveObjectWhoseStartSwitchesItOn) {
    // A prompt fades in from hidden: the tween runs while the object is off and the start
    // notification switches it on.
    auto* f = go.AddComponent<Fader>();
    f->alpha = 0.0f;
    go.SetActive(false);
    tween::To([f] { return f->alpha; }, [f](float a) { f->alpha = a; }, 1.0f, 0.5f, *f)
        .OnStart([this] { go.SetActive(true); });
    w.Step();
    EXPECT_TRUE(go.activeSelf());
    // Switched off again after the start, so the rest of the fade has to run and finish on an
    // inactive object.
    go.SetActive(false);
    w.Advance(0.5f);
    EXPECT_FLOAT_EQ(f->alpha, 1.0f);
}

TEST_F(TweenTest, KillingFromInsideCallbacksIsSafe) {
    Transform& other = w.Create("Other").transform();
    int otherUpdates = 0;
    Tween self = tween::LocalMoveX(t, 1.0f, 1.0f);
    // The callback goes on using its captures after killing its own tween, so the runner has to
    // keep the callback alive until it returns.
    self.OnUpdate([&] {
        self.Kill();                       // its own handle, mid-update
        tween::KillAll();                  // and everything else of this frame
        tween::LocalMoveX(t, 5.0f, 0.1f);  // a new one starts next frame
    });
    tween::LocalMoveY(other, 1.0f, 1.0f).OnUpdate([&] { ++otherUpdates; });
    w.Step();
    // The other tween was made second and is killed before its turn in this same frame, so it is
    // not updated even once. The one tween left active is the one made inside the callback.
    EXPECT_EQ(otherUpdates, 0);
    EXPECT_EQ(tween::ActiveCount(), 1);
    w.Advance(0.2f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 5.0f);
}

TEST_F(TweenTest, HandlesToFinishedTweensStaySafe) {
    Tween first = tween::LocalMoveX(t, 1.0f, 0.1f);
    w.Advance(0.2f);
    EXPECT_FALSE(first.IsActive());
    // The pool hands the slot to the next tween; the old handle must not reach it.
    Tween second = tween::LocalMoveX(t, 2.0f, 1.0f).SetEase(Ease::Linear);
    // Every call in the chain must do nothing. If they reached the slot's new owner, the second
    // tween would get another ease and five loops, and its completion would fail the test.
    first.SetEase(Ease::InBack).SetLoops(5).OnComplete([] { FAIL(); });
    first.Kill();
    EXPECT_TRUE(second.IsActive());
    w.Advance(1.0f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 2.0f);
    // A handle that never had a tween behaves like a finished one: inactive, and killing it has no
    // effect.
    EXPECT_FALSE(Tween().IsActive());
    Tween().Kill(true);
}

TEST_F(TweenTest, AFaultInACallbackIsLoggedAndTheGameGoesOn) {
    int completes = 0;
    // The callback throws on every update. The value must still reach its end and OnComplete must
    // still run once, so a fault costs only the call it happened in.
    tween::LocalMoveX(t, 1.0f, 0.1f)
        .OnUpdate([] { throw std::runtime_error("boom"); })
        .OnComplete([&] { ++completes; });
    w.Advance(0.2f);
    EXPECT_GE(w.LogCount("boom"), 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(t.localPosition().x, 1.0f);
}

TEST_F(TweenTest, MakingAndCompletingTweensAllocatesNothingOnceWarm) {
    auto round = [&] {
        for (int i = 0; i < 200; ++i) {
            int n = i;
            // The capture is just a reference and an int. Any heap memory needed to store a
            // callback would show up in the count below.
            tween::LocalMoveX(t, 1.0f, 0.05f).SetLoops(2, LoopType::Yoyo).OnComplete([&t = t, n] {
                t.SetLocalScale(Vec3(static_cast<float>(n)));
            });
            auto seq = tween::Sequence();
            seq.AppendInterval(0.01f)
                .Append(tween::Scale(t, 2.0f, 0.02f))
                .Join(tween::LocalMoveY(t, 1.0f, 0.02f));
        }
        // The longest tween takes 2 * 0.05 = 0.1 s and each sequence 0.01 + 0.02 = 0.03 s, so
        // everything finishes here and its slots are free for the next round.
        w.Advance(0.2f);
    };
    // The first rounds may allocate while the pool grows to what a round needs. The counter is
    // made only after them, so it sees the third round alone.
    round();
    round();
    size_t pool = TweenRunner::Get().poolSize();
    mh::AllocCounter count;
    round();
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(TweenRunner::Get().poolSize(), pool);
}

}  // namespace
}  // namespace eng
