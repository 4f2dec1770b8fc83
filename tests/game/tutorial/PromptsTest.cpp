// The prompts: the touch gesture that leaves at the first tap, the tap-to-play prompt and its
// "fade_out" animation, and the camera-facing pulsing text with its bonus lock, shown in front
// of a bonus staircase as a level carries it.
#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "collectibles/BonusSection.h"
#include "collectibles/BonusStep.h"
#include "content/Asset.h"
#include "content/AssetDatabase.h"
#include "content/Content.h"
#include "content/Json.h"
#include "content/ObjectReader.h"
#include "content/ReadContext.h"
#include "core/TestWorld.h"
#include "input/InputController.h"
#include "motion/Animator.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "support/SourcePath.h"
#include "support/TestMain.h"
#include "tutorial/GameStateEvent.h"
#include "tutorial/TapToPlayButton.h"
#include "tutorial/TextController.h"
#include "tutorial/TouchGesture.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/Text3D.h"

using namespace eng;

namespace {

// Runs the prompts inside a small game scene and checks what a player would see after taps,
// elapsed time and changes of game state. PromptWorld loads the scene and offers two ways to get a
// prefab copy, from a shipped file or from text; TouchPrompt and PulseText build on it with the
// objects their tests share. Tests act through simulated taps or direct calls on the components
// and the game controller, then step frames, because much of the response comes only with the next
// update.
GameObject& Ui(const std::string& name, Transform* parent) {
    // UI objects need a RectTransform in place of the plain transform; a null parent leaves the
    // object at the top of the scene.
    return Engine::Current().CreateObject(name, parent, &ComponentTypeOf<ui::RectTransform>());
}

/// The game tests' small "Main" (hub, game controller, main camera) with the shipped content
/// installed, so shipped prefabs, animations and their events work.
struct PromptWorld : testing::Test {
    TestWorld w;
    content::AssetDatabase* db = nullptr;
    void SetUp() override {
        db = &content::Install(w.engine(), mh::SourcePath("assets"));
        app::RegisterAllTypes();
        // The order matters: RegisterMain uses the levels made last, and Load needs the scene
        // registered under its name.
        testmain::MakeLevels(1);
        testmain::RegisterMain();
        w.Load("Main");
    }
    /// A copy of a shipped prefab in the scene.
    GameObject& Shipped(const std::string& path) {
        const auto* prefab = db->Load<content::PrefabAsset>(path);
        EXPECT_NE(prefab, nullptr) << path;
        return Instantiate(*prefab->root);
    }
    /// A copy of an object written as a prefab file would hold it.
    GameObject& FromText(const std::string& text) {
        content::Json doc = content::ParseJson(text, "test.prefab.json");
        content::ReadContext c("test.prefab.json", db);
        Engine& e = w.engine();
        // The text is read into the template scene and only its copy joins the running scene, as
        // with a shipped prefab.
        return Instantiate(content::ObjectReader(e, c, &e.templateScene()).ReadPrefab(doc));
    }
};

}  // namespace

// --- TouchGesture ---

struct TouchPrompt : PromptWorld {
    GameObject* prompt = nullptr;
    GameObject* gestureObject = nullptr;
    GameObject* tip = nullptr;
    ui::Image* dot = nullptr;
    ui::Text* line = nullptr;
    TouchGesture* gesture = nullptr;
    void SetUp() override {
        PromptWorld::SetUp();
        prompt = &Ui("Prompt", nullptr);
        prompt->AddComponent<ui::CanvasGroup>();
        gestureObject = &Ui("TouchGesture", &prompt->transform());
        gesture = gestureObject->AddComponent<TouchGesture>();
        tip = &Ui("Tip", &gestureObject->transform());
        dot = Ui("Dot", &gestureObject->transform()).AddComponent<ui::Image>();
        // The line is a child of the prompt, not of the gesture object. Switching the gesture off
        // therefore leaves the line showing, to fade with the prompt's CanvasGroup.
        line = Ui("Text", &prompt->transform()).AddComponent<ui::Text>();
        gesture->touchDot = dot;
        gesture->text = line;
        // Runs the first frame only after the children and references are in place. The tip is not
        // assigned here: the gesture has to find it by itself.
        w.Step();
    }
    float Alpha() { return prompt->GetComponent<ui::CanvasGroup>()->alpha; }
};

TEST_F(TouchPrompt, TheDotRidesOnTheTip) {
    EXPECT_EQ(gesture->tip.get(), &tip->transform());
    for (Vec3 at : {Vec3(40, -30, 0), Vec3(-12, 55, 0)}) {
        tip->transform().SetLocalPosition(at);
        w.Step();
        // World positions are compared, after a frame in which the dot can follow the moved tip.
        EXPECT_NEAR(glm::length(dot->transform().position() - tip->transform().position()), 0.0f, 1e-4f);
    }
}

