// The camera rig read from a scene file: array of camera references and the axis lock fields.
#include <gtest/gtest.h>

#include "camera/CameraAxisLock.h"
#include "camera/CameraController.h"
#include "camera/CameraTypes.h"
#include "content/Content.h"
#include "content/ObjectReader.h"
#include "core/TestWorld.h"
#include "vcam/VcamTypes.h"

using namespace eng;

// Reads a small scene from text and checks that references and plain fields arrive on the
// components. The component types are registered first, since the text names them, then the scene
// is read inside a batch, and the roots come back in file order.
TEST(RigContent, ReadsTheControllerAndTheAxisLock) {
    TestWorld world;
    log::SetEcho(false);
    content::RegisterCoreTypes();
    vcam::RegisterVcamTypes();
    RegisterCameraTypes();
    // The cams array uses both forms of a reference: a bare object name, where the field decides
    // which component is meant, and an object that names the component. Cam0 carries two
    // components, and the bare name still has to find its VirtualCamera.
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
    ASSERT_EQ(roots.size(), 3u);

    auto* controller = roots[2]->GetComponent<CameraController>();
    ASSERT_EQ(controller->cams.size(), 2u);
    EXPECT_EQ(controller->cams[0].get(), roots[0]->GetComponent<vcam::VirtualCamera>());
    EXPECT_EQ(controller->cams[1].get(), roots[1]->GetComponent<vcam::VirtualCamera>());
    auto* lock = roots[0]->GetComponent<CameraAxisLock>();
    EXPECT_EQ(lock->m_YPosition, 4.5f);
    EXPECT_TRUE(lock->lockY);
    // Fields the text leaves out keep their defaults, here false and 0.
    EXPECT_FALSE(lock->lockX);
    EXPECT_EQ(lock->m_XPosition, 0.0f);
}
