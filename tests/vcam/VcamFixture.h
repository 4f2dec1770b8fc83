// A small scene for virtual-camera tests: a main camera with a brain, and helpers to add
// virtual cameras at fixed poses.
#pragma once

#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "render/Camera.h"
#include "vcam/CameraBrain.h"
#include "vcam/VcamSystem.h"
#include "vcam/VirtualCamera.h"

namespace vcamtest {

// Builds the scene that the camera tests share: a world of its own for each test, with a main
// camera object that carries a Camera and a CameraBrain. Tests add virtual cameras, step the world
// and read the outcome from the main camera's transform. A fixture that overrides SetUp has to
// call this one first, because mainCam and brain are null until it has run.
class VcamScene : public testing::Test {
  protected:
    eng::TestWorld world;
    eng::GameObject* mainCam = nullptr;
    eng::vcam::CameraBrain* brain = nullptr;

    void SetUp() override {
        eng::log::SetEcho(false);
        mainCam = &world.Create("Main Camera");
        mainCam->SetTag("MainCamera");
        mainCam->AddComponent<eng::Camera>();
        brain = mainCam->AddComponent<eng::vcam::CameraBrain>();
    }

    eng::vcam::VirtualCamera& AddCamera(const std::string& name, int priority,
                                        eng::Vec3 position = eng::Vec3(0.0f),
                                        eng::Quat rotation = eng::Quat(1, 0, 0, 0)) {
        eng::GameObject& go = world.Create(name);
        // The pose is set before the component is added, so the camera never exists at another
        // place.
        go.transform().SetPositionAndRotation(position, rotation);
        auto* cam = go.AddComponent<eng::vcam::VirtualCamera>();
        cam->priority = priority;
        return *cam;
    }

    eng::Vec3 shownPosition() const { return mainCam->transform().position(); }
    eng::Quat shownRotation() const { return mainCam->transform().rotation(); }
};

}  // namespace vcamtest
