// CameraGroupController and its ramps: members fade in and out a step per frame.
#include <gtest/gtest.h>

#include "camera/AddAfterDelay.h"
#include "camera/CameraGroupController.h"
#include "camera/RemoveAfterDelay.h"
#include "core/TestWorld.h"

#include <fmt/format.h>

using namespace eng;
using eng::vcam::TargetGroup;

class Ramps : public testing::Test {
  protected:
    TestWorld world;
    GameObject* rig = nullptr;
    TargetGroup* group = nullptr;
    CameraGroupController* controller = nullptr;

    void SetUp() override {
        log::SetEcho(false);
        rig = &world.Create("CameraGroup");
        group = rig->AddComponent<TargetGroup>();
        // The controller is never handed the group but finds it by itself, so the group is added
        // first.
        controller = rig->AddComponent<CameraGroupController>();
    }
    // The target must be in the group, since the index from FindMember is used unchecked.
    float weightOf(Transform* t) const { return group->members[group->FindMember(t)].weight; }
    /// The weight as the designers read it: seven decimals.
    std::string shownWeightOf(Transform* t) const { return fmt::format("{:.7f}", weightOf(t)); }
};

namespace {
/// The same single-precision steps the ramps take.
float Stepped(float from, float step, int times) {
    // Adding in a loop keeps the rounding error of each step. A single from + step * times rounds
    // differently, and the exact comparisons in the tests would fail.
    for (int i = 0; i < times; ++i) from += step;
    return from;
}
}  // namespace

TEST_F(Ramps, ControllerFindsItsGroupAndInstance) {
    EXPECT_EQ(controller->group.get(), group);
    EXPECT_EQ(CameraGroupController::instance(), controller);
    DestroyImmediate(*rig);
    EXPECT_EQ(CameraGroupController::instance(), nullptr);
}

TEST_F(Ramps, AddMemberFadesInOverOneHundredFramesAndStopsOnTheHundredAndFirst) {
    Transform* m = &world.Create("Member").transform();
    controller->AddMember(m);
    ASSERT_EQ(group->members.size(), 1u);
    EXPECT_EQ(group->members[0].weight, 0.0f);
    EXPECT_EQ(group->members[0].radius, 0.0f);
    AddAfterDelay* ramp = rig->GetComponent<AddAfterDelay>();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->toBeAdded.get(), m);
    // The Ref turns false once the ramp is destroyed, whereas the raw pointer would dangle.
    Ref<AddAfterDelay> rampRef(ramp);

    world.Step(100);
    EXPECT_EQ(shownWeightOf(m), "0.9999993");
    EXPECT_EQ(weightOf(m), Stepped(0.0f, 0.01f, 100));
    EXPECT_TRUE(rampRef);
    world.Step();  // the 101st: 1.0099993 would reach the target, so no step and no ramp
    EXPECT_EQ(weightOf(m), Stepped(0.0f, 0.01f, 100));
    EXPECT_FALSE(rampRef);
    // With the ramp gone nothing moves the weight any more: it rests at 0.9999993 and is not
    // rounded up to 1.
    world.Step(5);
    EXPECT_EQ(weightOf(m), Stepped(0.0f, 0.01f, 100));
}

TEST_F(Ramps, RemoveMemberFadesOutThenRemovesAndDestroysTheWholeObject) {
    GameObject& member = world.Create("Member");
    GameObject& child = world.Create("Child", &member.transform());
    Transform* keep = &world.Create("Keep").transform();
    // A second member stands first in the list, so the removal has to pick the right entry and
    // leave this one's weight alone.
    group->AddMember(keep, 1, 0);
    group->AddMember(&member.transform(), 1, 0.5f);
    controller->RemoveMember(&member.transform());
    Ref<RemoveAfterDelay> ramp(rig->GetComponent<RemoveAfterDelay>());
    Ref<GameObject> memberRef(&member), childRef(&child);

    // After 95 steps the weight is 0.0500007, still above zero. The ramp does not run down to 0:
    // it ends on the next frame, and the group entry, the member's object and its child all go in
    // that same frame.
    world.Step(95);
    EXPECT_EQ(shownWeightOf(&member.transform()), "0.0500007");
    EXPECT_EQ(weightOf(&member.transform()), Stepped(1.0f, -0.01f, 95));
    EXPECT_EQ(group->members[1].radius, 0.5f);
    EXPECT_TRUE(memberRef);
    world.Step();  // the 96th frame
    EXPECT_EQ(group->members.size(), 1u);
    EXPECT_EQ(group->members[0].target.get(), keep);
    EXPECT_EQ(group->members[0].weight, 1.0f);
    EXPECT_FALSE(memberRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(ramp);
}

TEST_F(Ramps, ARampWhoseMemberIsNotInTheGroupWaitsForever) {
    Transform* stranger = &world.Create("Stranger").transform();
    Transform* other = &world.Create("Other").transform();
    group->AddMember(other, 0.5f, 0);
    // Built by hand, because AddMember of the controller would enter the stranger in the group and
    // the ramp would have a weight to move.
    auto* add = rig->AddComponent<AddAfterDelay>();
    add->group = group;
    add->toBeAdded = stranger;
    controller->RemoveMember(stranger);
    Ref<AddAfterDelay> addRef(add);
    Ref<RemoveAfterDelay> removeRef(rig->GetComponent<RemoveAfterDelay>());
    // 200 frames are twice the length of a full fade, so ramps still alive here are waiting, not
    // running. The unchanged 0.5 shows that no step went to the wrong member.
    world.Step(200);
    EXPECT_TRUE(addRef);
    EXPECT_TRUE(removeRef);
    EXPECT_EQ(weightOf(other), 0.5f);
    EXPECT_EQ(group->members.size(), 1u);
}

TEST_F(Ramps, SeveralRampsRunAtOnceEachForItsMember) {
    Transform* in = &world.Create("In").transform();
    Transform* out = &world.Create("Out").transform();
    group->AddMember(out, 1, 0);
    controller->AddMember(in);
    controller->RemoveMember(out);
    world.Step(10);
    // Ten steps of 0.01 lead up from 0 and down from 1; the tolerance covers the rounding of the
    // float steps.
    EXPECT_NEAR(weightOf(in), 0.1f, 1e-6f);
    EXPECT_NEAR(weightOf(out), 0.9f, 1e-6f);
}

TEST_F(Ramps, AddMembersTakesTheDirectChildrenAtFullWeight) {
    GameObject& parent = world.Create("Parent");
    Transform* c0 = &world.Create("C0", &parent.transform()).transform();
    Transform* c1 = &world.Create("C1", &parent.transform()).transform();
    // One level too deep to be taken: the group must end up with two members, not three.
    world.Create("Grandchild", c0);
    controller->AddMembers(&parent.transform());
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->members[0].target.get(), c0);
    EXPECT_EQ(group->members[1].target.get(), c1);
    for (auto& m : group->members) {
        EXPECT_EQ(m.weight, 1.0f);
        EXPECT_EQ(m.radius, 0.0f);
    }
    EXPECT_EQ(rig->GetComponent<AddAfterDelay>(), nullptr);
}
