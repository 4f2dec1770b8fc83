// Sequences: placement (append, join, interval, insert), loops of whole sequences with the saw
// and rotator timelines of the level pieces, and their life with their targets.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/Tween.h"

namespace eng {
namespace {

// Builds sequences on a Transform in a fresh TestWorld, lets simulated time pass with Advance or
// Step, and compares the pose, the callback log or the tween counts with values worked out by
// hand. Two builders supply the saw and rotator timelines, and the other cases chain their tweens
// in place. A sequence keeps running after its returned handle is dropped, so several cases never
// store it. Advance takes a span and not a moment, so the tables of absolute times are walked with
// a running clock.
constexpr float kEps = 1e-3f;

/// The moving saw: rest 2 s, move down 5.62 (relative) in 3 s, rest 2 s; yoyo without end.
TweenSequence MakeSaw(Transform& t, bool loop) {
    auto seq = tween::Sequence();
    // The relative end is an offset from the height at which the move begins, so a saw at y = 10
    // stops at 4.38 and one at 0 stops at -5.62.
    seq.AppendInterval(2.0f)
        .Append(tween::LocalMoveY(t, -5.62f, 3.0f).SetRelative().SetEase(Ease::Linear))
        .AppendInterval(2.0f);
    // The loop is set on the whole sequence, so a backward cycle replays both rests as well as the
    // move.
    if (loop) seq.SetLoops(-1, LoopType::Yoyo);
    return seq;
}

/// The rotator: turn to (0, 0, rotation) in `duration`, the shortest way, incremental for ever.
TweenSequence MakeRotator(Transform& t, float rotation, float duration) {
    auto seq = tween::Sequence();
    seq.Append(tween::LocalRotate(t, Vec3(0, 0, rotation), duration).SetEase(Ease::Linear));
    // Each cycle starts from the end of the previous one: the first ends at -90, the second at
    // -180. A restarting loop would snap back to 0 instead.
    seq.SetLoops(-1, LoopType::Incremental);
    return seq;
}

struct TimePoint {
    float time;  // seconds since the sequence was made
    float value;
};

TEST(SawTimeline, YoyoOverThreeCycles) {
    TestWorld w;
    Transform& t = w.Create("Saw").transform();
    t.SetLocalPosition(Vec3(1, 10, 0));
    MakeSaw(t, true);
    // One cycle lasts 2 + 3 + 2 = 7 s. The second runs backwards from 7 to 14 s, so it moves up
    // between 9 and 12 s. The last row lies in the fifth cycle, which starts at 28 s and moves
    // from 30 s, so 31.5 s is halfway down: 10 - 2.81 = 7.19.
    const TimePoint expected[] = {
        {1.0f, 10.0f},  {2.0f, 10.0f},  {3.5f, 7.19f},  {5.0f, 4.38f},   // rest, then down
        {7.0f, 4.38f},  {9.0f, 4.38f},                                   // 4 s at the bottom
        {10.5f, 7.19f}, {12.0f, 10.0f}, {14.0f, 10.0f}, {16.0f, 10.0f},  // up, 4 s at the top
        {17.5f, 7.19f}, {19.0f, 4.38f}, {23.0f, 4.38f}, {24.5f, 7.19f},
        {26.0f, 10.0f}, {28.0f, 10.0f}, {31.5f, 7.19f},
    };
    float now = 0.0f;
    for (const TimePoint& p : expected) {
        w.Advance(p.time - now);
        now = p.time;
        EXPECT_NEAR(t.localPosition().y, p.value, kEps) << "at " << p.time << " s";
        EXPECT_FLOAT_EQ(t.localPosition().x, 1.0f);
    }
}

TEST(SawTimeline, WithoutLoopMovesDownOnceAndLasts7s) {
    TestWorld w;
    Transform& t = w.Create("Saw").transform();
    int completes = 0;
    MakeSaw(t, false).OnComplete([&] { ++completes; });
    w.Advance(5.0f);
    EXPECT_NEAR(t.localPosition().y, -5.62f, kEps);
    // At 6.9 s the move is long over, but the closing rest still keeps the sequence alive;
    // completion belongs to the end of that rest at 7 s.
    w.Advance(1.9f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tween::ActiveCount(), 1);
    w.Advance(0.2f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tween::ActiveCount(), 0);
    EXPECT_NEAR(t.localPosition().y, -5.62f, kEps);
}

TEST(RotatorTimeline, AddsMinus90DegreesEvery3Seconds) {
    TestWorld w;
    Transform& t = w.Create("Rotator").transform();
    MakeRotator(t, -90.0f, 3.0f);
    const TimePoint expected[] = {{1.5f, -45},   {3.0f, -90},   {4.5f, -135},
                                  {6.0f, -180},  {7.5f, -225},  {9.0f, -270},
                                  {10.5f, -315}, {12.0f, -360}, {13.0f, -390}};
    float now = 0.0f;
    for (const TimePoint& p : expected) {
        w.Advance(p.time - now);
        now = p.time;
        // Comparing rotations by the angle between them avoids the wrap of Euler values: -390 and
        // -30 degrees are the same pose.
        EXPECT_LT(math::Angle(t.localRotation(), math::Euler(0, 0, p.value)), 0.05f)
            << "at " << p.time << " s, z = " << t.localEulerAngles().z;
    }
}

TEST(RotatorTimeline, OneShotTurnToAnAbsoluteAngleHasNothingLeftTheSecondTime) {
    TestWorld w;
    Transform& t = w.Create("Rotator180").transform();
    auto react = [&] {
        // The end angle is absolute, so each call turns towards -90 and not by a further -90.
        tween::Sequence().AppendInterval(0.2f).Append(
            tween::LocalRotate(t, Vec3(0, 0, -90), 3.0f).SetEase(Ease::Linear));
    };
    react();
    w.Advance(0.2f);
    EXPECT_LT(math::Angle(t.localRotation(), Quat(1, 0, 0, 0)), 0.01f);
    w.Advance(1.5f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler(0, 0, -45)), 0.05f);
    w.Advance(1.6f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler(0, 0, -90)), 0.01f);
    // The second run starts at -90 and also ends there, so the object must stand still throughout,
    // including the part after the 0.2 s rest.
    react();
    w.Advance(2.0f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler(0, 0, -90)), 0.01f);
}