TEST_F(TouchPrompt, TheFirstTapAnywhereRemovesItAtOnceAndTheLineIsClearHalfASecondLater) {
    testmain::Tap(w);  // three frames: press, release, one more
    EXPECT_FALSE(gestureObject->activeSelf());
    EXPECT_TRUE(line->gameObject().activeInHierarchy());
    EXPECT_GT(Alpha(), 0.0f);
    // The tap has already used three frames of the half second. At 1/60 s a frame that is 0.05 s,
    // so this advances 0.4 s and stops 0.05 s short of the end, where the line must still show.
    w.Advance(0.5f - 3 * w.frameDelta() - 0.05f);
    EXPECT_GT(Alpha(), 0.0f);
    w.Advance(0.05f);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    testmain::Tap(w);  // later taps only fade what is already clear
    w.Advance(1.0f);
    EXPECT_FALSE(gestureObject->activeSelf());
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(TouchPrompt, HoldAndReleaseSetTheInstructionLine) {
    gesture->OnHoldToShootTouchStarted();
    EXPECT_EQ(line->text, "HOLD TO GROW");
    gesture->OnHoldToShootTouchRemoved();
    EXPECT_EQ(line->text, "RELEASE TO FALL");
}

// --- TapToPlayButton ---

TEST_F(PromptWorld, TheTapToPlayPromptFadesOutAtTheFirstTapAndSwitchesOffAtTheAnimationsEnd) {
    GameObject& prompt = FromText(R"({"root": {"name": "TapToPlay",
        "transform": {"type": "RectTransform"},
        "components": [{"type": "CanvasGroup"},
                       {"type": "Animator", "controller": "animations/tap_to_play.controller.json"},
                       {"type": "TapToPlayButton"}]}})");
    auto* animator = prompt.GetComponent<Animator>();
    auto* group = prompt.GetComponent<ui::CanvasGroup>();
    // Counted after the copy is made but before its first frame. The one extra listener expected
    // below is thus added once the frames run, and only once in two seconds.
    const size_t listeners = testmain::Controller().onStart.size();
    w.Advance(2.0f);
    EXPECT_EQ(testmain::Controller().onStart.size(), listeners + 1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(prompt.activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    testmain::Tap(w);
    EXPECT_EQ(testmain::Controller().gameState, GAME_STATE::LEVEL_PLAYING);
    EXPECT_EQ(animator->CurrentStateName(), "FadeOut");
    // The fade is already under way within the frames that the tap itself takes.
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_TRUE(prompt.activeSelf());
    w.Advance(0.4f);
    EXPECT_FALSE(prompt.activeSelf());  // the clip's closing event called OnFadeEnd
    EXPECT_EQ(w.LogCount("OnFadeEnd"), 0);
}

// --- TextController ---

struct PulseText : PromptWorld {
    GameObject* text = nullptr;
    GameObject* glow = nullptr;
    TextController* controller = nullptr;
    Animator* animator = nullptr;
    void SetUp() override {
        PromptWorld::SetUp();
        text = &Shipped("prefabs/tutorial/pulse_text.prefab.json");
        // Relies on the glow being the first child in the shipped prefab.
        glow = &text->transform().GetChild(0)->gameObject();
        controller = text->GetComponent<TextController>();
        animator = text->GetComponent<Animator>();
    }
    // The glow object and the animator's flag must change together; one without the other is a
    // failure.
    void ExpectPulse(bool on) {
        EXPECT_EQ(glow->activeSelf(), on);
        EXPECT_EQ(animator->GetBool("pulse"), on);
    }
};

TEST_F(PulseText, FindsItsAnimatorAndTextAndFacesTheCameraSquarelyFromAnySide) {
    // No frame has run since the copy was made, so both references must already be set.
    EXPECT_EQ(controller->animator.get(), animator);
    EXPECT_EQ(controller->text.get(), text->GetComponent<ui::Text3D>());
    text->transform().SetPosition({1, 2, 3});
    // The text stands at (1, 2, 3), so these eyes are in front, behind, to the side, above and
    // below. None is exactly overhead or underneath, where a level right axis would not fix the
    // rotation.
    for (Vec3 eye : {Vec3(1, 2, -10), Vec3(1, 2, 15), Vec3(-9, 2, 3), Vec3(6, 9, -4), Vec3(1.5f, -6, 8)}) {
        SCOPED_TRACE(fmt::format("camera at {} {} {}", eye.x, eye.y, eye.z));
        Camera::main()->transform().SetPosition(eye);
        w.Step();
        const Transform& t = text->transform();
        // Forward points away from the camera: for the eye at (1, 2, -10) the offset is (0, 0, 13)
        // and forward is (0, 0, 1).
        EXPECT_NEAR(glm::dot(t.forward(), glm::normalize(t.position() - eye)), 1.0f, 1e-5f);
        EXPECT_NEAR(t.right().y, 0.0f, 1e-5f);  // no roll: world up stays up
        // A level right axis alone would also pass with the text upside down.
        EXPECT_GT(t.up().y, 0.0f);
    }
}

TEST_F(PulseText, StraightAheadOfACameraWithoutRollItTakesTheCamerasRotation) {
    Transform& cam = Camera::main()->transform();
    cam.SetPosition({2, 1, -8});
    cam.SetEulerAngles({15, 40, 0});
    // On the camera's own axis, the direction from the eye to the text is the camera's forward, so
    // without roll the two rotations must agree.
    text->transform().SetPosition(cam.position() + 6.0f * cam.forward());
    w.Step();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(text->transform().rotation(), cam.rotation())), 1.0f, 1e-5f);
}

