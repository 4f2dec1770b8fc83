// What the showcase scene file needs registered before it loads.
#include "render/Showcase.h"

#include "motion/MotionTypes.h"
#include "render/RenderTypes.h"

namespace eng::render {

void RegisterShowcaseScene() {
    RegisterRenderTypes();
    motion::RegisterMotionTypes();  // the particle burst
}

}  // namespace eng::render
