// The shipped levels as a player meets them: each replay played in this process with the real
// scenes, looking at what the player would see on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "collectibles/Coin.h"
#include "physics/SphereCollider.h"
#include "player/MovingSaw.h"
#include "player/Obstacle.h"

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

// Coins are earned by hops: a level left alone after it opens gives nothing, tap or no tap.
TEST_P(EveryLevel, NoCoinIsCollectedBeforeTheFirstTap) {
    ShippedLevel run(GetParam(), /*withTaps=*/false);
    run.Frames(600);
    EXPECT_EQ(run.controller()->currLevelCoins, 0);
    EXPECT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_START);
}

// A coin never sits on a hazard or in the path of a moving one: reaching for it must not
// mean touching a saw.
TEST_P(EveryLevel, NoCoinOverlapsAHazardOrItsPath) {
    ShippedLevel run(GetParam(), /*withTaps=*/false);
    auto coins = FindObjectsOfType<Coin>();
    auto hazards = FindObjectsOfType<Obstacle>();
    ASSERT_FALSE(coins.empty());
    for (Obstacle* hazard : hazards) {
        Transform& t = hazard->transform();
        auto* shape = hazard->GetComponent<SphereCollider>();
        ASSERT_NE(shape, nullptr) << hazard->gameObject().name();
        const float reach = shape->radius * std::fabs(t.lossyScale().x);
        // A sliding saw sweeps a segment along its local Y; a fixed one stays put.
        Vec3 from = t.position(), to = from;
        if (hazard->GetComponent<MovingSaw>())
            to = t.parent() ? t.parent()->TransformPoint(t.localPosition() - Vec3(0, 5.62f, 0))
                            : from - Vec3(0, 5.62f, 0);
        for (Coin* coin : coins) {
            const Vec3 p = coin->transform().position();
            const Vec3 seg = to - from;
            const float len2 = glm::dot(seg, seg);
            const float k = len2 > 0 ? std::clamp(glm::dot(p - from, seg) / len2, 0.0f, 1.0f) : 0;
            const float gap = glm::distance(p, from + k * seg) - reach - 0.5f;  // coin radius
            EXPECT_GT(gap, 0.1f) << coin->gameObject().name() << " and "
                                 << hazard->gameObject().name();
        }
    }
}
