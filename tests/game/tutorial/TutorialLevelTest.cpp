// The shipped tutorial levels played by a first-time player who taps only where the tutorial
// points, and only once its prompt is on screen: the hand lies on its target, every target
// takes one tap, and the level is cleared, however quickly or slowly the player reacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "core/TestWorld.h"
#include "game/GameController.h"
#include "platform/InputScript.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "render/Camera.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"

using namespace eng;

namespace {

struct Attempt {
    bool completed = false;
    bool tutorialFinished = false;
    int taps = 0;
    size_t points = 0;
    std::vector<float> handOffsets;  ///< pixels between the hand and its target, at each tap
    std::string log;
};

/// Plays level `index` (from 0), tapping where the hand is `reaction` seconds after it appears.
Attempt Play(int index, float reaction) {
    app::RegisterAllTypes();
    TestWorld w;
    app::Options options;
    options.headless = true;
    app::InstallServices(w.engine(), options);
    prefs::SetInt("level", index);
    prefs::SetInt("failedLevel", -1);
    w.Load("Main");
    Attempt run;
    TutorialManager* manager = TutorialManager::instance();
    if (!manager || !manager->GetActiveTutorial()) return run;
    Tutorial& tutorial = *manager->GetActiveTutorial();
    run.points = tutorial.points.size();
    float shownFor = 0.0f;
    bool tapped = false;  // this showing of the prompt has had its tap
    for (int frame = 0; frame < 60 * 20; ++frame) {
        const bool shown = tutorial.showing() && tutorial.touchGesture->gameObject().activeSelf();
        shownFor = shown ? shownFor + w.frameDelta() : 0.0f;
        if (!shown) tapped = false;
        if (shown && !tapped && shownFor >= reaction) {
            // Under the canvas a world position is in screen pixels: where the hand is drawn.
            const Vec3 hand = tutorial.touchGesture->position();
            const Vec3 target = Camera::main()->WorldToScreenPoint(tutorial.currentTarget()->position());
            run.handOffsets.push_back(glm::length(Vec2(hand) - Vec2(target)));
            run.log += fmt::format(" tap {} at frame {};", tutorial.currentIndex, frame);
            input::InputScript tap;
            tap.Tap(0, {hand.x, hand.y}, 1);
            input::PointerInput::Get().Play(tap, true);
            tapped = true;
            ++run.taps;
        }
        w.Step();
        const GAME_STATE s = GameController::instance()->gameState;
        if (s == GAME_STATE::LEVEL_BONUS) run.completed = true;
        if (s == GAME_STATE::LEVEL_COMPLETE_PANEL || s == GAME_STATE::LEVEL_FAILED_PANEL) break;
    }
    run.tutorialFinished = tutorial.finished();
    return run;
}

}  // namespace

TEST(TutorialLevels, APlayerWhoTapsOnlyWhereTheHandPointsClearsLevelsOneAndTwo) {
    for (int level : {0, 1}) {
        // From a tap the moment the hand appears to a long look first.
        for (float reaction : {0.0f, 0.3f, 0.6f, 1.5f}) {
            SCOPED_TRACE(fmt::format("level {} reaction {} s", level + 1, reaction));
            Attempt run = Play(level, reaction);
            ASSERT_GT(run.points, 0u) << "no tutorial with targets";
            EXPECT_TRUE(run.completed) << run.log;
            EXPECT_TRUE(run.tutorialFinished) << run.log;
            EXPECT_EQ(run.taps, static_cast<int>(run.points)) << run.log;
            for (float offset : run.handOffsets) EXPECT_LT(offset, 20.0f) << run.log;
        }
    }
}

TEST(TutorialLevels, NoTutorialFromLevelThreeOn) {
    app::RegisterAllTypes();
    TestWorld w;
    app::Options options;
    options.headless = true;
    app::InstallServices(w.engine(), options);
    prefs::SetInt("level", 2);
    w.Load("Main");
    w.Step(90);
    ASSERT_NE(TutorialManager::instance(), nullptr);
    EXPECT_EQ(TutorialManager::instance()->GetActiveTutorial(), nullptr);
    EXPECT_FALSE(Engine::Current().activeScene().Find("Canvas/TutorialGesture")->activeSelf());
    EXPECT_FALSE(Engine::Current().activeScene().Find("TutorialCircle")->activeSelf());
}

// "TAP TO PLAY" invites a tap anywhere: a first tap beside the hand still hops the player on.
// The hand and the ring then leave with the hop and come back over the piece after the one the
// player lands on, not over the one it already hangs on; and they follow a hop that falls back.
TEST(TutorialLevels, AfterATapBesideTheTargetTheHandIsOnThePieceThePlayerReachesNext) {
    app::RegisterAllTypes();
    TestWorld w;
    app::Options options;
    options.headless = true;
    app::InstallServices(w.engine(), options);
    prefs::SetInt("level", 0);
    prefs::SetInt("failedLevel", -1);
    w.Load("Main");
    Tutorial& tutorial = *TutorialManager::instance()->GetActiveTutorial();
    GameObject& circle = *Engine::Current().activeScene().Find("TutorialCircle");
    auto player = [] { return FindObjectOfType<PlayerController>(); };
    auto settled = [&] { return player()->activeMagnet && !player()->aligning; };
    // The first prompt shows once the player hangs on the start piece; the level's first tap
    // comes then, far from the hand, at the bottom left of the screen.
    for (int i = 0; i < 300 && !tutorial.showing(); ++i) w.Step();
    ASSERT_TRUE(tutorial.showing());
    ASSERT_EQ(tutorial.currentTarget()->gameObject().name(), "Blue2");
    input::InputScript tap;
    tap.Tap(0, {60, 200}, 1);
    input::PointerInput::Get().Play(tap, true);
    w.Step(3);
    ASSERT_TRUE(player()->timerActive) << "the tap launched the player";
    EXPECT_FALSE(tutorial.showing()) << "the prompt leaves with the hop";
    for (int i = 0; i < 300 && !settled(); ++i) w.Step();
    ASSERT_TRUE(settled());
    ASSERT_EQ(player()->currStickable->gameObject().name(), "Blue2");
    w.Step(40);  // the prompt fades in
    ASSERT_TRUE(tutorial.showing());
    EXPECT_EQ(tutorial.currentTarget()->gameObject().name(), "Red3");
    const Vec3 target = tutorial.currentTarget()->position();
    const Vec3 hand = tutorial.touchGesture->position();
    const Vec3 seen = Camera::main()->WorldToScreenPoint(target);
    EXPECT_LT(glm::length(Vec2(hand) - Vec2(seen)), 20.0f) << "the hand is over Red3";
    EXPECT_TRUE(circle.activeSelf());
    EXPECT_LT(glm::distance(circle.transform().position(), target), 1e-3f) << "the ring is on Red3";
    EXPECT_TRUE(tutorial.touchGesture->gameObject().activeSelf());
}
