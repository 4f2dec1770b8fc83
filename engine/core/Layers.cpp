/*
 * Maps layer numbers to names through one table, built on first use and changed in place by
 * SetName. GetMask resolves its names through NameToLayer, so renaming a layer affects later masks
 * but not ones already made.
 */
#include "core/Layers.h"

#include <array>

namespace eng::layers {
namespace {

std::array<std::string, kCount>& names() {
    static std::array<std::string, kCount> n = [] {
        std::array<std::string, kCount> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        a[8] = "StickableRed";
        a[9] = "StickableBlue";
        a[10] = "Finish";
        a[11] = "Button";
        a[12] = "Surface";
        a[13] = "Obstacle";
        a[14] = "Player";
        a[15] = "Collectible";
        a[16] = "CoinPlane";
        a[17] = "Ragdoll";
        a[18] = "Hazard";
        a[19] = "Runner";
        return a;
    }();
    return n;
}

}  // namespace

int NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them. With duplicate names the lowest number wins.
    if (name.empty()) return -1;
    auto& n = names();
    for (int i = 0; i < kCount; ++i)
        if (n[i] == name) return i;
    return -1;
}

const std::string& LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return names()[layer];
}

void SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) names()[layer] = std::move(name);
}

uint32_t GetMask(std::initializer_list<std::string_view> list) {
    uint32_t mask = 0;
    for (std::string_view n : list) {
        int l = NameToLayer(n);
        // With the initial names, "Water" and "UI" give 1<<4 | 1<<5 = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace eng::layers
