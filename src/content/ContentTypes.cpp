/*
 * Describes the level records to the content system in two steps. First each type's members are
 * bound to field names through Reflect; then the types that exist as assets of their own are
 * registered under a folder prefix. A member without a Field entry here is not part of its type's
 * description, so a new member needs a line in this function as well as in its class.
 */
#include "ContentTypes.h"

#include "ColorPair.h"
#include "ColorSet.h"
#include "LevelData.h"
#include "MaterialSet.h"
#include "content/Content.h"
#include "content/TypeBuilder.h"

namespace eng {

void RegisterContentTypes() {
    using content::FieldHint;
    // A plain struct, not an Asset: it gets a field description but no folder below.
    content::Reflect<ColorPair>()
        .Field("color", &ColorPair::color, FieldHint::Color)
        .Field("emission", &ColorPair::emission, FieldHint::Color);
    // The Color hint marks the colour members; texture and material references go without a hint.
    content::Reflect<ColorSet>()
        .Field("floorColor", &ColorSet::floorColor, FieldHint::Color)
        .Field("floorSideTexture", &ColorSet::floorSideTexture)
        .Field("wallColor", &ColorSet::wallColor, FieldHint::Color)
        .Field("fenceTexture", &ColorSet::fenceTexture)
        .Field("crateTexture", &ColorSet::crateTexture)
        .Field("enemyColor", &ColorSet::enemyColor, FieldHint::Color)
        .Field("fogColor", &ColorSet::fogColor, FieldHint::Color)
        .Field("verticalFogColor", &ColorSet::verticalFogColor, FieldHint::Color)
        .Field("buildingColor", &ColorSet::buildingColor, FieldHint::Color)
        .Field("wallMaterial", &ColorSet::wallMaterial)
        .Field("floorMaterial", &ColorSet::floorMaterial)
        .Field("floorSideMaterial", &ColorSet::floorSideMaterial)
        .Field("enemyMaterial", &ColorSet::enemyMaterial)
        .Field("fenceMaterial", &ColorSet::fenceMaterial)
        .Field("crateMaterial", &ColorSet::crateMaterial)
        .Field("buildingMaterial", &ColorSet::buildingMaterial)
        .Field("fogMaterial", &ColorSet::fogMaterial)
        .Field("backgroundCityMaterial", &ColorSet::backgroundCityMaterial);
    content::Reflect<MaterialSet>()
        .Field("wallPrefab", &MaterialSet::wallPrefab)
        .Field("floorPrefab", &MaterialSet::floorPrefab)
        .Field("sideFloorPrefab", &MaterialSet::sideFloorPrefab)
        .Field("treePrefab", &MaterialSet::treePrefab)
        .Field("characterPrefab", &MaterialSet::characterPrefab)
        .Field("characterCollectiblePrefab", &MaterialSet::characterCollectiblePrefab)
        .Field("wallMaterial", &MaterialSet::wallMaterial)
        .Field("floorMaterial", &MaterialSet::floorMaterial)
        .Field("sideFloorMaterial", &MaterialSet::sideFloorMaterial)
        .Field("treeMaterial", &MaterialSet::treeMaterial)
        .Field("characterMaterial", &MaterialSet::characterMaterial)
        .Field("collectibleCharacterMaterial", &MaterialSet::collectibleCharacterMaterial);
    // colorSet is a pointer to another asset, and levelPrefab a lazy reference, so neither is
    // embedded in the level record.
    content::Reflect<LevelData>()
        .Field("colorSet", &LevelData::colorSet)
        .Field("levelPrefab", &LevelData::levelPrefab);
    // Each prefix ties one folder to one record type; all three types derive from content::Asset.
    content::RegisterRecordAsset<ColorSet>("colorsets/");
    content::RegisterRecordAsset<MaterialSet>("materialsets/");
    content::RegisterRecordAsset<LevelData>("levels/");
}

}  // namespace eng