TEST_F(PulseText, PulsesOnDemandUntilTheBonusModeLocksItOff) {
    // Lit by hand, so that StopPulse has something to switch off.
    glow->SetActive(true);
    controller->StopPulse();  // before any StartPulse
    ExpectPulse(false);
    controller->StartPulse();
    ExpectPulse(true);
    // The flag is set at once, but the animator changes state only when a frame updates it.
    w.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Pulse");
    controller->StopPulse();
    ExpectPulse(false);
    controller->StartPulse();
    controller->SwitchToBonusMode();
    ExpectPulse(false);
    EXPECT_TRUE(controller->bonusMode);
    controller->StartPulse();
    ExpectPulse(false);
    // Lit by hand again: a StopPulse that still worked would put it out.
    glow->SetActive(true);
    controller->StopPulse();  // locked: it changes nothing either
    EXPECT_TRUE(glow->activeSelf());
    w.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// The shipped pulsing text in front of a bonus staircase: it pulses from the level's start and
// through play, and the bonus phase that the finish opens locks it off for good.
TEST_F(PulseText, InFrontOfABonusStaircaseItStopsForGoodWhenTheBonusPhaseBegins) {
    Engine& e = w.engine();
    // The step is built in the template scene, so that it serves as a prefab for the section and
    // does not appear in the level itself. The reset below must come before the finale is created,
    // which belongs to the running scene.
    e.SetBuildScene(&e.templateScene());
    GameObject& stepRoot = e.CreateObject("BonusStep", nullptr, nullptr);
    GameObject& stepBody = e.CreateObject("Step", &stepRoot.transform(), nullptr);
    stepBody.AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    auto* step = stepRoot.AddComponent<BonusStep>();
    step->textFront = e.CreateObject("Front", &stepRoot.transform(), nullptr).AddComponent<ui::Text3D>();
    step->textTop = e.CreateObject("Top", &stepRoot.transform(), nullptr).AddComponent<ui::Text3D>();
    e.SetBuildScene(nullptr);
    GameObject& finale = w.Create("BonusFinale");
    finale.transform().SetPosition({0, 10, 0});
    auto* section = finale.AddComponent<BonusSection>();
    section->stepPrefab = step;
    text->transform().SetPosition({0, 9, -2});  // in front of the first steps
    w.Step();
    // The section has built its ten steps by now; the third is fetched by index further down.
    ASSERT_EQ(finale.transform().childCount(), 10);
    ExpectPulse(true);  // from the level's start

    testmain::Tap(w);
    w.Advance(1.0f);
    ExpectPulse(true);  // through play
    testmain::Controller().OnLevelEnd();
    // Checked before any frame runs: the state changes inside OnLevelEnd, while the text gets the
    // next frame to react.
    EXPECT_EQ(testmain::Controller().gameState, GAME_STATE::LEVEL_BONUS);
    w.Step();
    ExpectPulse(false);
    EXPECT_TRUE(controller->bonusMode);
    controller->StartPulse();  // a later pulse is ignored
    const BonusStep& third = *finale.transform().GetChild(2)->gameObject().GetComponent<BonusStep>();
    // Collecting a step carries the game onward, and half a second of that must not bring the
    // pulse back.
    testmain::Controller().OnLevelBonusCollected(third);
    w.Advance(0.5f);
    ExpectPulse(false);
}

// --- GameStateEvent ---

TEST_F(PromptWorld, AGameStateEventIsRaisedOnceInTheFirstFrameOfItsState) {
    GameObject& object = w.Create("Watcher");
    auto* playing = object.AddComponent<GameStateEvent>();
    playing->state = GAME_STATE::LEVEL_PLAYING;
    int calls = 0;
    playing->onState.AddListener([&] { ++calls; });
    w.Advance(0.5f);
    EXPECT_EQ(calls, 0);
    testmain::Tap(w);
    // The tap spans three frames and the level is being played in more than one of them, so a
    // count of one shows that the event does not repeat each frame.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(playing->raised());
    w.Advance(1.0f);
    testmain::Tap(w);
    EXPECT_EQ(calls, 1);
}
