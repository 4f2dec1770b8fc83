/*
 * Plays a press as two chained tweens, down then up, with the pressed flag refusing new presses
 * during the first.
 */
#include "input/Button3D.h"

#include "motion/Tween.h"

void Button3D::Press() {
    if (pressed) return;
    pressed = true;
    eng::Transform& t = transform();
    // A press can arrive during the rise, whose tween would fight the new one.
    eng::tween::Kill(t);
    eng::tween::LocalMoveY(t, -0.5f, 0.15f).OnComplete([this] {
        pressed = false;
        eng::tween::LocalMoveY(transform(), 0.0f, 0.1f);
    });
    onPressed.Invoke();
}

void Button3D::Raise() { eng::tween::LocalMoveY(transform(), 0.0f, 0.1f); }
