/*
 * Draws an oriented box as lines between its eight corners.
 */
#include "core/DebugDraw.h"

namespace eng {

void DebugDraw::WireBox(const Vec3& c, const Vec3& h, const Quat& r, const Color& color) {
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        corners[i] = c + r * local;
    }
    // Corners differing in one bit share an edge, such as 0 and 4.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Line(corners[i], corners[i | bit], color);
}

}  // namespace eng