TEST(Sequence, JoinInsertAndCallbackOrder) {
    TestWorld w;
    Transform& t = w.Create("A").transform();
    std::vector<std::string> calls;
    // Join places the y tween at the start of the x tween, at 0 s, and Insert places the z tween
    // at 1.5 s. The length is the latest end: 1.5 + 0.5 = 2 s.
    auto seq = tween::Sequence();
    seq.Append(tween::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
           calls.push_back("x done");
       }))
        .Join(tween::LocalMoveY(t, 2.0f, 0.5f).SetEase(Ease::Linear).OnStart([&] {
            calls.push_back("y start");
        }))
        .Insert(1.5f, tween::LocalMoveZ(t, 3.0f, 0.5f).SetEase(Ease::Linear).OnStart([&] {
            calls.push_back("z start");
        }))
        .OnStart([&] { calls.push_back("seq start"); })
        .OnComplete([&] { calls.push_back("seq done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
    w.Advance(0.5f);
    EXPECT_TRUE(math::Approximately(t.localPosition(), Vec3(0.5f, 2.0f, 0.0f)));
    // Now at 1.75 s: x has finished, and z is 0.25 s into its 0.5 s, half of 3.
    w.Advance(1.25f);
    EXPECT_NEAR(t.localPosition().x, 1.0f, kEps);
    EXPECT_NEAR(t.localPosition().z, 1.5f, kEps);
    w.Advance(0.5f);
    EXPECT_TRUE(math::Approximately(t.localPosition(), Vec3(1, 2, 3)));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"seq start", "y start", "x done", "z start", "seq done"}));
}

TEST(Sequence, ABigFrameStillAppliesEveryTweenItPasses) {
    TestWorld w(EngineConfig{}, 1.0f);  // one-second frames
    Transform& t = w.Create("A").transform();
    tween::Sequence()
        .Append(tween::LocalMoveX(t, 1.0f, 0.25f))
        .Append(tween::LocalMoveY(t, 1.0f, 0.25f))
        .AppendInterval(2.0f);
    // This single frame covers both moves, which end at 0.25 and 0.5 s. The y tween starts and
    // ends inside it and must still write its final value.
    w.Step();
    EXPECT_TRUE(math::Approximately(t.localPosition(), Vec3(1, 1, 0)));
}

TEST(Sequence, KillByTargetAndDestroyedChildTargets) {
    TestWorld w;
    GameObject& a = w.Create("A");
    GameObject& b = w.Create("B");
    int calls = 0;
    MakeRotator(a.transform(), -90.0f, 3.0f);  // the sequence takes its first tween's target
    auto seq = tween::Sequence();
    seq.Append(tween::LocalMoveX(a.transform(), 1.0f, 1.0f))
        .Append(tween::LocalMoveX(b.transform(), 1.0f, 1.0f).OnUpdate([&] { ++calls; }))
        .SetLoops(-1);
    w.Step();
    // Two sequences are counted, not their inner tweens. The second one goes as a whole, although
    // it also holds a tween on the other object.
    EXPECT_EQ(tween::Kill(a.transform()), 2);
    EXPECT_FALSE(seq.IsActive());

    auto seq2 = tween::Sequence();
    seq2.Append(tween::LocalMoveX(a.transform(), 1.0f, 1.0f))
        .Append(tween::LocalMoveX(b.transform(), 1.0f, 1.0f).OnUpdate([&] { ++calls; }));
    w.Step();
    // The object goes away while the first tween is still running, before its own tween is due at
    // 1 s. The sequence must get past that part without calling its update callback, and still
    // end.
    Destroy(b);
    w.Step();
    w.Advance(2.0f);
    EXPECT_FALSE(seq2.IsActive());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace eng
