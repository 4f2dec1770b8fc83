// The camera rig read from a scene file: array of camera references and the axis lock fields.
#include <gtest/gtest.h>

#include "camera/CameraAxisLock.h"
#include "camera/CameraController.h"
#include "camera/CameraGroupController.h"
#include "camera/CameraTypes.h"
#include "content/Content.h"
#include "content/Event.h"
#include "content/ObjectReader.h"
#include "core/TestWorld.h"
#include "vcam/TargetGroup.h"
#include "vcam/VcamTypes.h"

using namespace eng;

// The camera components are driven here the two ways content reaches them: fields read from scene
// JSON, and methods invoked by name with an event argument. Both tests register the core, vcam and
// camera types before anything looks a type up by name. The first builds a rig inside a batch and
// compares the resolved references with the components on the created objects. The second steps
// the world and follows a group member's weight as it ramps up and down.
TEST(RigContent, ReadsTheControllerAndTheAxisLock) {
    TestWorld world;
    log::SetEcho(false);
    content::RegisterCoreTypes();
    vcam::RegisterVcamTypes();
    RegisterCameraTypes();
    // The two entries of "cams" use the two ways to write a component reference: a bare object
    // name, and an object with the component named. Both must resolve to the VirtualCamera.
    const char* text = R"({"objects": [
      {"name": "Cam0", "components": [{"type": "VirtualCamera"},
          {"type": "CameraAxisLock", "m_YPosition": 4.5, "lockY": true}]},
      {"name": "Cam1", "components": [{"type": "VirtualCamera"}]},
      {"name": "GameController", "components": [{"type": "CameraController",
          "cams": ["Cam0", {"object": "Cam1", "component": "VirtualCamera"}]}]}
    ]})";
    content::ReadContext ctx("rig.scene.json", nullptr);
    content::ObjectReader reader(world.engine(), ctx, nullptr);
    world.engine().BeginBatch();
    std::vector<GameObject*> roots = reader.ReadScene(content::ParseJson(text, "rig.scene.json"));
    world.engine().EndBatch();
    // Stops the test here if the count is off, since the roots are indexed below in file order.
    ASSERT_EQ(roots.size(), 3u);

    auto* controller = roots[2]->GetComponent<CameraController>();
    ASSERT_EQ(controller->cams.size(), 2u);
    EXPECT_EQ(controller->cams[0].get(), roots[0]->GetComponent<vcam::VirtualCamera>());
    EXPECT_EQ(controller->cams[1].get(), roots[1]->GetComponent<vcam::VirtualCamera>());
    auto* lock = roots[0]->GetComponent<CameraAxisLock>();
    EXPECT_EQ(lock->m_YPosition, 4.5f);
    EXPECT_TRUE(lock->lockY);
    // lockX and m_XPosition are not in the JSON, so they must keep their defaults.
    EXPECT_FALSE(lock->lockX);
    EXPECT_EQ(lock->m_XPosition, 0.0f);
}

// A level's pieces reach the group controller through events, which name objects: the ramps
// start as they do from code, and a missing object starts none.
TEST(RigContent, SceneEventsStartTheGroupRampsByObject) {
    TestWorld world;
    log::SetEcho(false);
    content::RegisterCoreTypes();
    vcam::RegisterVcamTypes();
    RegisterCameraTypes();
    GameObject& rig = world.Create("ViewGroup");
    auto* group = rig.AddComponent<vcam::TargetGroup>();
    auto* controller = rig.AddComponent<CameraGroupController>();
    GameObject& far = world.Create("FarSide");
    // A Ref turns false once its object is destroyed, which the plain address of far could not
    // show at the end.
    const Ref<GameObject> farRef(&far);  // the object itself is freed with its ramp
    content::EventArg arg;
    arg.kind = content::ArgKind::Object;
    arg.object = &far;
    ASSERT_TRUE(InvokeMethod(*controller, "AddMember", arg));
    ASSERT_EQ(group->members.size(), 1u);
    // The weight climbs 0.01 per step, so ten steps give 0.1. The hundred after that would pass
    // 1.0, and the check shows that it stops there.
    world.Step(10);
    EXPECT_NEAR(group->members[0].weight, 0.1f, 1e-5f);
    world.Step(100);
    EXPECT_NEAR(group->members[0].weight, 1.0f, 1e-5f);
    // Removal only starts the ramp down: 50 steps leave 0.5, and the member goes when the weight
    // runs out after 50 more.
    ASSERT_TRUE(InvokeMethod(*controller, "RemoveMember", arg));
    world.Step(50);
    ASSERT_EQ(group->members.size(), 1u) << "still on its way out";
    EXPECT_NEAR(group->members[0].weight, 0.5f, 1e-4f);
    world.Step(50);
    EXPECT_TRUE(group->members.empty());
    EXPECT_FALSE(farRef) << "the marker goes with its ramp";
    // The kind says object but none is set. The call still counts as made and returns true, yet
    // adds no member.
    content::EventArg none;
    none.kind = content::ArgKind::Object;
    EXPECT_TRUE(InvokeMethod(*controller, "AddMember", none));
    EXPECT_TRUE(group->members.empty());
}
