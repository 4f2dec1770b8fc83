// ColorSet: a level's colours, textures and materials (assets under colorsets/). The game
// controller keeps a private copy per level and calls Init() on it; nothing reads the fields.
#pragma once

#include "content/Asset.h"
#include "core/Math.h"

namespace eng {

class ColorSet : public content::Asset {
  public:
    Color floorColor{1.0f};
    content::AssetRef floorSideTexture;
    Color wallColor{1.0f};
    content::AssetRef fenceTexture;
    content::AssetRef crateTexture;
    Color enemyColor{1.0f};
    Color fogColor{1.0f};
    Color verticalFogColor{1.0f};
    Color buildingColor{1.0f};
    content::AssetRef wallMaterial;
    content::AssetRef floorMaterial;
    content::AssetRef floorSideMaterial;
    content::AssetRef enemyMaterial;
    content::AssetRef fenceMaterial;
    content::AssetRef crateMaterial;
    content::AssetRef buildingMaterial;
    content::AssetRef fogMaterial;
    content::AssetRef backgroundCityMaterial;

    /// Prepares nothing yet: the hook is kept for the level build.
    void Init() {}
};

}  // namespace eng
