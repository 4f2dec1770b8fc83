// The game controller's coin feedback: pooled pick-up bursts and their sound, the counter and its
// gold pulse, added points, world-to-HUD placement and the flying "+N" texts.
#include <gtest/gtest.h>

#include "CoinScene.h"
#include "platform/PrefsService.h"

using namespace eng;
using coinscene::Rt;

namespace {

// Drives the game controller directly, without coins or physics, and reads the outcome from the
// scene: counter text, pooled copies, animator time and recorded sounds. SetUp registers the
// scene, stores a total of 40 and then loads, in that order, so the controller starts from 40.
// Several helpers find objects by path and dereference the result unchecked, so the paths must
// match the names the scene builder gives. Time moves through w.Step at 60 frames a second: 30
// steps are half a second.
struct Feedback : testing::Test {
    TestWorld w;
    void SetUp() override {
        coinscene::Register(w);
        prefs::SetInt("coins", 40);
        w.Load("Main");
    }
    GameController& Gc() { return testmain::Controller(); }
    Transform& BurstHolder() {
        return w.engine().activeScene().Find("Pool/CoinBurst Pool")->transform();
    }
    std::string Counter() { return testmain::TextAt("Canvas/TopBar/GoldIcon/Coins"); }
    Animator& Pulse() {
        return *w.engine()
                    .activeScene()
                    .Find("Canvas/TopBar/GoldIcon/Coins")
                    ->GetComponent<Animator>();
    }
    Camera& Cam() { return *Camera::main(); }
    int CoinSounds() { return coinscene::Shared().audio->CountOf("coin"); }
};

TEST_F(Feedback, APickUpBurstComesFromThePoolGoesOffAfterHalfASecondAndComesAgainInTurn) {
    Transform& holder = BurstHolder();
    ASSERT_EQ(holder.childCount(), 4) << "filled at start for the levels (at least the minimum)";
    GameObject& first = holder.GetChild(0)->gameObject();
    // Turned away from identity first, so the rotation check below fails unless the pick-up resets
    // what an earlier use left behind.
    first.transform().SetEulerAngles({30, 40, 50});

    Gc().InstantiateCoinParticles({1, 2, 3});
    EXPECT_TRUE(first.activeSelf());
    EXPECT_EQ(first.transform().position(), Vec3(1, 2, 3));
    EXPECT_NEAR(first.transform().rotation().w, 1.0f, 1e-6f) << "identity rotation";
    ASSERT_EQ(CoinSounds(), 1);
    const auto& played = coinscene::Shared().audio->played().back();
    EXPECT_EQ(played.source.get(), &Gc().gameObject()) << "the controller's first audio source";
    EXPECT_FLOAT_EQ(played.volumeScale, 1.0f);

    // 29 frames are 0.483 s and two more make 0.517 s, which brackets the 0.5 s switch-off without
    // depending on the exact frame.
    w.Step(29);
    EXPECT_TRUE(first.activeSelf());
    w.Step(2);
    EXPECT_FALSE(first.activeSelf()) << "switched off, and so back in the pool, after 0.5 s";

    // Uses up the other three copies with no step in between, so the next call has to wrap round
    // to the first one.
    for (int i = 1; i < 4; ++i) Gc().InstantiateCoinParticles({0, 0, 0});
    EXPECT_FALSE(first.activeSelf());
    Gc().InstantiateCoinParticles({7, 0, 0});
    EXPECT_TRUE(first.activeSelf()) << "the fifth pick-up takes the first copy again";
    EXPECT_EQ(first.transform().position(), Vec3(7, 0, 0));
    EXPECT_EQ(CoinSounds(), 5);
}

TEST_F(Feedback, TenCoinsRaiseTheCounterByTenAndPulseTheIconEachTime) {
    EXPECT_EQ(Counter(), "40");
    for (int i = 1; i <= 10; ++i) {
        // Half a second moves the 10 s clip on by 0.05, to about 0.55. That is clearly past the
        // restart point, so a pulse left running could not pass for a restarted one.
        w.Step(30);  // the previous pulse runs on meanwhile
        if (i > 1) {
            EXPECT_GT(Pulse().NormalizedTime(), 0.52f);
        }
        Gc().OnCoinCollected(nullptr);
        EXPECT_EQ(Counter(), std::to_string(40 + i));
        w.Step(1);
        EXPECT_EQ(Pulse().CurrentStateName(), "GoldPulse");
        // Restarted halfway into the clip (10 s long here), not at its start.
        EXPECT_NEAR(Pulse().NormalizedTime(), 0.5f, 0.01f) << "coin " << i;
    }
    EXPECT_EQ(Gc().currLevelCoins, 10);
    EXPECT_EQ(Gc().coins, 40) << "the level-start total is not changed";
    // The counter shows coins plus currLevelCoins: 40 + 10 + 7 = 57. Setting currLevelCoins back
    // to 0 and refreshing therefore gives 40 again.
    Gc().AddScore(7);
    EXPECT_EQ(Counter(), "57");
    Gc().currLevelCoins = 0;
    Gc().UpdateScore();
    EXPECT_EQ(Counter(), "40");
}

TEST_F(Feedback, WorldPointsMapToHudPositionsAroundTheCanvasCentre) {
    struct Case {
        Vec2 viewport;
        Vec2 hud;
    };
    // The HUD is 1080 by 1920 with its origin in the middle, so the expected value is (viewport -
    // 0.5) times the size: 0.25 gives -0.25 * 1080 = -270 and 0.75 gives 0.25 * 1920 = 480.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0, 0}},
        {{0.0f, 0.0f}, {-540, -960}},
        {{1.0f, 1.0f}, {540, 960}},
        {{0.25f, 0.75f}, {-270, 480}},
    };
    for (const Case& c : cases) {
        Vec3 world = Cam().ViewportToWorldPoint({c.viewport.x, c.viewport.y, 10.0f});
        Vec2 hud = Gc().WorldToHud(world);
        EXPECT_NEAR(hud.x, c.hud.x, 0.05f) << c.viewport.x << "," << c.viewport.y;
        EXPECT_NEAR(hud.y, c.hud.y, 0.05f) << c.viewport.x << "," << c.viewport.y;
    }
    // Same viewport point as the last case but 4 units from the camera instead of 10: depth must
    // not shift the HUD position.
    Gc().PlaceTapGesture(Cam().ViewportToWorldPoint({0.25f, 0.75f, 4.0f}));
    Vec3 local = Gc().touchGesture->transform().localPosition();
    EXPECT_NEAR(local.x, -270, 0.05f);
    EXPECT_NEAR(local.y, 480, 0.05f);
    EXPECT_FLOAT_EQ(local.z, 1.0f);
}

