// Target groups: membership, weighted centre, radius, and framing a group with a camera.
#include <gtest/gtest.h>

#include <cmath>

#include "VcamFixture.h"
#include "vcam/FollowBody.h"
#include "vcam/TargetGroup.h"

using namespace eng;
using namespace eng::vcam;
using vcamtest::VcamScene;

// Tries a weighted group of transforms on three fixed points, (0,0,0), (4,0,0) and (0,8,0), which
// SetUp places afresh for each test. Membership, centre and radius are asked of the group
// directly, while tests that look at a transform first call world.Step(), which moves the group
// and the main camera. The last test joins the parts: the group feeds a following camera, and the
// result is read from the main camera through shownPosition().
class Group : public VcamScene {
  protected:
    TargetGroup* group = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;

    void SetUp() override {
        VcamScene::SetUp();
        group = world.Create("Group").AddComponent<TargetGroup>();
        a = &world.Create("A").transform();
        b = &world.Create("B").transform();
        c = &world.Create("C").transform();
        a->SetPosition({0, 0, 0});
        b->SetPosition({4, 0, 0});
        c->SetPosition({0, 8, 0});
    }
};

TEST_F(Group, MembersKeepTheirOrderAndAreAddedOnce) {
    group->AddMember(a, 1, 0);
    group->AddMember(b, 0.5f, 2);
    group->AddMember(a, 0.2f, 9);  // already there: no second entry
    group->AddMember(nullptr, 1, 0);
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->members[1].target.get(), b);
    EXPECT_EQ(group->members[1].weight, 0.5f);
    EXPECT_EQ(group->members[1].radius, 2.0f);
    EXPECT_EQ(group->FindMember(b), 1);
    EXPECT_EQ(group->FindMember(c), -1);
    group->RemoveMember(a);
    group->RemoveMember(c);
    // Removing c, which was never added, changes nothing. Removing a moves b from index 1 to 0, so
    // an index from FindMember does not outlive a removal.
    ASSERT_EQ(group->members.size(), 1u);
    EXPECT_EQ(group->FindMember(b), 0);
}

TEST_F(Group, CentreAndRadiusAreWeighted) {
    struct Row {
        float wa, wb, wc;
        Vec3 centre;
        float radius;
    };
    // The centre depends on the ratio of the weights: in the second row it is (1 * 0 + 3 * 4) / 4
    // = 3. The radius also depends on their size: in the last row each member is 2 away and counts
    // for 0.5 * 2 = 1.
    const Row rows[] = {
        {1, 1, 0, {2, 0, 0}, 2},  // c ignored at weight 0
        {1, 3, 0, {3, 0, 0}, 3},  // pulled towards b; a is 3 away
        {0, 1, 0, {4, 0, 0}, 0},
        {0.5f, 0.5f, 0, {2, 0, 0}, 1},  // half weight: half the extent
    };
    for (const Row& r : rows) {
        // AddMember ignores a transform it already holds, so without the clear the first row's
        // weights would stay for every row.
        group->members.clear();
        group->AddMember(a, r.wa, 0);
        group->AddMember(b, r.wb, 0);
        group->AddMember(c, r.wc, 0);
        EXPECT_LT(glm::length(group->Center() - r.centre), 1e-5f) << r.wa << "," << r.wb;
        EXPECT_NEAR(group->Radius(), r.radius, 1e-5f) << r.wa << "," << r.wb;
    }
    group->members.clear();
    group->AddMember(a, 1, 1.5f);
    EXPECT_NEAR(group->Radius(), 1.5f, 1e-6f);  // a member's own size counts
}

TEST_F(Group, EmptyOrDestroyedMembersLeaveTheGroupWhereItIs) {
    group->transform().SetPosition({7, 7, 7});
    EXPECT_TRUE(group->isEmpty());
    group->AddMember(a, 0, 0);
    EXPECT_TRUE(group->isEmpty());
    world.Step();
    EXPECT_EQ(group->transform().position(), Vec3(7, 7, 7));

    group->AddMember(b, 1, 0);
    world.Step();
    EXPECT_EQ(group->transform().position(), Vec3(4, 0, 0));  // follows the centre each frame
    Destroy(b->gameObject());
    world.Step();
    EXPECT_TRUE(group->isEmpty());
    // The destroyed member's entry stays in the list, so the size does not tell how many members
    // count. Here a has weight 0 and b is gone.
    EXPECT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->Center(), Vec3(4, 0, 0));
}

TEST(FramingDistance, FitsTheSphereInTheNarrowerDirection) {
    EXPECT_NEAR(FramingDistance(1.0f, 60.0f), 2.0f, 1e-5f);        // r / sin(30 degrees)
    EXPECT_NEAR(FramingDistance(3.0f, 60.0f, 2.0f), 6.0f, 1e-4f);  // wide: height decides
    float portrait = FramingDistance(1.0f, 60.0f, 0.5f);
    // The aspect scales the tangent of the half angle, not the angle: tan 30 * 0.5 = 0.289 gives
    // about 16.1 degrees, hence a distance of about 3.61.
    float halfWidth = std::atan(std::tan(30.0f * math::kDeg2Rad) * 0.5f);
    EXPECT_NEAR(portrait, 1.0f / std::sin(halfWidth), 1e-4f);
    EXPECT_EQ(FramingDistance(0.0f, 60.0f), 0.0f);
}

TEST_F(Group, FollowingAGroupBacksOffToFrameIt) {
    group->AddMember(a, 1, 0);
    group->AddMember(b, 1, 0);
    auto& cam = AddCamera("Cam", 10);
    cam.fieldOfView = 60;
    cam.follow = &group->transform();
    auto* body = cam.gameObject().AddComponent<FollowBody>();
    // The offset's length of 1 is less than the framing distance, so only its direction shows in
    // the result.
    body->followOffset = {0, 0, -1};
    body->damping = Vec3(0.0f);
    body->framingAspect = 1.0f;
    world.Step();
    // Centre (2,0,0), radius 2: distance 4 along the offset's direction.
    EXPECT_LT(glm::length(shownPosition() - Vec3(2, 0, -4)), 1e-4f);

    body->followOffset = {0, 0, -10};  // far enough already: the offset stands
    world.Step();
    EXPECT_LT(glm::length(shownPosition() - Vec3(2, 0, -10)), 1e-4f);
}
