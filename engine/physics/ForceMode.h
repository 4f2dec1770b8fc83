// How AddForce and AddTorque read their vector.
#pragma once

namespace eng {

enum class ForceMode {
    Force,           ///< newtons, mass-dependent, over the whole next physics step
    Acceleration,    ///< units/s², mass-independent, over the whole next physics step
    Impulse,         ///< an instant change of momentum (mass-dependent)
    VelocityChange,  ///< an instant change of velocity (mass-independent)
};

}  // namespace eng
