// Coins in the level: the spin, the pick-up, the flight to the point of the coin plane under the
// gold icon, counting once however often the volume is entered, and a pick-up that allocates
// nothing once the pool has been used.
#include <gtest/gtest.h>

#include "CoinScene.h"
#include "physics/Physics.h"
#include "render/Renderer.h"
#include "support/AllocCounter.h"

using namespace eng;
using coinscene::kCoinPlaneLayer;

namespace {

struct Coins : testing::Test {
    TestWorld w;
    GameObject* hand = nullptr;

    void SetUp() override {
        coinscene::Register(w);
        w.Load("Main");
        // Something that touches coins: a kinematic sphere, as the ragdoll's parts are.
        hand = &CreateGameObject("Hand");
        hand->transform().SetPosition({0, 20, 0});
        hand->AddComponent<SphereCollider>()->radius = 0.3f;
        hand->AddComponent<Rigidbody>()->isKinematic = true;
    }

    Coin& MakeCoin(Vec3 at, float rotationSpeed = 0.0f) {
        GameObject& go = CreateGameObject("Coin");
        go.transform().SetPosition(at);
        auto* volume = go.AddComponent<SphereCollider>();
        volume->isTrigger = true;
        volume->radius = 0.5f;
        auto* coin = go.AddComponent<Coin>();
        coin->rotationSpeed = rotationSpeed;
        coin->coinPlaneLayer = 1u << kCoinPlaneLayer;
        return *coin;
    }
    Collider& HandCollider() { return *hand->GetComponent<Collider>(); }
    std::string Counter() { return testmain::TextAt("Canvas/TopBar/GoldIcon/Coins"); }
    int Bursts() { return coinscene::Shared().audio->CountOf("coin"); }

    /// Where the flight aims: the coin plane under the gold icon's screen position.
    Vec3 ExpectedTarget() {
        Camera& cam = *Camera::main();
        Vec3 screen = testmain::Controller().goldIcon->transform().position();
        Ray ray = cam.ScreenPointToRay(screen);
        // The ray meets the near face of the plane's thin box.
        float d = (coinscene::kPlaneFaceZ - ray.origin.z) / ray.direction.z;
        return ray.GetPoint(d);
    }
};

TEST_F(Coins, TheFlightAimsAtThePlaneUnderTheIconAndIsHalfwayAtQuarterSecond) {
    Coin& coin = MakeCoin({2, -3, 0});
    w.Step(1);
    const Vec3 target = ExpectedTarget();
    // The aim point really lies under the icon on screen (upper right of the view).
    Vec3 onScreen = Camera::main()->WorldToScreenPoint(target);
    Vec3 icon = testmain::Controller().goldIcon->transform().position();
    EXPECT_NEAR(onScreen.x, icon.x, 0.5f);
    EXPECT_NEAR(onScreen.y, icon.y, 0.5f);
    EXPECT_GT(icon.x, 800.0f);
    EXPECT_GT(icon.y, 1700.0f);

    coin.OnTriggerEnter(HandCollider());
    EXPECT_TRUE(coin.move);
    EXPECT_EQ(coin.startPosition, Vec3(2, -3, 0));
    EXPECT_EQ(Bursts(), 1);
    w.Step(15);  // 0.25 s of flight
    const Vec3 half = Vec3(2, -3, 0) + (target - Vec3(2, -3, 0)) * 0.5f;
    const Vec3 p = coin.transform().position();
    EXPECT_NEAR(p.x, half.x, 1e-3f);
    EXPECT_NEAR(p.y, half.y, 1e-3f);
    EXPECT_NEAR(p.z, half.z, 1e-3f);
    EXPECT_NEAR(coin.transform().localScale().x, 0.75f, 1e-4f);
    EXPECT_EQ(Counter(), "0");
}

TEST_F(Coins, ACoinIsCountedOnceAtHalfASecondAtHalfSizeHoweverManyCollidersEnterIt) {
    Coin& coin = MakeCoin({-1, 1, 0});
    Ref<GameObject> coinObject = &coin.gameObject();
    w.Step(1);
    // What each frame ends with, after every update.
    struct Seen {
        std::string counter;
        bool alive;
        float scale;
    };
    std::vector<Seen> frames;
    CreateGameObject("Probe").AddComponent<coinscene::Probe>()->late = [&] {
        GameObject* go = coinObject.get();
        frames.push_back(
            {Counter(), go && !go->isDestroyed(), go ? go->transform().localScale().x : 0});
    };
    w.Step(1);
    frames.clear();

    coin.OnTriggerEnter(HandCollider());
    w.Step(5);
    coin.OnTriggerEnter(HandCollider());  // a second part of the ragdoll
    w.Step(5);
    coin.OnTriggerEnter(HandCollider());
    w.Step(30);
    EXPECT_EQ(Bursts(), 3) << "each entry sets off its own burst";

    int countedAt = -1;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].counter != "0") {
            countedAt = static_cast<int>(i) + 1;
            EXPECT_NEAR(frames[i].scale, 0.5f, 1e-5f) << "half size when it arrives";
            break;
        }
    ASSERT_NE(countedAt, -1);
    EXPECT_GE(countedAt, 30) << "counted 0.5 s after the first entry, frames";
    EXPECT_LE(countedAt, 31);
    EXPECT_EQ(frames.back().counter, "1") << "counted once";
    EXPECT_FALSE(coinObject) << "destroyed on arrival";
    EXPECT_EQ(testmain::Controller().currLevelCoins, 1);
}

