// Scene files: every field kind read, OnCreate after the whole file, events, nested prefab
// overrides, and saving (load, save, load gives the same objects).
#include <gtest/gtest.h>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "core/Layers.h"
#include "core/Scene.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Loads the Main scene and prefabs from the good assets and follows them through reading,
// creation, events, nested prefabs and saving. The fixture registers the types, installs the
// database and empties the creation log, after which a test loads a scene by name and looks up
// objects by path. The saving tests write the objects to JSON, build new objects from it or store
// it in a file, and compare documents. Many expected values mirror the content of the asset files,
// so changing those files means changing these checks.
class SceneFileTest : public ::testing::Test {
  protected:
    SceneFileTest() {
        RegisterTestTypes();
        db = &content::Install(w.engine(), kGoodAssets);
        CreateLog().clear();
    }
    // Gives null when the path leads to no object, so a test should check the result before using
    // it if the object may be absent.
    Probe* ProbeAt(const std::string& path) {
        GameObject* go = w.engine().activeScene().Find(path);
        return go ? go->GetComponent<Probe>() : nullptr;
    }
    TestWorld w;
    content::AssetDatabase* db;
};

TEST_F(SceneFileTest, ReadsEveryFieldKind) {
    w.Load("Main");
    // Stops at a logged error, before the many field checks can fail as a consequence of it.
    ASSERT_EQ(w.LogCount("Error"), 0);
    Probe* p = ProbeAt("GameController");
    ASSERT_NE(p, nullptr);
    Scene& s = w.engine().activeScene();
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 0.3f);
    EXPECT_EQ(p->label, "controller");
    EXPECT_EQ(p->mood, Mood::ANGRY);
    EXPECT_EQ(p->size, Vec2(2, 3));
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    // The rotation is checked by its effect, turning +Z to +X, which is 90 degrees about Y.
    // Comparing quaternion components would be brittle, since a quaternion and its negative are
    // the same rotation.
    EXPECT_TRUE(math::Approximately(p->turn * Vec3(0, 0, 1), Vec3(1, 0, 0)));
    // The byte 0x99 is 153, and 153 / 255 is 0.6.
    EXPECT_NEAR(p->tint.b, 0x99 / 255.0f, 1e-6);
    EXPECT_EQ(p->tint.a, 1.0f);
    // A mask has one bit for each layer, so two layer names give two bits joined by OR.
    EXPECT_EQ(p->mask,
              (1u << layers::NameToLayer("StickableRed")) | (1u << layers::NameToLayer("Finish")));
    EXPECT_EQ(p->fade.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(p->stats.hp, 99);
    EXPECT_EQ(p->stats.speed, 1.5f);  // left at its initialiser
    EXPECT_EQ(p->stats.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->numbers, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(p->target.get(), s.Find("Canvas/TopBar/Coins"));
    EXPECT_EQ(p->anchor.get(), &s.Find("Canvas")->transform());
    EXPECT_EQ(p->peer.get(), ProbeAt("Canvas/TopBar/Coins"));
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].get(), s.Find("Canvas"));
    EXPECT_EQ(p->list[1].get(), s.Find("GameController"));
    // An empty reference keeps its place in the list, which is why the size above is still 3.
    EXPECT_FALSE(p->list[2]);
    ASSERT_TRUE(p->templ);
    // A template belongs to a scene that is not live, unlike the objects that the loaded file
    // creates.
    EXPECT_FALSE(p->templ->scene()->live());
    EXPECT_EQ(p->templ->name(), "Coin");
    ASSERT_NE(p->clip, nullptr);
    EXPECT_EQ(p->clip->length, 0.25f);
    // The plain pointer and the shared one lead to the same Clip, so the asset was not loaded once
    // for each field.
    EXPECT_EQ(p->sharedClip.get(), p->clip);

    GameObject* coins = s.Find("Canvas/TopBar/Coins");
    EXPECT_EQ(coins->tag(), "Player");
    EXPECT_FALSE(coins->activeSelf());
    EXPECT_FALSE(coins->GetComponent<Probe>()->enabled());
    EXPECT_EQ(s.Find("Canvas")->layer(), layers::NameToLayer("UI"));
    Transform& bar = s.Find("Canvas/TopBar")->transform();
    EXPECT_EQ(bar.localPosition(), Vec3(0, 10, 0));
    EXPECT_EQ(bar.localScale(), Vec3(1, 2, 1));
    // The angle is worked out from the stored rotation, so it is compared with a tolerance, unlike
    // the position and scale.
    EXPECT_NEAR(bar.localEulerAngles().z, 45.0f, 1e-3);
}

