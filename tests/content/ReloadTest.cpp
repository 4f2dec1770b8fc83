// Reloading assets from disk: fresh copies replace the cached ones only when all of them load,
// the replaced ones stay usable, and a failure names the file and the JSON path.
#include <gtest/gtest.h>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/Content.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

const char* kPrefab = R"({"root": {"name": "P", "components": [{"type": "Probe", "clip": "clips/a.clip.json"}]}})";

const Probe& ProbeOf(content::AssetDatabase& db) {
    auto* prefab = db.Load<content::PrefabAsset>("prefabs/p.prefab.json");
    EXPECT_NE(prefab, nullptr);
    return *prefab->root->GetComponent<Probe>();
}

TEST(AssetReload, FreshFilesReplaceTheCachedOnesAndTheOldStayUsable) {
    TempAssets tmp(TempAssets::Files{{"prefabs/p.prefab.json", kPrefab},
                                     {"clips/a.clip.json", R"({"length": 2})"}});
    RegisterTestTypes();
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    const Clip* before = ProbeOf(db).clip;
    ASSERT_NE(before, nullptr);
    const uint64_t serial = db.serial();

    tmp.Write("clips/a.clip.json", R"({"length": 5})");
    std::string error;
    // The prefab is asked for; the clip it names comes along afresh.
    ASSERT_TRUE(db.Reload({"prefabs/p.prefab.json"}, error)) << error;
    EXPECT_EQ(ProbeOf(db).clip->length, 5);
    EXPECT_EQ(before->length, 2);  // still alive for whatever holds it
    EXPECT_NE(db.serial(), serial);
}

TEST(AssetReload, ABrokenFileChangesNothingAndIsNamedWithItsJsonPath) {
    TempAssets tmp(TempAssets::Files{{"prefabs/p.prefab.json", kPrefab},
                                     {"clips/a.clip.json", R"({"length": 2})"},
                                     {"scenes/S.scene.json", R"({"objects": [{"name": "A"}]})"}});
    RegisterTestTypes();
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    const Probe& probe = ProbeOf(db);

    struct Case {
        const char* file;
        const char* text;
        const char* reload;
        const char* expected;  ///< a part of the error
    } cases[] = {
        {"clips/a.clip.json", R"({"length": 7, "lenght": 1})", "prefabs/p.prefab.json",
         "clips/a.clip.json: /lenght: unknown field"},
        {"prefabs/p.prefab.json", R"({"root": {"name": "P", "components": [{"type": "Probe", "cont": 1}]}})",
         "prefabs/p.prefab.json", "prefabs/p.prefab.json: /root/components/0/cont"},
        {"scenes/S.scene.json", R"({"objects": [{"name": "A", "layer": "Nowhere"}]})",
         "scenes/S.scene.json", "scenes/S.scene.json: /objects/0/layer"},
        {"scenes/S.scene.json", R"({"objects": [)", "scenes/S.scene.json", "scenes/S.scene.json:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tmp.Write(c.file, c.text);
        std::string error;
        EXPECT_FALSE(db.Reload({c.reload}, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(&ProbeOf(db), &probe);  // the cached prefab is the one from before
        EXPECT_EQ(probe.clip->length, 2);
    }
    // Nothing of the refused loads is left among the templates.
    EXPECT_EQ(db.TemplateRoots().size(), 1u);
}

}  // namespace
}  // namespace eng::testing
