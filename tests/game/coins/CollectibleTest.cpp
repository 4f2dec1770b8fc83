// Collectibles and gems, the size of the coin-burst pool, and the coin components read from a
// scene file by their field names.
#include <gtest/gtest.h>

#include "platform/PrefsService.h"

#include "CoinScene.h"
#include "collectibles/CoinTypes.h"
#include "collectibles/Collectible.h"
#include "collectibles/EffectController.h"
#include "collectibles/Gem.h"
#include "content/Content.h"
#include "content/ContentTypes.h"
#include "content/ObjectReader.h"
#include "physics/PhysicsTypes.h"
#include "render/MeshRenderer.h"
#include "render/RenderTypes.h"
#include "ui/Text3D.h"
#include "ui/UiTypes.h"

using namespace eng;

namespace {

// The collectible's fields are filled before the first step, because that step is when it writes
// its label and colours. Creating it and checking without a step would find the label still empty.
TEST(Collectibles, ShowTheirValueAndTakeTheirColoursOnTheirOwnMaterial) {
    TestWorld w;
    auto shared = std::make_shared<Material>();
    shared->color = {0.2f, 0.2f, 0.2f, 1};
    GameObject& go = w.Create("Collectible");
    // The renderer starts on a shared material of another colour, so colouring that one by mistake
    // would show in the last check.
    go.AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    GameObject& label = w.Create("Label", &go.transform());
    auto* text = label.AddComponent<ui::Text3D>();
    // A second label under the same parent: it must stay empty, which proves that the value goes
    // to the first child and not to every text below.
    w.Create("Second", &go.transform()).AddComponent<ui::Text3D>();
    auto* collectible = go.AddComponent<Collectible>();
    collectible->value = 25;
    collectible->colorPair.color = {1, 0.5f, 0, 1};
    collectible->colorPair.emission = {0.3f, 0.1f, 0, 1};
    w.Step(1);

    EXPECT_EQ(text->text, "25");
    EXPECT_EQ(go.transform().GetChild(1)->gameObject().GetComponent<ui::Text3D>()->text, "")
        << "only the first child";
    // This material belongs to this renderer alone. The shared one is therefore checked through
    // its own pointer, not through the renderer.
    Material& own = go.GetComponent<MeshRenderer>()->material();
    EXPECT_EQ(own.color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(own.GetColor("_EmissionColor"), Color(0.3f, 0.1f, 0, 1));
    EXPECT_EQ(shared->color, Color(0.2f, 0.2f, 0.2f, 1)) << "the shared material is untouched";
}

TEST(Gems, FindTheEffectControllerAndDoNothingWhenTouched) {
    TestWorld w;
    coinscene::Register(w);
    w.Load("Main");
    // The effect controller must be in the scene before the step that starts the gem, since that
    // is when the gem looks for it.
    auto* effects = testmain::Controller().gameObject().AddComponent<EffectController>();
    GameObject& go = CreateGameObject("Gem");
    auto* gem = go.AddComponent<Gem>();
    auto* volume = go.AddComponent<SphereCollider>();
    volume->isTrigger = true;
    w.Step(1);
    EXPECT_EQ(gem->effectController.get(), effects);
    // Counted after the gem has started, so that only objects made by the touch could change the
    // number.
    const size_t objects = w.engine().activeScene().objectCount();
    // The handler is called directly, without a physical overlap. The step after it gives any
    // deferred effect the time to appear, so the unchanged count covers late objects as well.
    gem->OnTriggerEnter(*volume);
    w.Step(1);
    EXPECT_EQ(w.engine().activeScene().objectCount(), objects);
    EXPECT_EQ(coinscene::Shared().audio->played().size(), 0u);
    EXPECT_EQ(testmain::Controller().currLevelCoins, 0);
}

TEST(CoinBurstPool, IsFilledAtStartForTheLevelPlayedWithinItsBounds) {
    struct Case {
        std::vector<int> coinsPerLevel;
        int played;
        int minSize, maxSize;
        int expected;
    };
    // The size is the coin count of the level played, held first at the maximum and then at the
    // minimum. In the last case 9 coins are cut to 5 and then raised to 10; in the other order the
    // result would be 5.
    const Case cases[] = {
        {{3, 12, 5}, 1, 4, 64, 12},  // the level played, whatever the others hold
        {{12, 3}, 1, 4, 64, 4},      // few coins: the minimum
        {{2, 100}, 1, 4, 64, 64},    // held at the maximum
        {{9}, 0, 10, 5, 10},         // bounds the wrong way round: the minimum wins
    };
    for (const Case& c : cases) {
        TestWorld w;
        // Stored before the scene loads, because the pool is filled during the load. The number
        // counts from zero: 1 picks the second entry, 12 in the first case.
        prefs::SetInt("level", c.played);
        coinscene::Options options;
        options.coinsPerLevel = c.coinsPerLevel;
        options.minPoolSize = c.minSize;
        options.maxPoolSize = c.maxSize;
        coinscene::Register(w, options);
        w.Load("Main");
        GameObject* holder = w.engine().activeScene().Find("Pool/CoinBurst Pool");
        ASSERT_NE(holder, nullptr) << "ready once Main has loaded, before the first frame";
        EXPECT_EQ(holder->transform().childCount(), c.expected) << c.expected;
        // A second load must give the same number of copies again, not twice as many. The holder
        // is looked up anew because the reload replaces the objects of the scene.
        w.Load("Main");
        holder = w.engine().activeScene().Find("Pool/CoinBurst Pool");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->transform().childCount(), c.expected) << "made afresh at every reload";
    }
}

TEST(CoinContent, TheCoinComponentsReadFromAFileByTheirFieldNames) {
    TestWorld world;
    // Each type name used in the text below has to be registered before the reader meets it, the
    // engine's own types as well as the coin types.
    content::RegisterCoreTypes();
    render::RegisterRenderTypes();
    physics::RegisterPhysicsTypes();
    ui::RegisterUiTypes();
    RegisterContentTypes();
    RegisterCoinTypes();
    // Keys are the C++ field names, so renaming a field breaks scene files. Links are written as
    // paths from a root object, and one may point forward: the panel's starter names a collector
    // that stands further down in the text.
    const char* text = R"({"objects": [
      {"name": "Pool", "components": [{"type": "ObjectPool"},
          {"type": "CoinParticlesPool", "minPoolSize": 6, "maxPoolSize": 20}]},
      {"name": "Coin", "components": [{"type": "Coin", "rotationSpeed": 120, "duration": 0.75,
          "coinPlaneLayer": ["CoinPlane"]}]},
      {"name": "Gem", "components": [{"type": "Gem"}]},
      {"name": "Item", "components": [{"type": "Collectible", "value": 25,
          "colorPair": {"color": [1, 0, 0, 1], "emission": [0, 1, 0, 1]}}]},
      {"name": "Panel", "components": [{"type": "CoinSpreadStarter", "continueDelay": 2.5,
          "coinCollector": "Panel/Collector"}],
       "children": [
         {"name": "Icon", "transform": {"type": "RectTransform"}},
         {"name": "Total", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
         {"name": "Continue", "transform": {"type": "RectTransform"}, "components": [{"type": "Button"}]},
         {"name": "Collector", "transform": {"type": "RectTransform"}, "components": [
           {"type": "CoinCollector", "targetCoinIcon": "Panel/Icon", "coinText": "Panel/Total",
            "continueButton": "Panel/Continue"}]}]}
    ]})";
    content::ReadContext ctx("coins.scene.json", nullptr);
    content::ObjectReader reader(world.engine(), ctx, nullptr);
    world.engine().BeginBatch();
    std::vector<GameObject*> roots;
    // A parse or read error becomes a failure with its message. FAIL returns from the test, so the
    // checks below never index an empty list.
    try {
        roots = reader.ReadScene(content::ParseJson(text, "coins.scene.json"));
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    world.engine().EndBatch();
    // Only top-level objects are returned: the panel's four children are not among the five. The
    // check is an ASSERT because the lines below index into the list.
    ASSERT_EQ(roots.size(), 5u);

    auto* filler = roots[0]->GetComponent<CoinParticlesPool>();
    ASSERT_NE(filler, nullptr);
    EXPECT_NE(roots[0]->GetComponent<ObjectPool>(), nullptr);
    EXPECT_EQ(filler->minPoolSize, 6);
    EXPECT_EQ(filler->maxPoolSize, 20);
    auto* coin = roots[1]->GetComponent<Coin>();
    EXPECT_EQ(coin->rotationSpeed, 120.0f);
    EXPECT_EQ(coin->duration, 0.75f);
    // A list of layer names is read as a bit mask, not as a layer number: the single name sets the
    // one bit at that layer's index.
    EXPECT_EQ(coin->coinPlaneLayer, 1u << coinscene::kCoinPlaneLayer);
    EXPECT_NE(roots[2]->GetComponent<Gem>(), nullptr);
    auto* item = roots[3]->GetComponent<Collectible>();
    EXPECT_EQ(item->value, 25);
    EXPECT_EQ(item->colorPair.emission, Color(0, 1, 0, 1));
    auto* starter = roots[4]->GetComponent<CoinSpreadStarter>();
    EXPECT_EQ(starter->continueDelay, 2.5f);
    auto* collector =
        roots[4]->transform().Find("Collector")->gameObject().GetComponent<CoinCollector>();
    // The same kind of path resolves by the type of the field: to a component here and for the
    // text and the button, but to the object itself for the icon.
    EXPECT_EQ(starter->coinCollector.get(), collector);
    EXPECT_EQ(collector->targetCoinIcon.get(), &roots[4]->transform().Find("Icon")->gameObject());
    EXPECT_EQ(collector->coinText.get(),
              roots[4]->transform().Find("Total")->gameObject().GetComponent<ui::Text>());
    EXPECT_EQ(collector->continueButton.get(),
              roots[4]->transform().Find("Continue")->gameObject().GetComponent<ui::Button>());
}

}  // namespace
