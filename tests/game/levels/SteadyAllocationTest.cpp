// Every shipped level, played from its replay, allocates nothing on the heap once warm: after
// two seconds of warm-up, while the level waits for its first tap and is played (taps, hops,
// contacts, coins and gems picked up, pieces turning, runners racing), in the frame of the
// finish (the durable save and the analytics record), through the confetti, the race place,
// the bonus flight and its gates and steps, and on the cleared panel until its coin spread
// has landed. No object is made in those frames either: every effect is a ready copy made
// with the level. Counted through operator new and through Bullet's allocator, which is the
// physics module's own. A frame in which a component is added by design (a camera group's ramp,
// added for its fade) is no steady frame; those are counted, and rare.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "collectibles/CoinCollector.h"
#include "collectibles/EffectController.h"
#include "physics/BulletMemory.h"
#include "player/PlayerController.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "support/ShippedLevel.h"

using namespace testmain;

namespace {

class SteadyFrames : public testing::TestWithParam<std::string> {};

uint64_t BulletHeap() { return eng::physics::BulletMemory().heapAllocations; }

bool Playing(const GameController& gc) {
    return gc.gameState == GAME_STATE::LEVEL_START || gc.gameState == GAME_STATE::LEVEL_PLAYING;
}

TEST_P(SteadyFrames, AllocateNothingOnceWarm) {
    ShippedLevel run(GetParam());
    GameController* gc = run.controller();
    ASSERT_NE(gc, nullptr);
    CoinCollector* collector =
        gc->levelClearedPanel.get()
            ? gc->levelClearedPanel.get()->GetComponentInChildren<CoinCollector>(true)
            : nullptr;
    ASSERT_NE(collector, nullptr) << "the cleared panel's coin spread";
    // A save that already holds a coin total, as every save after the first finish does: the
    // finish then stores into keys that are there.
    if (!eng::prefs::HasKey("coins")) eng::prefs::SetInt("coins", 0);
    // Warm-up: Bullet's arrays and the event buffers reach their size: two seconds, and with two
    // ragdolls taking turns until each has made two hops (the second ragdoll's bodies meet the
    // course, and each other, later than the first's).
    const std::vector<PlayerController*> players = eng::FindObjectsOfType<PlayerController>();
    std::vector<int> landings(players.size(), 0);
    std::vector<bool> held(players.size(), true);
    auto warm = [&] {
        bool all = true;
        for (size_t i = 0; i < players.size(); ++i) {
            const bool holds = players[i]->activeMagnet.get() != nullptr;
            if (holds && !held[i]) ++landings[i];
            held[i] = holds;
            all = all && landings[i] >= 2;
        }
        return all;
    };
    for (int i = 0; i < 120 || (players.size() > 1 && i < 1200 && !warm()); ++i) {
        run.Frames(1);
        warm();
    }
    mh::AllocCounter news;
    const uint64_t bullet = BulletHeap();
    const int64_t madeAtStart = run.engine().time().objectsMade;
    int frames = 0, taps = 0, spawns = 0, finishFrame = -1, spreadFrame = -1, landedFrame = -1;
    // To one second after the spread's last coin has landed (the panel shows 2 s after the
    // finish, the spread takes 1.7 s).
    while (frames < 7200 && (landedFrame < 0 || frames < landedFrame + 60)) {
        const uint64_t before = news.allocations() + (BulletHeap() - bullet);
        const bool wasPlaying = Playing(*gc);
        const int64_t attached = run.engine().time().componentsMade;
        run.Frames(1);
        ++frames;
        if (eng::input::PointerInput::Get().buttonDown()) ++taps;
        if (wasPlaying && !Playing(*gc)) finishFrame = frames;
        if (spreadFrame < 0 && collector->counting()) spreadFrame = frames;
        if (spreadFrame >= 0 && landedFrame < 0 && !collector->counting()) landedFrame = frames;
        ASSERT_EQ(run.engine().time().objectsMade, madeAtStart)
            << "frame " << frames << ", state " << GameStateName(gc->gameState)
            << ": an object was made in play";
        if (run.engine().time().componentsMade != attached && frames != finishFrame) {
            ++spawns;
            continue;
        }
        const uint64_t allocated = news.allocations() + (BulletHeap() - bullet) - before;
        ASSERT_EQ(allocated, 0u) << (frames == finishFrame ? "the finish frame, " : "")
                                 << "frame " << frames << " after the warm-up, state "
                                 << GameStateName(gc->gameState) << " (operator new "
                                 << news.allocations() << ", Bullet " << BulletHeap() - bullet
                                 << ")";
        if (!Playing(*gc) && gc->gameState != GAME_STATE::LEVEL_BONUS &&
            gc->gameState != GAME_STATE::LEVEL_COMPLETE &&
            gc->gameState != GAME_STATE::LEVEL_COMPLETE_CHECK &&
            gc->gameState != GAME_STATE::LEVEL_COMPLETE_PANEL)
            FAIL() << "the replay left the level: " << GameStateName(gc->gameState);
    }
    EXPECT_GT(finishFrame, 0) << "the level was played to its finish";
    EXPECT_GT(taps, 0) << "the measured frames include hops";
    EXPECT_EQ(gc->gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);
    EXPECT_GT(spreadFrame, finishFrame) << "the panel's coins were spread";
    EXPECT_GT(landedFrame, spreadFrame) << "and landed";
    EXPECT_LT(spawns * 20, frames) << "frames that add components are the exception";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SteadyFrames, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });

/// The level's effects fired by hand, each more times than the level has copies of it ready
/// where that is the point: a gem's burst and its points, a gate's sparks, a fall's splash, a
/// hazard's burst. Each comes from its pool, looks as a new copy would and is switched off
/// after its time; none makes an object while a ready copy is free.
TEST(EffectPools, FiringEffectsMakesNoObjectAndAllocatesNothing) {
    std::string replay;
    for (const std::string& path : ShippedReplays())
        if (ReplayName(path) == "level14") replay = path;
    ASSERT_FALSE(replay.empty());
    ShippedLevel run(replay, false);
    GameController* gc = run.controller();
    ASSERT_NE(gc, nullptr);
    EffectController* effects = gc->GetComponent<EffectController>();
    ASSERT_NE(effects, nullptr);
    ASSERT_GT(effects->collectPool().size(), 0) << "level 14 has gems: their bursts are ready";
    ASSERT_GT(effects->sparkPool().size(), 0) << "and bonus gates and steps";
    ASSERT_EQ(effects->splashPool().size(), 1);
    run.Frames(30);

    const eng::Vec3 at(0.0f, 1.0f, 0.0f);
    mh::AllocCounter news;
    const int64_t made = run.engine().time().objectsMade;
    effects->InstantiateCollectParticles(at);
    gc->InitFloatingPoint(at, 5);
    effects->InstantiateSparkParticles(at);
    effects->InstantiateSplash(at, eng::Vec3(0, 0, -1));
    effects->InstantiateDeathParticles(at);
    run.Frames(5);
    EXPECT_EQ(news.allocations(), 0u);
    EXPECT_EQ(run.engine().time().objectsMade, made);
    EXPECT_EQ(effects->collectPool().inUse(), 1);
    EXPECT_EQ(effects->sparkPool().inUse(), 1);
    EXPECT_EQ(effects->splashPool().inUse(), 1);

    // A burst lives 1 s: gone after it, and its copy is the one handed out next.
    run.Frames(70);
    EXPECT_EQ(effects->collectPool().inUse(), 0);
    EXPECT_EQ(effects->sparkPool().inUse(), 0);
    EXPECT_EQ(effects->splashPool().inUse(), 1) << "a splash stays 3 s and fades for 0.5 s";
    run.Frames(200);
    EXPECT_EQ(effects->splashPool().inUse(), 0);

    // More at once than there are copies: every one shows (none is cut short), and the pool
    // keeps the extra copies for next time.
    const int ready = effects->sparkPool().size();
    for (int i = 0; i <= ready; ++i) effects->InstantiateSparkParticles(at);
    EXPECT_EQ(effects->sparkPool().inUse(), ready + 1);
    EXPECT_EQ(effects->sparkPool().size(), ready + 1);
    run.Frames(70);
    EXPECT_EQ(effects->sparkPool().inUse(), 0);
    news.Reset();
    const int64_t madeAfter = run.engine().time().objectsMade;
    for (int i = 0; i <= ready; ++i) effects->InstantiateSparkParticles(at);
    run.Frames(2);
    EXPECT_EQ(run.engine().time().objectsMade, madeAfter);
}

}  // namespace
