// Ragdolls: a six-part ragdoll hanging from a kinematic part stays together at the 50 Hz step,
// and one dropped onto stairs ends in the same state in two fresh worlds.
#include <cstring>

#include "Ragdoll.h"

namespace eng::testing {
namespace {

TEST(Ragdoll, HangingFromAMovingKinematicPartStaysTogether) {
    // Joint projection closes what one 20 ms step lets the joints drift apart; without it the
    // same swing opens them to about 0.1.
    struct Case {
        bool projection;
        float atMost, atLeast;
    } cases[] = {{true, 0.001f, 0.0f}, {false, 0.2f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection ? "projection" : "no projection");
        TestWorld w{EngineConfig{}, 0.02f};
        Ragdoll r = BuildRagdoll(w, {0, 5, 0}, true);
        PhysicsWorld::Current().bullet().SetJointProjection(c.projection);
        float worst = 0.0f;
        for (int i = 0; i < 250; ++i) {
            // Swing the held part to and fro, as a turning piece would.
            float t = static_cast<float>(i) * 0.02f;
            r.parts[0]->transform().SetPosition({std::sin(t * 3.0f) * 1.5f, 5, 0});
            r.parts[0]->transform().SetRotation(math::Euler(0, 0, std::sin(t * 2.0f) * 60.0f));
            w.Step(1);
            if (i > 5) worst = std::max(worst, r.WorstSeparation());
        }
        EXPECT_LT(worst, c.atMost);
        EXPECT_GE(worst, c.atLeast);
        // It hangs below the held part, and swings: projection moves parts, not their motion.
        EXPECT_LT(r.parts[5]->transform().position().y, 5.0f);
        EXPECT_GT(glm::length(r.parts[5]->GetComponent<Rigidbody>()->velocity()), 0.1f);
    }
}

uint64_t StateHash(const Ragdoll& r) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (i * 8)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (GameObject* p : r.parts) {
        Vec3 pos = p->transform().position();
        Quat q = p->transform().rotation();
        Vec3 v = p->GetComponent<Rigidbody>()->velocity();
        for (float f : {pos.x, pos.y, pos.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z}) mix(f);
    }
    return h;
}

uint64_t DropOnStairs(float xOffset, Vec3* endPosition = nullptr) {
    TestWorld w{EngineConfig{}, 0.02f};
    for (int i = 0; i < 8; ++i) {
        GameObject& step = w.Create("Step");
        step.transform().SetPosition({0, 4.0f - i * 0.5f, static_cast<float>(i) * 0.8f});
        step.AddComponent<BoxCollider>()->size = {4, 0.5f, 0.8f};
    }
    Ragdoll r = BuildRagdoll(w, {xOffset, 7, 0.2f}, false, math::Euler(20, 10, 70));
    w.Step(300);
    if (endPosition) *endPosition = r.parts[0]->transform().position();
    EXPECT_LT(r.WorstSeparation(), 0.1f);
    return StateHash(r);
}

TEST(Ragdoll, DroppedOnStairsGivesTheSameStateInTwoFreshWorlds) {
    Vec3 end;
    uint64_t a = DropOnStairs(0.0f, &end);
    uint64_t b = DropOnStairs(0.0f);
    EXPECT_EQ(a, b);
    EXPECT_LT(end.y, 6.0f) << "it fell";
    // The hash does see a change of a thousandth of a unit.
    EXPECT_NE(a, DropOnStairs(0.001f));
}

}  // namespace
}  // namespace eng::testing
