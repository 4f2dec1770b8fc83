// A win is kept: every shipped replay, played on well past its cleared panel, leaves the
// ragdoll alive and whole, and the ragdoll settles on the finish without passing through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"
#include "player/PlayerController.h"
#include "support/JointProbe.h"
#include "support/ShippedLevel.h"

using namespace eng;
using namespace testmain;

namespace {

class EveryWin : public testing::TestWithParam<std::string> {};

Transform* RagdollRoot(GameController& gc) {
    return gc.currLevelGO ? gc.currLevelGO->transform().Find("Ragdoll") : nullptr;
}

/// How deep a point lies inside a box collider (negative outside), world units.
float DepthIn(const BoxCollider& box, const Vec3& p) {
    const Transform& t = box.transform();
    const Vec3 local = t.InverseTransformPoint(p) - box.center;
    const Vec3 half = 0.5f * box.size;
    const Vec3 inside = half - glm::abs(local);
    return std::min({inside.x, inside.y, inside.z}) * std::fabs(t.lossyScale().x);
}

/// The deepest any collider of the ragdoll reaches into the box: a box part by its corners,
/// edge middles and centre, a sphere by the points of its surface along its axes.
float DeepestInto(const BoxCollider& block, Transform& ragdoll) {
    float deepest = -1e9f;
    for (Collider* c : ragdoll.gameObject().GetComponentsInChildren<Collider>()) {
        if (!c->gameObject().activeInHierarchy()) continue;
        const Transform& t = c->transform();
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            for (int i = 0; i < 27; ++i) {
                const Vec3 k(static_cast<float>(i % 3 - 1), static_cast<float>(i / 3 % 3 - 1),
                             static_cast<float>(i / 9 - 1));
                deepest = std::max(deepest, DepthIn(block, t.TransformPoint(box->center + 0.5f * k * box->size)));
            }
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            const Vec3 centre = t.TransformPoint(sphere->center);
            const float r = sphere->radius * std::fabs(t.lossyScale().x);
            for (int axis = 0; axis < 3; ++axis)
                for (float s : {-1.0f, 1.0f}) {
                    Vec3 d(0.0f);
                    d[axis] = s * r;
                    deepest = std::max(deepest, DepthIn(block, centre + d));
                }
        }
    }
    return deepest;
}

}  // namespace

// From the touch of the finish until the ragdoll rests (or has been flung onto the bonus
// staircase), no part of it is inside the finish's block: it arrives at the block's face and
// goes round it, never through.
TEST_P(EveryWin, TheRagdollSettlesOnTheFinishWithoutPassingThroughIt) {
    ShippedLevel run(GetParam());
    GameController& gc0 = *run.controller();
    Transform* root = RagdollRoot(gc0);
    ASSERT_NE(root, nullptr);
    Transform* finish = gc0.currLevelGO->transform().Find("Course/Finish");
    ASSERT_NE(finish, nullptr);
    Transform* blockObject = finish->Find("Block");
    ASSERT_NE(blockObject, nullptr);
    auto* block = blockObject->gameObject().GetComponent<BoxCollider>();
    ASSERT_NE(block, nullptr);

    int arrival = -1;
    for (int i = 0; i < 7200 && arrival < 0; ++i) {
        run.Frames(1);
        if (run.controller()->LevelFinished()) arrival = i;
    }
    ASSERT_GE(arrival, 0) << "the replay no longer reaches the finish";
    float deepest = DeepestInto(*block, *root);
    int deepestAt = 0;
    run.Frames(90, [&](int frame) {
        const float d = DeepestInto(*block, *root);
        if (d > deepest) {
            deepest = d;
            deepestAt = frame - arrival;
        }
    });
    EXPECT_LT(deepest, 0.02f) << "deepest into the finish's block, " << deepestAt << " frames after the arrival";
}

// Five seconds after the cleared panel (a bonus landing's included) the ragdoll is still there,
// whole: no saw, catcher or fall took the win back, and no failure was shown.
TEST_P(EveryWin, TheRagdollLivesOnAfterTheWin) {
    ShippedLevel run(GetParam());
    Transform* root = RagdollRoot(*run.controller());
    ASSERT_NE(root, nullptr);
    JointProbe probe(*root);
    int panel = -1;
    for (int i = 0; i < 7200 && panel < 0; ++i) {
        run.Frames(1);
        GameController* gc = run.controller();
        if (gc->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL && gc->pendingClearedPanels == 0) panel = i;
    }
    ASSERT_GE(panel, 0) << "the replay no longer completes its level";
    run.Frames(300);
    GameController& gc = *run.controller();
    EXPECT_EQ(gc.gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);
    EXPECT_FALSE(gc.levelFailedPanel->activeSelf());
    ASSERT_TRUE(root->gameObject().activeInHierarchy()) << "the ragdoll was killed after the win";
    for (Transform* part : root->children())
        EXPECT_TRUE(part->gameObject().activeSelf()) << part->gameObject().name() << " was switched off";
    EXPECT_LT(probe.WorstSeparation(), 0.05f) << "the ragdoll came apart";
    // At rest: on the finish or on a step, not still falling.
    auto players = root->gameObject().GetComponentsInChildren<PlayerController>(true);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_LT(std::fabs(players.front()->rb->velocity().y), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryWin, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });
