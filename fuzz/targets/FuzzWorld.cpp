// The shared fuzzing engine and the generic asset-kind target.
#include "FuzzWorld.h"

#include <cstdlib>

#include "app/GameTypes.h"
#include "content/Content.h"
#include "content/ContentError.h"
#include "content/ReadContext.h"
#include "core/Log.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Texture.h"

namespace fuzz {

namespace {

std::string AssetRoot() {
    if (const char* env = std::getenv("MH_ASSETS"); env && *env) return env;
    return std::string(MH_SOURCE_DIR) + "/assets";
}

}  // namespace

namespace {
// Never destroyed at exit: the engine's objects would outlive the tables they use.
World* gWorld = nullptr;
}  // namespace

World& World::Get() {
    if (!gWorld) gWorld = new World;
    return *gWorld;
}

void World::Release() {
    delete gWorld;
    gWorld = nullptr;
}

World::World() {
    eng::log::SetEcho(false);
    eng::log::SetCapture(false);
    app::RegisterAllTypes();
    assets_ = &eng::content::Install(engine_, AssetRoot());
}

void World::LoadAs(const char* kindName, const std::string& path, const uint8_t* data,
                   size_t size) {
    const eng::content::AssetKind* kind = nullptr;
    for (const eng::content::AssetKind* k : eng::content::AssetKinds())
        if (k->name == kindName) kind = k;
    if (!kind) std::abort();  // a target naming a kind the game does not register
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string file = assets_->DisplayName(path);
    try {
        eng::content::Json doc;
        if (kind->json) doc = eng::content::ParseJson(text, file);
        eng::content::ReadContext read(file, assets_);
        const std::filesystem::path where = assets_->root() + "/" + path;
        eng::content::AssetLoad load{*assets_, path, where, kind->json ? &doc : nullptr, read};
        std::unique_ptr<eng::content::Asset> asset = eng::content::RunLoader(*kind, load);
        if (auto* prefab = dynamic_cast<eng::content::PrefabAsset*>(asset.get()))
            if (eng::GameObject* root = prefab->root.get()) engine_.DestroyImmediate(*root);
        if (std::string(kindName) == "Material") {
            const auto* m = static_cast<const eng::Material*>(asset->target());
            if (m->mainTexture != eng::render::kWhiteTexture)
                eng::render::DestroyTexture(m->mainTexture);
        }
    } catch (const eng::content::ContentError&) {
        // The loader refused the bytes, as it should refuse most of them.
    }
    Sweep();
}

void World::Sweep() {
    (void)eng::render::TakeDestroyedMeshIds();
}

}  // namespace fuzz
