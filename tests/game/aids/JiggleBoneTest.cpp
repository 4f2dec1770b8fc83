// JiggleBone: the bone trails its animated pose within its limits, catches up, and rests when
// the pose stops changing. The "animation" here is a component that poses the bone in Update,
// as an animator would before the after-update step.
#include <gtest/gtest.h>

#include "aids/JiggleBone.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "render/Renderer.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

/// Poses its object's local transform every frame, like an animation clip would.
class Pose : public Component {
  public:
    Vec3 localPosition{0.0f};
    Quat localRotation{1, 0, 0, 0};
    void Update(float) override {
        transform().SetLocalPosition(localPosition);
        transform().SetLocalRotation(localRotation);
    }
};

class Jiggle : public testing::Test {
  protected:
    explicit Jiggle(float frame = 1.0f / 60.0f) : w({}, frame) {
        parent = &w.Create("Head");
        parent->transform().SetPosition({0, 2, 0});
        GameObject& b = w.Create("Antenna", &parent->transform());
        pose = b.AddComponent<Pose>();
        pose->localPosition = {0, 0.5f, 0};
        b.transform().SetLocalPosition(pose->localPosition);
        bone = b.AddComponent<JiggleBone>();
        // These cases measure what is shown; without a device nothing would be.
        render::Renderer::Get().gatherWithoutDevice = true;
    }
    ~Jiggle() override { render::Renderer::Get().gatherWithoutDevice = false; }
    /// Where the animation puts the bone this frame (world).
    Vec3 Animated() const { return parent->transform().TransformPoint(pose->localPosition); }
    Quat AnimatedRotation() const { return parent->transform().rotation() * pose->localRotation; }
    Vec3 Shown() const { return bone->transform().position(); }
    float PositionLag() const { return glm::distance(Shown(), Animated()); }
    float RotationLag() const {
        return math::Angle(bone->transform().rotation(), AnimatedRotation());
    }

    TestWorld w;
    GameObject* parent;
    Pose* pose;
    JiggleBone* bone;
};

class SlowFrames : public Jiggle {
  protected:
    SlowFrames() : Jiggle(0.05f) {}
};

}  // namespace

TEST_F(Jiggle, AStillPoseStaysPut) {
    w.Step(10);
    EXPECT_LT(PositionLag(), 1e-5f);
    EXPECT_LT(RotationLag(), 1e-3f);
    EXPECT_LT(glm::distance(bone->goalPosition, Animated()), 1e-5f);
    EXPECT_LT(math::Angle(bone->goalRotation, AnimatedRotation()), 1e-3f);
}

TEST_F(Jiggle, ARunThatDrawsNothingShowsTheAnimatedPose) {
    render::Renderer::Get().gatherWithoutDevice = false;
    w.Step(2);
    parent->transform().SetPosition(parent->transform().position() + Vec3(1, 0, 0));
    w.Step();
    EXPECT_LT(PositionLag(), 1e-5f);
}

TEST_F(Jiggle, AOneUnitJumpShowsTheBoneAtItsLimitOnTheSideItCameFrom) {
    w.Step(2);
    const Vec3 before = Shown();
    parent->transform().SetPosition(parent->transform().position() + Vec3(1, 0, 0));
    w.Step();
    // 0.05 units from the new animated position, back towards where it was shown.
    EXPECT_NEAR(PositionLag(), 0.05f, 1e-4f);
    EXPECT_LT(Shown().x, Animated().x);
    EXPECT_GT(glm::dot(Shown() - Animated(), before - Animated()), 0.0f);
    // Then it closes in: never further than the limit, and at rest within a few frames.
    float last = PositionLag();
    for (int i = 0; i < 30; ++i) {
        w.Step();
        EXPECT_LE(PositionLag(), last + 1e-6f);
        EXPECT_LE(PositionLag(), 0.05f + 1e-5f);
        last = PositionLag();
    }
    EXPECT_LT(PositionLag(), 1e-4f);
}

TEST_F(Jiggle, LimitsHoldAfterLargeJumpsAndTheBoneRestsOnceTheParentStops) {
    // The parent is thrown about every frame for a while: far, fast, turning.
    for (int i = 0; i < 40; ++i) {
        parent->transform().SetPositionAndRotation(
            parent->transform().position() + Vec3(3.0f * ((i % 3) - 1), 2.0f, 0.5f),
            math::Euler(37.0f * i, 71.0f * i, 13.0f * i));
        w.Step();
        ASSERT_LE(PositionLag(), 0.05f + 1e-4f) << "frame " << i;
        ASSERT_LE(RotationLag(), 5.0f + 0.05f) << "frame " << i;
    }
    EXPECT_GT(RotationLag(), 1.0f);  // it did trail
    // The parent stops: the bone settles onto its animated pose and stays there.
    w.Step(60);
    EXPECT_LT(PositionLag(), 1e-4f);
    EXPECT_LT(RotationLag(), 0.05f);
    const Vec3 rest = Shown();
    w.Step(30);
    EXPECT_LT(glm::distance(Shown(), rest), 1e-5f);
}

TEST_F(Jiggle, ATurnOfTheParentLagsByAtMostTheRotationLimit) {
    w.Step();
    parent->transform().SetRotation(math::Euler(0, 0, 90));
    w.Step();
    EXPECT_NEAR(RotationLag(), 5.0f, 0.05f);
    // Larger limits from the template are honoured as well.
    bone->maxRotationDegrees = 30.0f;
    bone->maxTranslation = 0.2f;
    parent->transform().SetRotation(math::Euler(0, 0, -90));
    w.Step();
    EXPECT_NEAR(RotationLag(), 30.0f, 0.1f);
    EXPECT_LE(PositionLag(), 0.2f + 1e-4f);
}

TEST_F(Jiggle, ZeroLimitsPinTheBoneToItsAnimatedPose) {
    bone->maxTranslation = 0.0f;
    bone->maxRotationDegrees = 0.0f;
    for (int i = 0; i < 10; ++i) {
        parent->transform().SetPositionAndRotation(Vec3(i * 2.0f, 0, 0), math::Euler(0, i * 40.0f, 0));
        w.Step();
        EXPECT_LT(PositionLag(), 1e-5f);
        EXPECT_LT(RotationLag(), 0.02f);
    }
}

TEST_F(SlowFrames, ALongFrameCatchesUpAtOnce) {
    // 0.05 s x 20 reaches the position at once; 0.05 s x 10 is half way for the rotation.
    w.Step();
    parent->transform().SetPositionAndRotation({0.02f, 2, 0}, math::Euler(0, 0, 4));
    w.Step();
    EXPECT_LT(PositionLag(), 1e-5f);
    EXPECT_NEAR(RotationLag(), 2.0f, 0.05f);
    bone->wobbleFactor = 20.0f;  // 0.05 x 20 = 1: the rotation too
    parent->transform().SetRotation(math::Euler(0, 0, 8));
    w.Step();
    EXPECT_LT(RotationLag(), 0.02f);
}

TEST_F(Jiggle, UpdatesAllocateNothing) {
    w.Step(2);
    mh::AllocCounter count;
    for (int i = 0; i < 20; ++i) {
        parent->transform().SetPosition(Vec3(0, 2 + i * 0.3f, 0));
        w.Step();
    }
    EXPECT_EQ(count.allocations(), 0u);
}
