// The 32 named layers. Layer numbers are what objects store; names are what files and code use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng::layers {

constexpr int kCount = 32;
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;

/// The layer number of a name, or -1 for an unknown name.
int NameToLayer(std::string_view name);
/// The name of a layer ("" for an unnamed one).
const std::string& LayerToName(int layer);
/// Names a layer (project setup; tests).
void SetName(int layer, std::string name);
/// A bit mask of the named layers; unknown names add nothing.
uint32_t GetMask(std::initializer_list<std::string_view> names);
constexpr uint32_t kAll = 0xffffffffu;

}  // namespace eng::layers