TEST_F(SceneFileTest, OnCreateRunsAfterTheWholeFileInFileOrder) {
    w.Load("Main");
    // The controller's target is defined further down the file, yet set at its OnCreate.
    ASSERT_GE(CreateLog().size(), 2u);
    EXPECT_EQ(CreateLog()[0].name, "GameController");
    EXPECT_TRUE(CreateLog()[0].targetSet);
    EXPECT_EQ(CreateLog()[1].name, "Canvas");
    // Coins is inactive: no OnCreate for it.
    for (const CreateRecord& r : CreateLog()) EXPECT_NE(r.name, "Coins");
}

TEST_F(SceneFileTest, EventsCallReflectedMethodsWithTheirArguments) {
    w.Load("Main");
    Probe* p = ProbeAt("GameController");
    int listened = 0;
    p->onHit.AddListener([&] { ++listened; });
    // One Invoke runs the calls from the file and the listener added in code. Ping reaches Coins
    // although that object is inactive and its Probe is disabled.
    p->onHit.Invoke();
    EXPECT_EQ(ProbeAt("Canvas/TopBar/Coins")->pings, 1);
    EXPECT_EQ(ProbeAt("Canvas")->count, 42);
    EXPECT_EQ(ProbeAt("Canvas")->target.get(), w.engine().activeScene().Find("GameController"));
    EXPECT_EQ(listened, 1);

    // A destroyed target is logged and skipped; the other calls still run.
    w.engine().DestroyImmediate(*w.engine().activeScene().Find("Canvas/TopBar/Coins"));
    p->onHit.Invoke();
    EXPECT_EQ(ProbeAt("Canvas")->count, 42);
    // The count going from 1 to 2 shows that the second round got past the missing target.
    EXPECT_EQ(listened, 2);
    EXPECT_EQ(w.LogCount("the target is missing"), 1);
}

TEST_F(SceneFileTest, NestedPrefabInstancesTakeTheirOverrides) {
    w.Load("Main");
    Scene& s = w.engine().activeScene();
    // The coin is a prefab instance inside the level prefab, which is itself an instance in the
    // scene, so values pass through two levels before they get here.
    GameObject* coin = s.Find("LevelInstance/GoldCoin");
    ASSERT_NE(coin, nullptr);
    Probe* p = coin->GetComponent<Probe>();
    EXPECT_EQ(p->count, 5);          // overridden
    EXPECT_EQ(p->label, "coin");     // from the coin prefab
    EXPECT_EQ(coin->tag(), "Coin");  // from the coin prefab
    EXPECT_EQ(coin->transform().localPosition(), Vec3(2, 0, 0));
    // The override pointed at the level's own head: in the scene it is the copy's head.
    EXPECT_EQ(p->target.get(), s.Find("LevelInstance/Ragdoll/Head"));
    // The lookup has to find inactive objects as well, since Sparkle is switched off here.
    GameObject* sparkle = s.Find("LevelInstance/GoldCoin/Sparkle");
    EXPECT_FALSE(sparkle->activeSelf());
    EXPECT_EQ(sparkle->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(sparkle->transform().localPosition(), Vec3(0, 0.5f, 0));
    EXPECT_NE(s.Find("LevelInstance/GoldCoin/Extra"), nullptr);  // an added child
    // The plain coin keeps the prefab's own reference, to its own copy of Sparkle.
    GameObject* plain = s.Find("LevelInstance/PlainCoin");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<Probe>()->target.get(),
              s.Find("LevelInstance/PlainCoin/Sparkle"));
    // GoldCoin has 5 and this one 1, so an override stays with its instance and does not leak into
    // a sibling made from the same prefab.
    EXPECT_EQ(plain->GetComponent<Probe>()->count, 1);
    // Templates are untouched.
    const auto* level = db->Load<content::PrefabAsset>("prefabs/level.prefab.json");
    // The template's coin must still point at the template's own head, not at the copy that was
    // made for the scene.
    EXPECT_EQ(
        level->root->transform().Find("GoldCoin")->gameObject().GetComponent<Probe>()->target.get(),
        &level->root->transform().Find("Ragdoll/Head")->gameObject());
}

