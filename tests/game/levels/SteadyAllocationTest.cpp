// Every shipped level, played from its replay, allocates nothing on the heap in its steady
// frames: after two seconds of warm-up, for as long as the level is waiting for its first tap
// or being played (taps, hops, contacts, coins flying, pieces turning, runners racing), and the
// frame of the finish (the durable save and the analytics record of the level). Counted
// through operator new and through Bullet's allocator, which is the physics module's own. A
// frame in which the game makes new objects by design (a gem's burst and its flying points are
// fresh copies, destroyed after their time; a camera group's ramp is a component added for its
// fade) is no steady frame; those are counted, and rare.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "physics/BulletMemory.h"
#include "player/PlayerController.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "support/ShippedLevel.h"

using namespace testmain;

namespace {

class SteadyFrames : public testing::TestWithParam<std::string> {};

uint64_t BulletHeap() { return eng::physics::BulletMemory().heapAllocations; }

TEST_P(SteadyFrames, AllocateNothingOnceWarm) {
    ShippedLevel run(GetParam());
    GameController* gc = run.controller();
    ASSERT_NE(gc, nullptr);
    // A save that already holds a coin total, as every save after the first finish does: the
    // finish then stores into keys that are there.
    if (!eng::prefs::HasKey("coins")) eng::prefs::SetInt("coins", 0);
    // Warm-up: pools, Bullet's arrays and the event buffers reach their size: two seconds, and
    // with two ragdolls taking turns until each has made two hops (the second ragdoll's bodies
    // meet the course, and each other, later than the first's).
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
    int frames = 0, taps = 0, spawns = 0;
    while (frames < 7200 && (gc->gameState == GAME_STATE::LEVEL_START ||
                             gc->gameState == GAME_STATE::LEVEL_PLAYING)) {
        const uint64_t before = news.allocations() + (BulletHeap() - bullet);
        const int64_t made = run.engine().time().objectsMade, attached = run.engine().time().componentsMade;
        run.Frames(1);
        ++frames;
        if (eng::input::PointerInput::Get().buttonDown()) ++taps;
        // The frame the level ends in stores progress and reports it: it allocates nothing
        // either, and ends the measured frames.
        const bool finished =
            gc->gameState != GAME_STATE::LEVEL_START && gc->gameState != GAME_STATE::LEVEL_PLAYING;
        if ((run.engine().time().objectsMade != made || run.engine().time().componentsMade != attached) &&
            !finished) {
            ++spawns;
            continue;
        }
        const uint64_t allocated = news.allocations() + (BulletHeap() - bullet) - before;
        ASSERT_EQ(allocated, 0u) << (finished ? "the finish frame, " : "") << "frame " << frames
                                 << " after the warm-up (operator new " << news.allocations()
                                 << ", Bullet " << BulletHeap() - bullet << ")";
        if (finished) break;
    }
    EXPECT_EQ(gc->gameState, GAME_STATE::LEVEL_BONUS) << "the level was played to its finish";
    EXPECT_GT(taps, 0) << "the measured frames include hops";
    EXPECT_LT(spawns * 20, frames) << "frames that make objects are the exception";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SteadyFrames, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });

}  // namespace
