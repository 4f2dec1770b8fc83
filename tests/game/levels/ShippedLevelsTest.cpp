// The shipped levels as a player meets them: each replay played in this process with the real
// scenes, looking at what the player would see on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioSystem.h"
#include "audio/AudioClip.h"
#include "audio/RecordingAudioBackend.h"
#include "collectibles/Coin.h"
#include "platform/PointerInput.h"
#include "player/FallWatch.h"
#include "player/PlayerController.h"
#include "render/Camera.h"
#include "render/ImageDecode.h"
#include "render/Renderer.h"
#include "render/detail/TextureStore.h"
#include "physics/SphereCollider.h"
#include "player/MovingSaw.h"
#include "player/Obstacle.h"

#include "support/JointProbe.h"
#include "support/ShippedLevel.h"

using namespace eng;
using namespace testmain;

namespace {

Transform* RagdollRoot(GameController& gc) {
    return gc.currLevelGO ? gc.currLevelGO->transform().Find("Ragdoll") : nullptr;
}

class EveryLevel : public testing::TestWithParam<std::string> {};

std::string Name(const testing::TestParamInfo<std::string>& info) {
    return ReplayName(info.param);
}

}  // namespace

// No joint of the ragdoll visibly separates, from the first frame to well after the panel.
TEST_P(EveryLevel, TheRagdollHoldsTogetherThroughTheWholeRun) {
    ShippedLevel run(GetParam());
    Transform* root = RagdollRoot(*run.controller());
    ASSERT_NE(root, nullptr);
    JointProbe probe(*root);
    ASSERT_FALSE(probe.ends.empty());
    float worst = 0.0f;
    int worstFrame = -1;
    auto measure = [&](int frame) {
        if (!root->gameObject().activeInHierarchy()) return;
        float s = probe.WorstSeparation();
        if (s > worst) {
            worst = s;
            worstFrame = frame;
        }
    };
    run.Frames(1, measure);
    int panelAt = -1;
    for (int i = 0; i < 7200 && panelAt < 0; ++i) {
        run.Frames(1, measure);
        GameController* gc = run.controller();
        if (gc->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL) panelAt = i;
    }
    ASSERT_GE(panelAt, 0) << "the replay no longer completes its level";
    run.Frames(180, measure);  // the panel's coin spread and idle time
    EXPECT_LT(worst, 0.05f) << "largest joint gap at frame " << worstFrame;
    RecordProperty("worstJointGapMm", std::to_string(worst * 1000.0f));
}

// Headless play draws nothing, so it decodes no image: not the textures of materials, not the
// HUD's atlas, even where texts are fitted to their boxes.
TEST(HeadlessPlay, DecodesNoImage) {
    std::string level10;
    for (const std::string& r : ShippedReplays())
        if (ReplayName(r) == "level10") level10 = r;
    ASSERT_FALSE(level10.empty());
    const int64_t before = render::ImagesDecoded();
    ShippedLevel run(level10);
    ASSERT_GE(run.UntilPanel(7200), 0) << "the replay no longer completes its level";
    EXPECT_EQ(render::ImagesDecoded(), before);
    // Each texture's pixels are still there when asked for.
    int64_t textures = 0;
    const auto& store = render::Renderer::Get().textures();
    for (size_t i = 1; i < store.size(); ++i)
        if (store.at(i).alive && !store.at(i).encoded.empty()) {
            ++textures;
            EXPECT_EQ(store.Decoded(i).rgba.size(),
                      static_cast<size_t>(store.at(i).width) * store.at(i).height * 4);
        }
    EXPECT_EQ(render::ImagesDecoded(), before + textures);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, testing::ValuesIn(ShippedReplays()), Name);

// Coins are earned by hops: a level left alone after it opens gives nothing, tap or no tap.
TEST_P(EveryLevel, NoCoinIsCollectedBeforeTheFirstTap) {
    ShippedLevel run(GetParam(), /*withTaps=*/false);
    run.Frames(600);
    EXPECT_EQ(run.controller()->currLevelCoins, 0);
    EXPECT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_START);
}

