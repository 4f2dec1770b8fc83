/*
 * Walks all layers and writes three rows of the collision matrix, where true means ignore. The
 * rows agree where they cross (runner with surface stays colliding in both), so their order does
 * not matter.
 */
#include "runners/RunnerLayers.h"

#include "core/Layers.h"
#include "physics/Physics.h"

void IsolateRunnerLayers() {
    using eng::layers::NameToLayer;
    const int runner = NameToLayer("Runner");
    const int surface = NameToLayer("Surface");
    const int obstacle = NameToLayer("Obstacle");
    for (int layer = 0; layer < eng::layers::kCount; ++layer) {
        eng::physics::IgnoreLayerCollision(runner, layer, layer != runner && layer != surface &&
                                                              layer != obstacle);
        eng::physics::IgnoreLayerCollision(surface, layer, layer != runner);
        eng::physics::IgnoreLayerCollision(obstacle, layer, layer != runner);
    }
}
