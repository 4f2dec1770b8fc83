// MaterialSet: templates and materials for walls, floors, trees and characters (assets under
// materialsets/). Authored data that no component reads.
#pragma once

#include "content/Asset.h"
#include "core/GameObject.h"

namespace eng {

class MaterialSet : public content::Asset {
  public:
    Ref<GameObject> wallPrefab;
    Ref<GameObject> floorPrefab;
    Ref<GameObject> sideFloorPrefab;
    Ref<GameObject> treePrefab;
    Ref<GameObject> characterPrefab;
    Ref<GameObject> characterCollectiblePrefab;
    content::AssetRef wallMaterial;
    content::AssetRef floorMaterial;
    content::AssetRef sideFloorMaterial;
    content::AssetRef treeMaterial;
    content::AssetRef characterMaterial;
    content::AssetRef collectibleCharacterMaterial;
};

}  // namespace eng
