// File form of sprite references: "sprites/ui.atlas.json#coin" (atlas asset path, '#', name).
#pragma once

#include "content/Codec.h"
#include "ui/Sprite.h"

namespace eng::content {

template <>
struct Codec<const ui::Sprite*> {
    static void Read(const Json& j, const ui::Sprite*& v, ReadContext& c);
    static Json Write(const ui::Sprite* v, WriteContext& w);
    static bool Equal(const ui::Sprite* a, const ui::Sprite* b) { return a == b; }
    static void Remap(const ui::Sprite*&, const RemapTable&) {}
};

}  // namespace eng::content
