// LevelData: one level, a template of the whole level and its colour set (assets under
// levels/). The template holds a child "Ragdoll" with a child "Head" that the camera follows.
#pragma once

#include "ColorSet.h"
#include "content/Asset.h"
#include "content/LazyPrefab.h"
#include "core/GameObject.h"

namespace eng {

class LevelData : public content::Asset {
  public:
    /// Owned by the asset database; the game controller copies it per level.
    const ColorSet* colorSet = nullptr;
    /// A template (in the engine's template scene), loaded when the level is first built: a
    /// list of levels loads only the one played.
    content::LazyPrefab levelPrefab;

    /// Prepares nothing yet: the hook is kept for the level build.
    void Init() {}
};

}  // namespace eng
