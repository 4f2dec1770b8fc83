// The tap tutorial: where the prompt and the marker go, which taps count, the step to the next
// target and its wait, the double tap during that wait, the end; and the manager's choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"
#include "core/TestWorld.h"
#include "input/InputController.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "platform/InputScript.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "player/PlayerController.h"
#include "player/StaticStickable.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "support/SourcePath.h"
#include "support/TestMain.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialPoints.h"
#include "tutorial/TutorialTypes.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

using namespace eng;

namespace {

GameObject& Ui(const std::string& name, Transform* parent) {
    return Engine::Current().CreateObject(name, parent, &ComponentTypeOf<ui::RectTransform>());
}

/// Counts every tap the hub hands out.
struct TapLog : Component {
    int taps = 0;
    void Down(Vec2) { ++taps; }
};

/// The small "Main" of the game tests (hub, game controller, main camera), a 1080x1920 canvas
/// with the prompt, the marker, and a tutorial over unit boxes, seen from z = -10.
struct TutorialWorld : testing::Test {
    TestWorld w;
    Camera* camera = nullptr;
    ui::Canvas* canvas = nullptr;
    GameObject* gesture = nullptr;
    GameObject* circle = nullptr;
    Tutorial* tutorial = nullptr;
    std::vector<GameObject*> targets;

    void SetUp() override {
        render::SetScreenSize(1080, 1920);
        testmain::MakeLevels(1);
        testmain::RegisterMain();
        w.Load("Main");
        camera = Camera::main();
        camera->transform().SetPosition({0, 0, -10});
        GameObject& canvasObject = Ui("HUD", nullptr);
        canvas = canvasObject.AddComponent<ui::Canvas>();
        canvas->FitScreen(1080, 1920);
        gesture = &Ui("Gesture", &canvasObject.transform());
        gesture->AddComponent<ui::CanvasGroup>()->alpha = 0.0f;
        gesture->SetActive(false);
        circle = &w.Create("Circle");
        circle->SetActive(false);
    }

    GameObject& Box(const std::string& name, Vec3 position) {
        GameObject& box = w.Create(name);
        box.transform().SetPosition(position);
        box.AddComponent<BoxCollider>();
        return box;
    }
    /// A tutorial over boxes at these points; started, and stepped past its first show.
    Tutorial& Start(std::vector<Vec3> at, bool circleOnTarget = false) {
        for (size_t i = 0; i < at.size(); ++i) targets.push_back(&Box("Target" + std::to_string(i), at[i]));
        tutorial = w.Create("Tutorials").AddComponent<Tutorial>();
        for (GameObject* t : targets) tutorial->points.push_back(&t->transform());
        tutorial->touchGesture = &gesture->transform();
        tutorial->touchCircle = &circle->transform();
        tutorial->canvasRectTransform = &static_cast<ui::RectTransform&>(canvas->transform());
        tutorial->circleOnTarget = circleOnTarget;
        w.Step(3);
        return *tutorial;
    }
    void TapScreen(Vec2 pixel) {
        input::InputScript s;
        s.Tap(0, pixel, 1);
        input::PointerInput::Get().Play(s, true);
        w.Step(2);
    }
    void TapAt(Vec3 world) { TapScreen(Vec2(camera->WorldToScreenPoint(world))); }
    void TapTarget(int i) { TapAt(targets[static_cast<size_t>(i)]->transform().position()); }
    float Alpha() { return gesture->GetComponent<ui::CanvasGroup>()->alpha; }
    /// The gesture's canvas position for a world point (canvas units from the centre).
    Vec2 CanvasPoint(Vec3 world) {
        Vec3 v = camera->WorldToViewportPoint(world);
        return {v.x * 1080 - 540, v.y * 1920 - 960};
    }
    void ExpectShowing(int index) {
        SCOPED_TRACE("showing target " + std::to_string(index));
        EXPECT_EQ(tutorial->currentIndex, index);
        EXPECT_TRUE(tutorial->showing());
        EXPECT_TRUE(gesture->activeSelf());
        EXPECT_TRUE(circle->activeSelf());
        Vec2 expected = CanvasPoint(targets[static_cast<size_t>(index)]->transform().position());
        EXPECT_NEAR(gesture->transform().localPosition().x, expected.x, 0.05f);
        EXPECT_NEAR(gesture->transform().localPosition().y, expected.y, 0.05f);
        EXPECT_FLOAT_EQ(gesture->transform().localPosition().z, 1.0f);
    }
    void ExpectHidden() {
        EXPECT_FALSE(tutorial->showing());
        EXPECT_FALSE(gesture->activeSelf());
        EXPECT_FALSE(circle->activeSelf());
    }
};

}  // namespace

