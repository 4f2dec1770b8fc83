// The runners' own corner of the physics world: their bodies and finish volumes ("Runner"), the
// track they walk on ("Surface") and its obstacles ("Obstacle") meet only one another, so a race
// never pushes, blocks or is pushed by the magnet game.
#pragma once

/// Sets the collision matrix of the current engine's physics world: "Runner", "Surface" and
/// "Obstacle" collide with these three layers only ("Surface" and "Obstacle" with "Runner"
/// only). Call once per engine, before a scene with runners loads.
void IsolateRunnerLayers();
