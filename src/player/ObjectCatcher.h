// ObjectCatcher: a trigger volume under the course that switches off whatever falls into it,
// except objects tagged "Base" or "Sphere".
#pragma once

#include "core/Engine.h"

class ObjectCatcher : public eng::Component {
  public:
    void OnTriggerEnter(eng::Collider& other) override;
};
