// Every shipped level, played from its replay, keeps every frame within the draw-call budget:
// 40 calls in the main pass (sky, scene, particles, world texts, HUD) and 30 into the shadow
// map. Frames are gathered as for a GPU and their calls counted the way the GL device makes them
// (GlDrawTest.CountedCallsAreTheCallsTheDeviceMakes checks the two agree), so every frame of every
// replay is counted without drawing a pixel.
#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "support/ShippedLevel.h"

using namespace testmain;

namespace {

constexpr int kMainBudget = 40;
constexpr int kShadowBudget = 30;

class DrawCalls : public testing::TestWithParam<std::string> {};

TEST_P(DrawCalls, EveryFrameOfTheLevelStaysWithinTheBudget) {
    ShippedLevel run(GetParam());
    eng::render::Renderer& renderer = eng::render::Renderer::Get();
    renderer.gatherWithoutDevice = true;
    int frames = 0, worst = 0, worstShadow = 0, worstFrame = -1, worstShadowFrame = -1;
    int shadowed = 0, afterPanel = -1;
    // To the cleared panel, and three seconds of it (its coins, the confetti, a bonus finale).
    for (; frames < 7200 && afterPanel < 180; ++frames) {
        run.Frames(1);
        const eng::render::FrameStats& s = renderer.stats();
        if (s.drawCalls > worst) {
            worst = s.drawCalls;
            worstFrame = frames;
        }
        if (s.shadowDrawCalls > worstShadow) {
            worstShadow = s.shadowDrawCalls;
            worstShadowFrame = frames;
        }
        shadowed += s.shadowDrawCalls > 0;
        GameController* gc = run.controller();
        if (afterPanel >= 0 || (gc && gc->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL))
            ++afterPanel;
    }
    EXPECT_LT(frames, 7200) << "the replay reached its cleared panel";
    EXPECT_GT(shadowed, frames / 2) << "the frames were counted with the sun's shadows";
    EXPECT_LE(worst, kMainBudget) << "main-pass draw calls in frame " << worstFrame;
    EXPECT_LE(worstShadow, kShadowBudget) << "shadow-map draw calls in frame " << worstShadowFrame;
}

INSTANTIATE_TEST_SUITE_P(Shipped, DrawCalls, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });

}  // namespace