TEST_F(Coins, ACoinSpinsAboutItsOwnUpAxisWhetherOrNotItFlies) {
    render::Renderer::Get().gatherWithoutDevice = true;  // the spin is for frames that are seen
    Coin& coin = MakeCoin({0, 0, 0}, 90.0f);
    const Quat tilt = math::Euler(0, 0, 90);
    coin.transform().SetRotation(tilt);
    w.Step(60);
    const Quat expected = tilt * math::Euler(0, 90, 0);
    EXPECT_NEAR(std::abs(glm::dot(coin.transform().rotation(), expected)), 1.0f, 1e-3f);
    EXPECT_EQ(coin.transform().position(), Vec3(0.0f)) << "resting coins stay put";
    EXPECT_EQ(Counter(), "0");
}

TEST_F(Coins, TouchedThroughPhysicsAPickUpAllocatesNothingOnceThePoolIsWarm) {
    // Every pooled burst plays once first, one coin goes the whole way, and the counter's font
    // has drawn every digit (a glyph's first use fills the atlas once).
    Transform& holder = w.engine().activeScene().Find("Pool/CoinBurst Pool")->transform();
    const int copies = holder.childCount();
    ASSERT_GT(copies, 0);
    for (int i = 0; i <= copies; ++i) {
        MakeCoin({static_cast<float>(i) - 2.0f, 0, 0});
        w.Step(1);
        hand->transform().SetPosition({static_cast<float>(i) - 2.0f, 0, 0});
        w.Step(40);
    }
    ASSERT_EQ(Counter(), std::to_string(copies + 1));
    GameController& gc = testmain::Controller();
    gc.coinText->SetText("0123456789");
    w.Step(1);
    gc.UpdateScore();

    // Touch, burst and sound, the flight, the burst switched off after 0.5 s: the coin flies
    // for a second here so that its removal (engine bookkeeping, not the pick-up) comes later.
    Coin& coin = MakeCoin({3, 1, 0});
    coin.duration = 1.0f;
    w.Step(1);
    mh::AllocCounter count;
    hand->transform().SetPosition({3, 1, 0});
    w.Step(55);
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(Bursts(), copies + 2);
    EXPECT_TRUE(coin.move);
    int on = 0;
    for (Transform* copy : holder.children()) on += copy->gameObject().activeSelf();
    EXPECT_EQ(on, 0) << "every burst is back in the pool";

    // The arrival: pulse and count.
    count.Reset();
    gc.OnCoinCollected(&coin.transform());
    w.Step(1);
    EXPECT_EQ(count.allocations(), 0u);
    w.Step(10);
    EXPECT_EQ(Counter(), std::to_string(copies + 3));
}

}  // namespace
