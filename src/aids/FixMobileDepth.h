// FixMobileDepth: makes the camera on its object keep the scene depth in a texture, which some
// phone drivers leave out unless asked; the camera's other texture flags stay as they are.
#pragma once

#include "core/Engine.h"
#include "render/Camera.h"
#include "util/Need.h"

class FixMobileDepth : public eng::Component {
  public:
    void OnCreate() override {
        util::Need(GetComponent<eng::Camera>(), "Camera").depthTextureMode |=
            eng::kDepthTextureDepth;
    }
};
