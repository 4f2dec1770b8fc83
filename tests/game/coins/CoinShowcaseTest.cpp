// The coin showcase, drawn offscreen: a row of spinning gold coins in front of a few level pieces;
// they are touched one after another and fly, shrinking, into the coin counter at the top right.
// With MH_SHOWCASE_DIR set, the frame is written there as coins_showcase.png for a look before
// committing changes to coins or the HUD.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CoinScene.h"
#include "render/Display.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "support/TempDir.h"
#include "ui/UiSystem.h"

using namespace eng;

namespace {

std::shared_ptr<Material> Paint(Color c, Color emission = Color(0, 0, 0, 1), float smooth = 0.3f) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->emissionColor = emission;
    m->smoothness = smooth;
    return m;
}

GameObject& Shape(const char* name, PrimitiveType type, Transform* parent, Vec3 at, Vec3 scale,
                  std::shared_ptr<Material> m, Vec3 euler = Vec3(0.0f)) {
    GameObject& go = CreateGameObject(name, parent);
    go.transform().SetLocalPosition(at);
    go.transform().SetLocalScale(scale);
    go.transform().SetLocalRotation(math::Euler(euler));
    go.AddComponent<MeshFilter>()->sharedMesh = Mesh::Shared(type);
    go.AddComponent<MeshRenderer>()->sharedMaterials = {std::move(m)};
    return go;
}

ui::RectTransform& Layout(GameObject& go) {
    return coinscene::Rt(go);
}

TEST(CoinShowcase, CoinsFlyIntoTheCounter) {
    TestWorld world;
    render::DisplayConfig cfg;
    cfg.mode = render::DisplayMode::Offscreen;
    cfg.width = 540;
    cfg.height = 960;
    if (!render::Install(world.engine(), cfg)) GTEST_SKIP() << "no offscreen GL here";
    coinscene::Options options;
    options.headlessScreen = false;
    coinscene::Register(world, options);
    world.Load("Main");
    GameController& gc = testmain::Controller();

    // Light and level pieces behind the coins.
    CreateGameObject("Sun").AddComponent<Light>();
    Camera::main()->transform().SetEulerAngles({0, 0, 0});
    Shape("Red piece", PrimitiveType::Cube, nullptr, {-2.4f, -2.2f, 2}, {2.6f, 0.6f, 1},
          Paint({0.93f, 0.33f, 0.30f, 1}), {0, 0, 12});
    Shape("Blue piece", PrimitiveType::Cube, nullptr, {2.2f, 0.8f, 2}, {2.4f, 0.6f, 1},
          Paint({0.25f, 0.45f, 0.95f, 1}), {0, 0, -15});
    Shape("Red piece 2", PrimitiveType::Cube, nullptr, {-1.8f, 3.4f, 2}, {2.0f, 0.6f, 1},
          Paint({0.93f, 0.33f, 0.30f, 1}), {0, 0, 5});

    // The counter: the coin sprite, the total beside it.
    GameObject& icon = *gc.goldIcon;
    Layout(icon).SetLayout({1, 1}, {1, 1}, {0.5f, 0.5f}, {-300, -110}, {110, 110});
    auto* coinSprite = icon.AddComponent<ui::Image>();
    coinSprite->sprite = ui::UiSystem::DefaultSprite("coin");
    GameObject& counter = icon.transform().GetChild(0)->gameObject();
    Layout(counter).SetLayout({1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {20, 0}, {220, 100});
    auto* total = counter.GetComponent<ui::Text>();
    total->fontSize = 64;
    total->alignment = ui::TextAlignment::Left;
    total->outlineWidth = 5;
    total->outlineColor = {0.11f, 0.16f, 0.33f, 1};

    GameObject& levelLabel = *gc.levelText->owner();
    Layout(levelLabel).SetLayout({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -230}, {600, 100});
    gc.levelText->fontSize = 56;
    gc.levelText->outlineWidth = 4;
    gc.levelText->outlineColor = {0.11f, 0.16f, 0.33f, 1};

    // A row of coins along the path.
    auto gold = Paint({1.0f, 0.78f, 0.15f, 1}, {0.35f, 0.22f, 0.0f, 1}, 0.8f);
    std::vector<Coin*> coins;
    for (int i = 0; i < 7; ++i) {
        GameObject& go = CreateGameObject("Coin");
        go.transform().SetPosition({-3.0f + i * 1.0f, -1.0f + 0.35f * i, 0});
        auto* volume = go.AddComponent<SphereCollider>();
        volume->isTrigger = true;
        volume->radius = 0.4f;
        auto* coin = go.AddComponent<Coin>();
        coin->rotationSpeed = 180;
        coin->coinPlaneLayer = 1u << coinscene::kCoinPlaneLayer;
        coin->duration = 0.5f;
        Shape("Disc", PrimitiveType::Cylinder, &go.transform(), {0, 0, 0}, {0.7f, 0.07f, 0.7f},
              gold, {90, 0, 0});
        coins.push_back(coin);
    }
    world.Step(2);

    // Touched left to right, a tenth of a second apart; the frame catches several in flight.
    for (size_t i = 0; i < coins.size(); ++i) {
        if (i < 5) coins[i]->OnTriggerEnter(*coins[i]->GetComponent<Collider>());
        world.Step(6);
    }
    world.Step(1);
    EXPECT_EQ(total->text, std::to_string(gc.currLevelCoins));
    EXPECT_GE(gc.currLevelCoins, 1) << "some coins have arrived";
    EXPECT_LT(gc.currLevelCoins, 5) << "some are still flying";

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(render::Renderer::Get().ReadFrame(rgba, w, h));
    // Gold in the upper half of the view below the counter's row (rows are top first): coins on
    // their way up, well above the resting row.
    int goldPixels = 0;
    for (int y = 140; y < h / 2 - 100; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            goldPixels += p[0] > 190 && p[1] > 130 && p[2] < 90;
        }
    EXPECT_GT(goldPixels, 50);

    // Written where MH_SHOWCASE_DIR says, to be looked at; otherwise to a folder that goes with
    // the test.
    const char* keep = std::getenv("MH_SHOWCASE_DIR");
    mh::TempDir scratch("mh_coin_showcase");
    const std::string path = (keep && *keep ? std::string(keep) : scratch.path()) + "/coins_showcase.png";
    EXPECT_TRUE(render::SaveScreenshot(path));
    if (keep && *keep) std::printf("coin showcase: %s\n", path.c_str());
}

}  // namespace