TEST_F(SceneFileTest, SavedSceneLoadsIntoTheSameObjects) {
    w.Load("Main");
    // The document is a value of its own, so it stays usable after the next Load replaces the
    // scene it came from.
    content::Json first = content::WriteScene(w.engine().activeScene(), db);
    // The builder runs when Saved is loaded and reads first by reference, so that Load must happen
    // while first is still in scope.
    scenes::Register("Saved", [&] {
        content::ReadContext c("saved", db);
        // With a null scene the new objects go to the active scene; the prefab test below passes
        // the template scene instead.
        content::ObjectReader(w.engine(), c, nullptr).ReadScene(first);
    });
    w.Load("Saved");
    ASSERT_EQ(w.LogCount("Error"), 0);
    content::Json second = content::WriteScene(w.engine().activeScene(), db);
    // Equal documents mean that nothing written was lost or changed by reading. A value left out
    // both times would also compare equal, hence the spot checks that follow.
    EXPECT_EQ(first, second) << first.dump(1) << "\n----\n" << second.dump(1);
    // Spot checks that the saved file carried values, not only names.
    Probe* p = ProbeAt("GameController");
    EXPECT_EQ(p->count, -7);
    EXPECT_EQ(p->peer.get(), ProbeAt("Canvas/TopBar/Coins"));
    EXPECT_EQ(p->onHit.calls.size(), 3u);
    EXPECT_EQ(p->templ->name(), "Coin");
    EXPECT_EQ(ProbeAt("LevelInstance/GoldCoin")->target.get(),
              w.engine().activeScene().Find("LevelInstance/Ragdoll/Head"));
    // Only what differs from the initialisers is written.
    const content::Json& canvasProbe = first["objects"][1]["components"][0];
    // Index 1 is Canvas, the second root in the file. Its Probe sets only a label, so nothing else
    // but the type appears.
    EXPECT_EQ(canvasProbe, (content::Json{{"type", "Probe"}, {"label", "canvas"}}));
    EXPECT_FALSE(first["objects"][1].contains("transform"));
}

TEST_F(SceneFileTest, SavedPrefabAndRecordsReadBack) {
    const auto* coin = db->Load<content::PrefabAsset>("prefabs/coin.prefab.json");
    ASSERT_NE(coin, nullptr);
    content::Json doc = content::WritePrefab(*coin->root, db);
    // A reference inside the prefab is written as a path that starts with the root's name, while
    // the clip below is written as its asset path.
    EXPECT_EQ(doc["root"]["components"][0]["target"], "Coin/Sparkle");
    EXPECT_EQ(doc["root"]["components"][0]["clip"], "clips/beep.clip.json");
    EXPECT_EQ(doc["root"]["layer"], "Pickup");
    content::ReadContext c("again", db);
    // The prefab is read into the template scene, so the second copy does not become part of the
    // live one.
    GameObject& again =
        content::ObjectReader(w.engine(), c, &w.engine().templateScene()).ReadPrefab(doc);
    EXPECT_EQ(content::WritePrefab(again, db), doc);
}

TEST_F(SceneFileTest, SaveDocumentWritesAFileThatLoads) {
    TempAssets tmp;
    // This database only receives the file. The scene is still written with the fixture's db,
    // because that is where its assets and their paths belong.
    content::AssetDatabase out(tmp.root());
    w.Load("Main");
    content::SaveDocument(out, "scenes/Main.scene.json",
                          content::WriteScene(w.engine().activeScene(), db));
    // The scene is written a second time for the comparison, which relies on an unchanged scene
    // giving the same document each time.
    EXPECT_EQ(out.Document("scenes/Main.scene.json"),
              content::WriteScene(w.engine().activeScene(), db));
}

}  // namespace
}  // namespace eng::testing