TEST_F(Feedback, AFloatingPointOfFiveAddsAtPointEightSecondsAndIsThenReadyForTheNext) {
    Vec3 from = Cam().ViewportToWorldPoint({0.25f, 0.25f, 10.0f});
    Gc().InitFloatingPoint(from, 5);
    // The template has the same name but lives in the template scene, so a match among the
    // canvas's children is a copy.
    GameObject* copyPtr = nullptr;
    for (Transform* t : Gc().canvas->transform().children())
        if (t->gameObject().name() == "FloatingPoint") copyPtr = &t->gameObject();
    ASSERT_NE(copyPtr, nullptr) << "a copy under the canvas";
    Ref<GameObject> copy = copyPtr;
    EXPECT_EQ(copy->GetComponent<ui::Text>()->text, "+5");
    EXPECT_EQ(copy->transform().localScale(), Vec3(1.0f));
    EXPECT_NEAR(Rt(*copy).anchoredPosition.x, -270, 0.05f);
    EXPECT_NEAR(Rt(*copy).anchoredPosition.y, -480, 0.05f);

    const Vec3 icon = Gc().goldIcon->transform().position();
    // The gap is measured between world positions, since the text and the icon have different
    // parents and their anchored positions are not comparable.
    const float startGap = glm::length(copy->transform().position() - icon);
    w.Step(30);
    const float midGap = glm::length(copy->transform().position() - icon);
    EXPECT_LT(midGap, startGap * 0.9f) << "flying towards the gold icon";
    EXPECT_GT(midGap, 1.0f);

    w.Step(17);  // 0.783 s
    EXPECT_EQ(Gc().currLevelCoins, 0);
    EXPECT_TRUE(copy->activeSelf());
    w.Step(2);  // 0.817 s
    EXPECT_EQ(Gc().currLevelCoins, 5);
    EXPECT_EQ(Counter(), "45");
    EXPECT_FALSE(copy->activeSelf()) << "the text is hidden when its points are added";
    EXPECT_NEAR(Pulse().NormalizedTime(), 0.5f, 0.01f);

    // Runs well past the arrival to show that nothing adds the points a second time or brings the
    // text back.
    w.Step(24);  // 1.217 s
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(Gc().currLevelCoins, 5) << "added once";

    // The next gem's points use the same text again, from their own point, as a new one.
    const int64_t made = w.engine().time().objectsMade;
    const Vec3 next = Cam().ViewportToWorldPoint({0.75f, 0.5f, 10.0f});
    Gc().InitFloatingPoint(next, 3);
    // An unchanged object count proves that the hidden text was reused and no second copy was
    // made.
    EXPECT_EQ(w.engine().time().objectsMade, made);
    ASSERT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->GetComponent<ui::Text>()->text, "+3");
    EXPECT_EQ(copy->transform().localScale(), Vec3(1.0f));
    EXPECT_NEAR(Rt(*copy).anchoredPosition.x, 270, 0.05f);
    EXPECT_NEAR(Rt(*copy).anchoredPosition.y, 0, 0.05f);
    EXPECT_EQ(&copy->transform(), Gc().canvas->transform().children().back())
        << "drawn over the canvas's other children";
    // The reused text must keep the same timing: 49 frames are 0.817 s, and 5 + 3 makes 8.
    w.Step(49);
    EXPECT_EQ(Gc().currLevelCoins, 8);
    EXPECT_FALSE(copy->activeSelf());
}

}  // namespace
