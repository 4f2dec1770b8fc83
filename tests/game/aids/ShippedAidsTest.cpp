// The shipped levels' props and jiggle bones: every level's backdrop carries a few hundred props
// drawn in one call per material, behind the course and without colliders, and every jiggle
// bone is a visual child posed by an animator, with no physics of its own.
#include <gtest/gtest.h>

#include <set>

#include "aids/JiggleBone.h"
#include "aids/PropDrawer.h"
#include "aids/PropDrawerMulti.h"
#include "app/Application.h"
#include "app/GameTypes.h"
#include "content/Asset.h"
#include "content/AssetDatabase.h"
#include "content/Content.h"
#include "content/LevelData.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/Animator.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/StaticBatch.h"

using namespace eng;

namespace {

/// The level list of "Main", in play order.
std::vector<std::string> LevelList(content::AssetDatabase& db) {
    // Searches the components of the scene's top-level objects for the first GameController and
    // returns its levelData. The defaults given to value() let objects without components, and
    // components without a type, be passed over.
    const content::Json& main = db.Document("scenes/Main.scene.json");
    for (const content::Json& obj : main["objects"])
        for (const content::Json& c : obj.value("components", content::Json::array()))
            if (c.value("type", "") == "GameController")
                return c["levelData"].get<std::vector<std::string>>();
    // With no GameController the list is empty, which the level test rejects through its minimum
    // count.
    return {};
}

template <class T>
bool AnyBelow(const GameObject& go) {
    std::vector<T*> found;
    go.GetComponentsInChildren(found, true);
    return !found.empty();
}

// Registers the game's types and installs the real asset root, so the tests read the levels and
// prefabs the game itself uses.
class ShippedAids : public testing::Test {
  protected:
    ShippedAids() {
        app::RegisterAllTypes();
        db = &content::Install(w.engine(), app::DefaultAssetRoot());
        // Lets the renderer gather its draw batches without a graphics device; the prop test
        // counts those batches.
        render::Renderer::Get().gatherWithoutDevice = true;
    }
    TestWorld w;
    content::AssetDatabase* db;
};

}  // namespace

TEST_F(ShippedAids, EveryLevelHasAFewHundredPropsDrawnWithItsStillSceneryBehindTheCourse) {
    const std::vector<std::string> levels = LevelList(*db);
    ASSERT_GE(levels.size(), 10u);
    for (const std::string& path : levels) {
        SCOPED_TRACE(path);
        std::string error;
        const LevelData* data = db->Load<LevelData>(path, &error);
        ASSERT_NE(data, nullptr) << error;
        ASSERT_TRUE(data->levelPrefab);
        GameObject& level = Instantiate(*data->levelPrefab);

        std::vector<PropDrawerMulti*> drawers;
        level.GetComponentsInChildren(drawers, true);
        ASSERT_FALSE(drawers.empty());
        size_t props = 0;
        std::set<const Mesh*> meshes;
        float nearestZ = 1e9f;
        for (PropDrawerMulti* d : drawers) {
            SCOPED_TRACE(d->gameObject().Path());
            ASSERT_TRUE(d->meshFilter);
            const Mesh* mesh = d->meshFilter->sharedMesh.get();
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(static_cast<size_t>(mesh->subMeshCount()), d->meshMaterials.size());
            meshes.insert(mesh);
            EXPECT_FALSE(AnyBelow<Collider>(d->gameObject()));
            EXPECT_FALSE(AnyBelow<Rigidbody>(d->gameObject()));
            EXPECT_FALSE(AnyBelow<MeshRenderer>(d->gameObject()));  // bare markers
            for (Transform* marker : d->transform().children()) {
                ++props;
                nearestZ = std::min(nearestZ, marker->position().z);
            }
        }
        EXPECT_GE(props, 200u);
        EXPECT_LE(props, 800u);
        // The light travels away from the camera, so what stands behind the course (z about
        // 0, its stems reaching 0.9) casts its shadow further back, never onto it.
        EXPECT_GT(nearestZ, 1.0f);

        // They stand in the level's scenery, which never moves: its static batch draws each
        // kind in one call (its materials' colours merged into the mesh), the hills, the sky
        // bands and the clouds in one more. A festival's balloons, one drawer a colour, are
        // offered to it the same way.
        const StaticBatch* batch = drawers.front()->gameObject().GetComponentInParent<StaticBatch>();
        std::vector<PropDrawer*> balloons;
        level.GetComponentsInChildren(balloons, true);
        const size_t offering = drawers.size() + balloons.size();
        ASSERT_NE(batch, nullptr);
        w.Step();
        size_t batchCalls = 0;
        for (const auto& b : render::Renderer::Get().frameData().opaque) {
            EXPECT_EQ(meshes.count(b.mesh), 0u);  // not the prop meshes themselves
            if (b.mesh->name == "static batch") ++batchCalls;
        }
        EXPECT_EQ(batchCalls, 1 + offering);
        EXPECT_EQ(batch->offers(), offering);
        EXPECT_GE(batch->renderers(), 20u);
        EXPECT_EQ(batch->mergedMeshes(), 1 + offering);
        DestroyImmediate(level);
    }
}

TEST_F(ShippedAids, JiggleBonesArePosedByAnAnimatorAndHaveNoPhysics) {
    int bones = 0;
    bool onRagdollHead = false;
    for (const std::string& path : {std::string("prefabs/player/ragdoll.prefab.json"),
                                    std::string("prefabs/pieces/finish.prefab.json")}) {
        SCOPED_TRACE(path);
        const auto* prefab = db->Load<content::PrefabAsset>(path);
        ASSERT_TRUE(prefab && prefab->root);
        GameObject& copy = Instantiate(*prefab->root);
        std::vector<JiggleBone*> found;
        copy.GetComponentsInChildren(found, true);
        // Each prefab must hold at least one bone, so neither can drop out unnoticed behind the
        // combined total checked at the end.
        EXPECT_FALSE(found.empty());
        for (JiggleBone* bone : found) {
            ++bones;
            SCOPED_TRACE(bone->gameObject().Path());
            EXPECT_FALSE(AnyBelow<Rigidbody>(bone->gameObject()));
            EXPECT_FALSE(AnyBelow<Collider>(bone->gameObject()));
            EXPECT_NE(bone->gameObject().GetComponentInParent<Animator>(), nullptr);
            // Climbs through all ancestors, because a bone may sit several levels below the head.
            // Only a Head directly under a Ragdoll counts, and one such bone in either prefab is
            // enough.
            for (Transform* t = bone->transform().parent(); t; t = t->parent())
                if (t->gameObject().name() == "Head" && t->parent() &&
                    t->parent()->gameObject().name() == "Ragdoll")
                    onRagdollHead = true;
        }
    }
    EXPECT_GE(bones, 3);
    EXPECT_TRUE(onRagdollHead);
}