// A coin never sits on a hazard or in the path of a moving one: reaching for it must not
// mean touching a saw.
TEST_P(EveryLevel, NoCoinOverlapsAHazardOrItsPath) {
    ShippedLevel run(GetParam(), /*withTaps=*/false);
    auto coins = FindObjectsOfType<Coin>();
    auto hazards = FindObjectsOfType<Obstacle>();
    ASSERT_FALSE(coins.empty());
    for (Obstacle* hazard : hazards) {
        Transform& t = hazard->transform();
        auto* shape = hazard->GetComponent<SphereCollider>();
        ASSERT_NE(shape, nullptr) << hazard->gameObject().name();
        const float reach = shape->radius * std::fabs(t.lossyScale().x);
        // A sliding saw sweeps a segment along its local Y; a fixed one stays put.
        Vec3 from = t.position(), to = from;
        if (auto* saw = hazard->GetComponent<MovingSaw>()) {
            const Vec3 slide(0, saw->distance, 0);
            to = t.parent() ? t.parent()->TransformPoint(t.localPosition() - slide) : from - slide;
        }
        for (Coin* coin : coins) {
            const Vec3 p = coin->transform().position();
            const Vec3 seg = to - from;
            const float len2 = glm::dot(seg, seg);
            const float k = len2 > 0 ? std::clamp(glm::dot(p - from, seg) / len2, 0.0f, 1.0f) : 0;
            const float gap = glm::distance(p, from + k * seg) - reach - 0.5f;  // coin radius
            EXPECT_GT(gap, 0.1f) << coin->gameObject().name() << " and "
                                 << hazard->gameObject().name();
        }
    }
}

// A missed hop into the depths: the camera lets the ragdoll go at the bottom of the course and
// the fall ends, seen and heard, on the catcher below it.
TEST(Falls, TheCameraStaysOverTheCourseAndTheCatcherEndsTheFallInSight) {
    std::string level6;
    for (const std::string& r : ShippedReplays())
        if (ReplayName(r) == "level06") level6 = r;
    ShippedLevel run(level6, /*withTaps=*/false);
    input::InputScript taps;  // launched into nothing: the second tap comes as the piece turns away
    taps.Tap(60, {540, 960}, 1);
    taps.Tap(276, {540, 960}, 1);
    input::PointerInput::Get().Play(taps, true);
    auto watches = FindObjectsOfType<FallWatch>();
    ASSERT_EQ(watches.size(), 1u);
    const float catcherTop = watches.front()->transform().position().y + 2.0f;
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    float lowestCamera = 1e9f;
    run.Frames(480, [&](int) { lowestCamera = std::min(lowestCamera, camera->transform().position().y); });

    EXPECT_TRUE(watches.front()->fallen);
    EXPECT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_FAILED_PANEL);
    // The camera never sinks so far that the catcher leaves the lower half of the view.
    EXPECT_GT(lowestCamera, catcherTop);
    const Vec3 seen = camera->WorldToViewportPoint(Vec3(camera->transform().position().x, catcherTop, 0));
    EXPECT_GT(seen.y, 0.05f);
    EXPECT_LT(seen.y, 0.5f);
    // The ragdoll went whole, with a splash on the catcher and the fall and the splat heard.
    auto players = FindObjectsOfType<PlayerController>();
    EXPECT_TRUE(players.empty()) << "the ragdoll is switched off";
    bool splash = false;
    for (Transform* root : Engine::Current().activeScene().roots())
        splash |= root->gameObject().name().starts_with("Splash") &&
                  std::fabs(root->position().y - catcherTop) < 0.5f;
    EXPECT_TRUE(splash);
    auto* record = audio::System().backendAs<RecordingAudioBackend>();
    ASSERT_NE(record, nullptr);
    int fall = 0, splat = 0;
    for (const auto& p : record->played()) {
        fall += p.clip->name().ends_with("/sounds/fall.json");
        splat += p.clip->name().ends_with("/sounds/splat.json");
    }
    EXPECT_EQ(fall, 1);
    EXPECT_EQ(splat, 1);
}
