// The game's level records from files, and the load-once resource cache.
#include <gtest/gtest.h>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/ColorPair.h"
#include "content/ContentTypes.h"
#include "content/LevelData.h"
#include "content/MaterialSet.h"
#include "content/ObjectWriter.h"
#include "content/ResourceCache.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Reads the game's level, colour and material records from files and then follows them through the
// resource cache. The fixture registers both the test types and the content types before any
// record is loaded, and installs the good assets in a new world. The first tests go through an
// asset database directly and check values, linked assets and what is written back. The later ones
// go through ResourceCache, whose contents and loader are reached by static calls and so are
// shared between tests.
class LevelRecordTest : public ::testing::Test {
  protected:
    LevelRecordTest() {
        RegisterTestTypes();
        RegisterContentTypes();
        db = &content::Install(w.engine(), kGoodAssets);
    }
    // One test sets a loader that captures its own local counter and the fixture. Dropping it here
    // keeps it from being called once they are gone.
    ~LevelRecordTest() override { ResourceCache::SetLoader(nullptr); }
    TestWorld w;
    content::AssetDatabase* db;
};

TEST_F(LevelRecordTest, ALevelNamesItsColourSetAndItsTemplate) {
    std::string error;
    const LevelData* level = db->Load<LevelData>("levels/level01.json", &error);
    ASSERT_NE(level, nullptr) << error;
    ASSERT_NE(level->colorSet, nullptr);
    // The green channel is a byte scaled by 255: 128 / 255 is about 0.502, so a comparison with
    // 0.5 would fail.
    EXPECT_EQ(level->colorSet->wallColor, Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(level->colorSet->fogColor, Color(0.8f, 0.9f, 1.0f, 1.0f));
    EXPECT_EQ(level->colorSet->enemyColor, Color(1.0f));  // the initialiser
    ASSERT_TRUE(level->levelPrefab);
    EXPECT_NE(level->levelPrefab->transform().Find("Ragdoll/Head"), nullptr);
    // The game copies records; the copy points at the same assets.
    LevelData copy = *level;
    // Init runs on a copy by value, so whatever it changes stays out of the record that the
    // database shares.
    ColorSet colors = *copy.colorSet;
    colors.Init();
    EXPECT_EQ(copy.levelPrefab.get(), level->levelPrefab.get());
    // Written back, only what differs from the initialisers.
    content::Json saved =
        content::WriteValue(*content::reflection::Of<ColorSet>(), level->colorSet, db);
    // enemyColor still equals its initialiser, so it is not among the three entries.
    EXPECT_EQ(saved.size(), 3u);
    // Linked assets are written as their paths, which is why the writer needs the database.
    EXPECT_EQ(content::WriteValue(*content::reflection::Of<LevelData>(), level, db),
              (content::Json{{"colorSet", "colorsets/default.json"},
                             {"levelPrefab", "prefabs/level.prefab.json"}}));
}

TEST_F(LevelRecordTest, ColorPairAndMaterialSetFieldsReadByName) {
    TempAssets tmp(
        TempAssets::Files{{"materialsets/m.json", R"({"treePrefab": "prefabs/t.prefab.json"})"},
                          {"prefabs/t.prefab.json", R"({"root": {"name": "Tree"}})"}});
    // A second database keeps these temporary files apart from the good assets of the fixture.
    content::AssetDatabase other(tmp.root());
    const MaterialSet* m = other.Load<MaterialSet>("materialsets/m.json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->treePrefab->name(), "Tree");
    EXPECT_FALSE(m->wallPrefab);
    ColorPair pair;
    // No database is needed, since a ColorPair read here names no asset.
    content::ReadContext c("x", nullptr);
    content::Codec<ColorPair>::Read(
        content::Json::parse(R"({"color": "#ff0000", "emission": [0, 1, 0]})"), pair, c);
    EXPECT_EQ(pair.color, Color(1, 0, 0, 1));
    // Three numbers are enough for a colour; the alpha then becomes 1.
    EXPECT_EQ(pair.emission, Color(0, 1, 0, 1));
    EXPECT_THROW(
        content::Codec<ColorPair>::Read(content::Json::parse(R"({"colour": "#ff0000"})"), pair, c),
        content::ContentError);
    // The other database goes out of scope before the fixture's world does, so its template roots
    // are destroyed here, while it can still list them.
    for (auto* t : other.TemplateRoots()) w.engine().DestroyImmediate(*t);
}

TEST_F(LevelRecordTest, ResourceCacheLoadsAPathOnceAndReturnsTheSameAsset) {
    int loads = 0;
    // A missing file and an asset of an unwanted type both come back as null. The null test has to
    // come first because wants takes a reference.
    ResourceCache::SetLoader([&](const std::string& path, bool (*wants)(const content::Asset&)) {
        ++loads;
        const content::Asset* a = db->Load(path);
        return a && wants(*a) ? a : nullptr;
    });
    const LevelData* a = ResourceCache::Load<LevelData>("levels/level01.json");
    const LevelData* b = ResourceCache::Load<LevelData>("levels/level01.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads, 1);
    // A miss is remembered: nothing twice, the loader asked once.
    EXPECT_EQ(ResourceCache::Load<LevelData>("levels/nothing.json"), nullptr);
    EXPECT_EQ(ResourceCache::Load<LevelData>("levels/nothing.json"), nullptr);
    EXPECT_EQ(loads, 2);
    // Another type for a loaded path: the cast error, no new load.
    EXPECT_THROW(ResourceCache::Load<ColorSet>("levels/level01.json"), InvalidCast);
    EXPECT_EQ(loads, 2);
    // Templates by their prefab path.
    const GameObject* level = ResourceCache::Load<GameObject>("prefabs/level.prefab.json");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name(), "Level");
}

// Without the fixture, the test can end one world and start another. It sets no loader of its own:
// Load works after Install alone.
TEST(ResourceCache, StartsOverUnderANewEngine) {
    RegisterContentTypes();
    RegisterTestTypes();
    const LevelData* first = nullptr;
    {
        TestWorld w;
        content::Install(w.engine(), kGoodAssets);
        first = ResourceCache::Load<LevelData>("levels/level01.json");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ResourceCache::size(), 1u);
    }
    TestWorld w;
    content::Install(w.engine(), kGoodAssets);
    // The size is read before any Load in the second world, so 0 means that the entry of the first
    // one is gone.
    EXPECT_EQ(ResourceCache::size(), 0u);
    const LevelData* second = ResourceCache::Load<LevelData>("levels/level01.json");
    ASSERT_NE(second, nullptr);
    // The new record is judged by its own template. Comparing it with first would prove nothing,
    // as a new object may get an old address.
    EXPECT_TRUE(second->levelPrefab);
}

}  // namespace
}  // namespace eng::testing
