// The shipped levels as a player meets them: each replay played in this process with the real
// scenes, looking at what the player would see on the way.
#include <gtest/gtest.h>

#include "support/JointProbe.h"
#include "support/ShippedLevel.h"

using namespace eng;
using namespace testmain;

namespace {

Transform* RagdollRoot(GameController& gc) {
    return gc.currLevelGO ? gc.currLevelGO->transform().Find("Ragdoll") : nullptr;
}

class EveryLevel : public testing::TestWithParam<std::string> {};

std::string Name(const testing::TestParamInfo<std::string>& info) {
    return ReplayName(info.param);
}

}  // namespace

// No joint of the ragdoll visibly separates, from the first frame to well after the panel.
TEST_P(EveryLevel, TheRagdollHoldsTogetherThroughTheWholeRun) {
    ShippedLevel run(GetParam());
    Transform* root = RagdollRoot(*run.controller());
    ASSERT_NE(root, nullptr);
    JointProbe probe(*root);
    ASSERT_FALSE(probe.ends.empty());
    float worst = 0.0f;
    int worstFrame = -1;
    auto measure = [&](int frame) {
        if (!root->gameObject().activeInHierarchy()) return;
        float s = probe.WorstSeparation();
        if (s > worst) {
            worst = s;
            worstFrame = frame;
        }
    };
    run.Frames(1, measure);
    int panelAt = -1;
    for (int i = 0; i < 7200 && panelAt < 0; ++i) {
        run.Frames(1, measure);
        GameController* gc = run.controller();
        if (gc->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL) panelAt = i;
    }
    ASSERT_GE(panelAt, 0) << "the replay no longer completes its level";
    run.Frames(180, measure);  // the panel's coin spread and idle time
    EXPECT_LT(worst, 0.05f) << "largest joint gap at frame " << worstFrame;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, testing::ValuesIn(ShippedReplays()), Name);