TEST_F(TutorialWorld, ACentredTargetPutsTheGestureAtTheCanvasCentreAndFadesItIn) {
    Start({{0, 0, 0}, {2, 2, 0}});
    ExpectShowing(0);
    EXPECT_NEAR(gesture->transform().localPosition().x, 0.0f, 0.05f);
    EXPECT_NEAR(gesture->transform().localPosition().y, 0.0f, 0.05f);
    EXPECT_LT(Alpha(), 1.0f);
    w.Advance(0.5f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(TutorialWorld, PlaceTapGestureMeasuresFromTheCanvasCentreAtDepthOne) {
    Tutorial& t = Start({{0, 0, 0}});
    const struct {
        Vec2 viewport, canvas;
    } cases[] = {{{0.5f, 0.5f}, {0, 0}}, {{0, 0}, {-540, -960}}, {{1, 1}, {540, 960}}, {{0.25f, 0.75f}, {-270, 480}}};
    for (const auto& c : cases) {
        t.PlaceTapGesture(camera->ViewportToWorldPoint({c.viewport.x, c.viewport.y, 7.0f}));
        EXPECT_NEAR(gesture->transform().localPosition().x, c.canvas.x, 0.05f) << c.viewport.x;
        EXPECT_NEAR(gesture->transform().localPosition().y, c.canvas.y, 0.05f) << c.viewport.y;
        EXPECT_FLOAT_EQ(gesture->transform().localPosition().z, 1.0f);
    }
}

struct CircleHeight : TutorialWorld, testing::WithParamInterface<bool> {};

TEST_P(CircleHeight, TheCircleSitsAtTheFixedHeightWhateverTheTargetsHeight) {
    const bool onTarget = GetParam();
    Start({{-2, -3, 1}, {1, 0, 0}, {2, 4, -1}}, onTarget);
    for (int i = 0; i < 3; ++i) {
        const Vec3 target = targets[static_cast<size_t>(i)]->transform().position();
        const Vec3 expected = onTarget ? target : Vec3(target.x, Tutorial::kCircleHeight, target.z);
        EXPECT_NEAR(glm::length(circle->transform().position() - expected), 0.0f, 1e-5f) << i;
        TapTarget(i);
        w.Advance(1.0f);
    }
    EXPECT_TRUE(tutorial->finished());
}

INSTANTIATE_TEST_SUITE_P(Tutorial, CircleHeight, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "OnTheTarget" : "AtTheFixedHeight";
                         });

TEST_F(TutorialWorld, TapsThatMissTheCurrentTargetChangeNothing) {
    Start({{0, 0, 0}, {3, 0, 0}});
    TapAt({-3, 3, 0});  // empty space
    TapTarget(1);       // a target, but not the current one
    TapAt({0.9f, 0, -0.5f});  // 0.4 beside the box: beyond the sphere's radius
    w.Advance(1.5f);
    ExpectShowing(0);
}

TEST_F(TutorialWorld, ATapWithinTheSphereRadiusBesideTheTargetCounts) {
    Start({{0, 0, 0}, {3, 0, 0}});
    TapAt({0.75f, 0, -0.5f});  // 0.25 beside the box's front face
    ExpectHidden();
    EXPECT_EQ(tutorial->currentIndex, 0);
}

TEST_F(TutorialWorld, TriggerVolumesInFrontAndTheBodyOfACompoundDoNotHideTheTarget) {
    GameObject& veil = w.Create("Veil");  // like the coin plane in front of the camera
    veil.transform().SetPosition({0, 0, -5});
    auto* box = veil.AddComponent<BoxCollider>();
    box->size = {40, 40, 0.1f};
    box->isTrigger = true;
    // A target whose collider sits on a child of its rigid body: the body's object is the target.
    GameObject& body = w.Create("Body");
    body.transform().SetPosition({2, 0, 0});
    body.AddComponent<Rigidbody>()->isKinematic = true;
    GameObject& part = w.Create("Part", &body.transform());
    part.AddComponent<BoxCollider>();
    Start({{0, 0, 0}});
    tutorial->points.push_back(&body.transform());
    TapTarget(0);
    w.Advance(1.0f);
    EXPECT_EQ(tutorial->currentIndex, 1);
    TapAt(part.transform().position());
    EXPECT_TRUE(tutorial->finished());
}

TEST_F(TutorialWorld, ACorrectTapHidesBothAndTheNextTargetShowsOneSecondLater) {
    Start({{0, 0, 0}, {2, 3, 0}});
    TapTarget(0);
    ExpectHidden();
    w.Advance(0.9f);
    ExpectHidden();
    EXPECT_EQ(tutorial->currentIndex, 0);
    w.Advance(0.1f);
    ExpectShowing(1);
    EXPECT_LT(Alpha(), 0.5f);  // faded out while hidden, so it fades in from transparent
    w.Advance(0.5f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(TutorialWorld, ASecondTapDuringTheWaitNeitherSkipsATargetNorRunsPastTheLast) {
    Start({{0, 0, 0}, {2, 3, 0}});
    TapTarget(0);
    w.Advance(0.5f);
    TapTarget(0);  // the index has not moved on yet
    w.Advance(2.0f);
    ExpectShowing(1);
    EXPECT_FALSE(tutorial->finished());
    TapTarget(1);
    w.Advance(0.3f);
    TapTarget(1);
    w.Advance(2.0f);
    EXPECT_EQ(tutorial->currentIndex, 1);
    EXPECT_TRUE(tutorial->finished());
    EXPECT_EQ(w.LogCount("Error"), 0);
}

TEST_F(TutorialWorld, AfterTheLastTargetNothingShowsAgain) {
    Start({{0, 0, 0}, {2, 3, 0}, {-2, -3, 0}});
    for (int i = 0; i < 3; ++i) {
        ExpectShowing(i);
        TapTarget(i);
        w.Advance(1.0f);
    }
    EXPECT_TRUE(tutorial->finished());
    ExpectHidden();
    TapTarget(2);
    w.Advance(3.0f);
    ExpectHidden();
    EXPECT_EQ(tutorial->currentIndex, 2);
}

TEST_F(TutorialWorld, TapsAreWatchedNeverConsumed) {
    Start({{0, 0, 0}, {2, 3, 0}});
    auto* log = w.Create("Later listener").AddComponent<TapLog>();
    InputController::instance()->pointerDown.Add(log, &TapLog::Down);
    TapTarget(0);
    TapAt({-3, 3, 0});
    EXPECT_EQ(log->taps, 2);
    EXPECT_EQ(testmain::Controller().gameState, GAME_STATE::LEVEL_PLAYING);  // the start tap went on
}

TEST_F(TutorialWorld, CheckTargetIsTheCurrentTargetsPositionWithinTheVectorTolerance) {
    Tutorial& t = Start({{1, 2, 3}, {0, 0, 0}});
    EXPECT_TRUE(t.CheckTarget({1, 2, 3}));
    EXPECT_TRUE(t.CheckTarget({1, 2, 3 + 5e-6f}));  // squared distance 2.5e-11
    EXPECT_FALSE(t.CheckTarget({1, 2, 3 + 1e-4f}));
    EXPECT_FALSE(t.CheckTarget({0, 0, 0}));  // the next target is not the current one
}

TEST_F(TutorialWorld, AWithoutPointsTutorialShowsNothing) {
    Start({});
    w.Advance(1.0f);
    ExpectHidden();
    EXPECT_EQ(w.LogCount("Error"), 0);
}

// Watching the player: the prompt waits until the player hangs on a piece, aligned, and follows
// where the hop actually went.
struct WatchingThePlayer : TutorialWorld {
    PlayerController* player = nullptr;
    void Begin() {
        Start({{0, 0, 0}, {2, 3, 0}, {-2, 3, 0}});
        tutorial->waitForPlayer = true;
        for (GameObject* t : targets) t->AddComponent<StaticStickable>();
        // A player whose physics steps find nothing to do: a kinematic body at rest, far away.
        GameObject& body = w.Create("Player");
        body.transform().SetPosition({0, -50, 0});
        player = body.AddComponent<PlayerController>();
        player->gameController = &testmain::Controller();
        player->rb = body.AddComponent<Rigidbody>();
        player->rb->isKinematic = true;
        player->magnetRight = &w.Create("Right", &body.transform()).transform();
        player->magnetLeft = &w.Create("Left", &body.transform()).transform();
        w.Step();
    }
    void Land(GameObject* piece, bool aligning) {
        player->activeMagnet = &player->transform();  // no magnet: the alignment moves nothing
        player->currStickable = piece ? piece->GetComponent<Stickable>() : nullptr;
        player->aligning = aligning;
    }
    /// The tap on a target launches the player: it is in the air until it lands.
    void Hop(int target) {
        player->activeMagnet.reset();
        TapTarget(target);
    }
};

TEST_F(WatchingThePlayer, TheNextPromptWaitsForTheLandingAndItsAlignment) {
    Begin();
    Hop(0);
    w.Advance(1.5f);
    ExpectHidden();
    Land(targets[0], true);
    w.Advance(0.5f);
    ExpectHidden();
    Land(targets[0], false);
    w.Step();
    ExpectShowing(1);
}

TEST_F(WatchingThePlayer, AHopThatFellShortShowsTheSameTargetAgainAndOneThatWentFurtherSkipsAhead) {
    Begin();
    GameObject& start = Box("Start", {0, -3, 0});
    start.AddComponent<StaticStickable>();
    Hop(0);
    Land(&start, false);  // fell back onto a piece before the target
    w.Advance(1.1f);
    ExpectShowing(0);
    Hop(0);
    Land(targets[1], false);  // carried on past the target
    w.Advance(1.1f);
    ExpectShowing(2);
    Hop(2);
    Land(targets[2], false);
    w.Advance(1.1f);
    EXPECT_TRUE(tutorial->finished());
    ExpectHidden();
}

TEST_F(WatchingThePlayer, AnEndedLevelWaitsForNoOne) {
    Begin();
    Hop(0);
    testmain::Controller().OnLevelFailed();
    w.Advance(1.1f);
    EXPECT_EQ(tutorial->currentIndex, 1);
}

// The last target is often the finish, reached by a hop rather than a tap: when the level ends,
// won or lost, the prompt goes with it.
struct EndedLevel : TutorialWorld, testing::WithParamInterface<bool> {};

TEST_P(EndedLevel, TakesThePromptOffTheScreen) {
    Start({{0, 0, 0}, {2, 3, 0}});
    testmain::Tap(w);  // the level starts
    ExpectShowing(0);
    GetParam() ? testmain::Controller().OnLevelEnd() : testmain::Controller().OnLevelFailed();
    w.Advance(1.0f);
    ExpectHidden();
    EXPECT_TRUE(tutorial->finished());
}

INSTANTIATE_TEST_SUITE_P(Tutorial, EndedLevel, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "Finished" : "Failed";
                         });

// The manager: which tutorial runs for the level being played.
struct ManagerScene {
    TestWorld w;
    std::vector<Tutorial*> tutorials;
    TutorialManager* manager = nullptr;

    /// Loads "Main" at level counter `level` with a manager carrying `count` tutorials.
    ManagerScene(int level, int count, bool levelListsTargets = false) {
        // Copies of a level repoint the reflected fields of their components at their own objects.
        content::Install(w.engine(), mh::SourcePath("assets"));
        RegisterTutorialTypes();
        testmain::Levels& levels = testmain::MakeLevels(3);
        if (levelListsTargets) {
            Engine& e = w.engine();
            e.SetBuildScene(&e.templateScene());
            GameObject& root = *levels.data[static_cast<size_t>(level)]->levelPrefab;
            GameObject& piece = e.CreateObject("Piece", &root.transform(), nullptr);
            root.AddComponent<TutorialPoints>()->points.push_back(&piece.transform());
            e.SetBuildScene(nullptr);
        }
        testmain::RegisterMain();
        prefs::SetInt("level", level);
        w.Load("Main");
        GameObject& object = w.Create("Tutorials");
        manager = object.AddComponent<TutorialManager>();
        for (int i = 0; i < count; ++i) {
            Tutorial* t = object.AddComponent<Tutorial>();
            t->SetEnabled(false);
            tutorials.push_back(t);
        }
        w.Step();
    }
};

TEST(TutorialManager, TheFirstLevelRunsTheFirstTutorialTheSecondTheSecondAndLaterOnesNone) {
    const struct {
        int level, count, chosen;
    } cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, -1}, {5, 2, -1}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("level index {} with {} tutorials", c.level, c.count));
        ManagerScene m(c.level, c.count);
        EXPECT_EQ(m.manager->GetActiveTutorial(),
                  c.chosen < 0 ? nullptr : m.tutorials[static_cast<size_t>(c.chosen)]);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(m.tutorials[static_cast<size_t>(i)]->enabled(), i == c.chosen) << i;
        EXPECT_EQ(m.manager->gameController.get(), &testmain::Controller());
        EXPECT_EQ(TutorialManager::instance(), m.manager);
    }
}

TEST(TutorialManager, AMissingSecondTutorialIsReportedAndRunsNothing) {
    ManagerScene m(1, 1);
    EXPECT_EQ(m.manager->GetActiveTutorial(), nullptr);
    EXPECT_FALSE(m.tutorials[0]->enabled());
    EXPECT_EQ(m.w.LogCount("has no tutorial for level 2"), 1);
}

TEST(TutorialManager, TheLevelsOwnTargetsGoToTheChosenTutorial) {
    ManagerScene m(1, 2, true);
    Tutorial* t = m.manager->GetActiveTutorial();
    ASSERT_EQ(t, m.tutorials[1]);
    ASSERT_EQ(t->points.size(), 1u);
    // The copy in the built level, not the template's piece.
    EXPECT_EQ(t->points[0].get(), testmain::Controller().currLevelGO->transform().Find("Piece"));
}
