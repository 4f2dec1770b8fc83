// Targets for the content files: scenes, prefabs, records, materials (with their textures),
// meshes, sprite atlases (with their images) and animations.
#include "FuzzWorld.h"
#include "content/Content.h"
#include "content/ContentError.h"

namespace fuzz {

int FuzzScene(const uint8_t* data, size_t size) {
    World& w = World::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        eng::content::Json doc = eng::content::ParseJson(text, "scenes/Fuzz.scene.json");
        // Built where the check builds scenes: never live, so no component runs.
        for (eng::GameObject* go : eng::content::BuildSceneDocument(
                 w.assets(), doc, "scenes/Fuzz.scene.json", &w.engine().templateScene()))
            if (go) w.engine().DestroyImmediate(*go);
    } catch (const eng::content::ContentError&) {
    }
    w.Sweep();
    return 0;
}

int FuzzPrefab(const uint8_t* data, size_t size) {
    World::Get().LoadAs("Prefab", "prefabs/fuzz.prefab.json", data, size);
    return 0;
}

int FuzzRecord(const uint8_t* data, size_t size) {
    // The same bytes as each record kind: a level, a colour set, a material set.
    World& w = World::Get();
    w.LoadAs("LevelData", "levels/fuzz.json", data, size);
    w.LoadAs("ColorSet", "colorsets/fuzz.json", data, size);
    w.LoadAs("MaterialSet", "materialsets/fuzz.json", data, size);
    return 0;
}

int FuzzMaterial(const uint8_t* data, size_t size) {
    World::Get().LoadAs("Material", "materials/fuzz.material.json", data, size);
    return 0;
}

int FuzzMesh(const uint8_t* data, size_t size) {
    World::Get().LoadAs("Mesh", "meshes/fuzz.mesh.json", data, size);
    return 0;
}

int FuzzAtlas(const uint8_t* data, size_t size) {
    World::Get().LoadAs("SpriteAtlas", "sprites/fuzz.atlas.json", data, size);
    return 0;
}

int FuzzAnimationClip(const uint8_t* data, size_t size) {
    World::Get().LoadAs("AnimationClip", "animations/fuzz.clip.json", data, size);
    return 0;
}

int FuzzAnimatorController(const uint8_t* data, size_t size) {
    World::Get().LoadAs("AnimatorController", "animations/fuzz.controller.json", data, size);
    return 0;
}

}  // namespace fuzz
