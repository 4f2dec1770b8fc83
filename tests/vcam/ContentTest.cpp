// The virtual-camera types read from a scene file by their field names, references included.
#include <gtest/gtest.h>

#include "VcamFixture.h"
#include "content/Content.h"
#include "content/ObjectReader.h"
#include "vcam/FollowBody.h"
#include "vcam/PerlinNoise.h"
#include "vcam/TargetGroup.h"
#include "vcam/VcamTypes.h"

using namespace eng;
using namespace eng::vcam;

// Reads a small inline scene and checks the components built from it: references turned into live
// transforms, enums read by name, nested lists filled and omitted fields left at their initial
// values. Both sets of types are registered before the reader runs, and the checks wait until the
// batch is closed. The roots come back in the order of the text, Head, Group, Cam, and the indices
// below rely on that.
TEST(VcamContent, ReadsCamerasStagesAndGroupsFromAScene) {
    TestWorld world;
    log::SetEcho(false);
    content::RegisterCoreTypes();
    RegisterVcamTypes();
    RegisterVcamTypes();  // twice is harmless
    const char* text = R"({"objects": [
      {"name": "Head"},
      {"name": "Group", "components": [{"type": "TargetGroup",
          "members": [{"target": "Head", "weight": 0.5, "radius": 2}]}]},
      {"name": "Cam", "components": [
          {"type": "VirtualCamera", "priority": 3, "follow": "Group", "fieldOfView": 45},
          {"type": "FollowBody", "followOffset": [0, 1, -4], "bindingMode": "LockToTarget",
           "damping": [0, 0.5, 1]},
          {"type": "PerlinNoise", "amplitudeGain": 0,
           "channels": [{"frequency": 2, "rotationAmplitude": [1, 2, 3]}]}]}
    ]})";
    content::ReadContext ctx("test.scene.json", nullptr);
    content::ObjectReader reader(world.engine(), ctx, nullptr);
    world.engine().BeginBatch();
    std::vector<GameObject*> roots = reader.ReadScene(content::ParseJson(text, "test.scene.json"));
    world.engine().EndBatch();
    ASSERT_EQ(roots.size(), 3u);

    auto* group = roots[1]->GetComponent<TargetGroup>();
    // Stops the test here on a missing component, since the next lines dereference it.
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->members.size(), 1u);
    // The text holds only the name "Head"; the field must end up pointing at that object's
    // transform.
    EXPECT_EQ(group->members[0].target.get(), &roots[0]->transform());
    EXPECT_EQ(group->members[0].weight, 0.5f);
    EXPECT_EQ(group->members[0].radius, 2.0f);

    auto* cam = roots[2]->GetComponent<VirtualCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->priority, 3);
    // Same for a reference held directly by a component instead of inside a list element.
    EXPECT_EQ(cam->follow.get(), &roots[1]->transform());
    EXPECT_EQ(cam->fieldOfView, 45.0f);
    auto* body = roots[2]->GetComponent<FollowBody>();
    EXPECT_EQ(body->bindingMode, FollowBinding::LockToTarget);
    EXPECT_EQ(body->damping, Vec3(0, 0.5f, 1));
    EXPECT_TRUE(body->frameGroup);  // not in the file: the initialiser stands
    auto* noise = roots[2]->GetComponent<PerlinNoise>();
    // A zero written in the file must be stored, not taken for an absent field.
    EXPECT_EQ(noise->amplitudeGain, 0.0f);
    ASSERT_EQ(noise->channels.size(), 1u);
    EXPECT_EQ(noise->channels[0].frequency, 2.0f);
    EXPECT_EQ(noise->channels[0].rotationAmplitude, Vec3(1, 2, 3));
    // The channel omits this one, so it stays at zero while its neighbours are filled from the
    // file.
    EXPECT_EQ(noise->channels[0].positionAmplitude, Vec3(0.0f));
}
