// The boot scene's controller: survives scene loads, fixes the frame rate, loads "Main".
#pragma once

#include "core/Engine.h"

class AppController : public eng::Component {
public:
    /// The registered application controller; reads missing once its object is destroyed.
    static inline eng::Ref<AppController> instance;

    void OnCreate() override;
    void OnFirstEnable() override;

private:
    bool destroyedAsDuplicate_ = false;
};
