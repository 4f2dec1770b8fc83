// What a tap reaches in the shipped game: a press on a control is the control's, and a restart
// tapped in a hurry restarts once, leaving the ragdoll hanging in the level it opens.
#include <gtest/gtest.h>

#include <set>

#include "platform/PointerInput.h"
#include "hud/LevelProgress.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "support/ShippedLevel.h"
#include "audio/AudioClip.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "render/Screen.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

using namespace eng;
using namespace testmain;

namespace {

/// Each load of Main makes a new controller; the memory may be reused, the handle is not.
using Controllers = std::set<std::pair<uint32_t, uint32_t>>;
void Note(Controllers& seen, GameController* gc) {
    if (gc) seen.insert({gc->handle().index, gc->handle().generation});
}

Vec2 ScreenCentre(const std::string& path) {
    GameObject* go = Engine::Current().activeScene().Find(path);
    if (!go) throw std::runtime_error("no " + path);
    auto corners = static_cast<ui::RectTransform&>(go->transform()).GetWorldCorners();
    return Vec2(corners[0] + corners[2]) * 0.5f;
}

PlayerController& Player() {
    auto all = FindObjectsOfType<PlayerController>();
    if (all.empty()) throw std::runtime_error("no player");
    return *all.front();
}

}  // namespace

TEST(TapRules, RapidTapsOnRestartRestartOnceAndTheRagdollStaysOnItsPiece) {
    ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
    run.Frames(60);  // the ragdoll settles on its first piece
    run.controller()->OnLevelFailed();
    run.Frames(60);
    ASSERT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_FAILED_PANEL);
    const Vec2 restart = ScreenCentre("Canvas/LevelFailedPanel/Panel/RestartButton");

    input::InputScript taps;
    for (int i = 0; i < 4; ++i) taps.Tap(i * 8, restart, 1);  // four taps in half a second
    input::PointerInput::Get().Play(taps, true);
    Controllers controllers;
    Note(controllers, run.controller());
    run.Frames(120, [&](int) { Note(controllers, run.controller()); });
    EXPECT_EQ(controllers.size(), 2u) << "the failed level and one restart of it";
    GameController& gc = *run.controller();
    EXPECT_EQ(gc.gameState, GAME_STATE::LEVEL_START);
    EXPECT_TRUE(Player().activeMagnet) << "the ragdoll hangs on its first piece";
    EXPECT_FALSE(Player().timerActive);
}

TEST(TapRules, ContinueAnswersAtOnceAndIsNeverShownEnabledBeforeItIs) {
    ShippedLevel run(ShippedReplays().front());
    ASSERT_GT(run.UntilPanel(3600), 0);
    GameObject* buttonObject =
        Engine::Current().activeScene().Find("Canvas/LevelClearedPanel/Panel/ContinueButton");
    ASSERT_NE(buttonObject, nullptr);
    auto& button = *buttonObject->GetComponent<ui::Button>();
    auto& look = *buttonObject->GetComponent<ui::Image>();
    // While the panel arrives, the button is off and looks it, from its first frame on; once
    // the panel is there it takes taps, coins still flying or not.
    int disabledFrames = 0;
    for (int i = 0; i < 150 && !button.IsInteractable(); ++i) {
        EXPECT_NE(look.tint(), button.normalColor) << "frame " << i;
        ++disabledFrames;
        run.Frames(1);
    }
    EXPECT_GT(disabledFrames, 10);
    EXPECT_LE(disabledFrames, 21) << "usable 0.3 s after the panel opens";
    ASSERT_TRUE(button.IsInteractable());
    run.Frames(10);

    int gameTaps = 0;
    const Vec2 at = ScreenCentre("Canvas/LevelClearedPanel/Panel/ContinueButton");
    input::InputScript tap;
    tap.Tap(0, at, 6);  // a finger resting on it for a tenth of a second
    input::PointerInput::Get().Play(tap, true);
    auto* record = audio::System().backendAs<RecordingAudioBackend>();
    const size_t before = record->played().size();
    run.Frames(3, [&](int) { gameTaps += input::PointerInput::Get().buttonDown() ? 1 : 0; });
    EXPECT_EQ(gameTaps, 0) << "a press on a control is not a tap of the game";
    // Heard and seen on the press: the click, and the button dipping under the finger.
    bool clicked = false;
    for (size_t i = before; i < record->played().size(); ++i)
        clicked |= record->played()[i].clip->name().ends_with("/sounds/click.json");
    EXPECT_TRUE(clicked);
    EXPECT_LT(buttonObject->transform().localScale().x, 1.0f);
    // On the release the panel leaves at once; the next level opens 2.9 s after the click,
    // behind the curtain.
    run.Frames(25);
    EXPECT_FALSE(Engine::Current().activeScene().Find("Canvas/LevelClearedPanel")->activeSelf());
    Controllers controllers;
    Note(controllers, run.controller());
    float curtainBeforeReload = 0.0f;
    run.Frames(200, [&](int) {
        Note(controllers, run.controller());
        if (controllers.size() > 1) return;
        GameObject* curtain = Engine::Current().activeScene().Find("Canvas/Curtain");
        curtainBeforeReload = curtain->GetComponent<ui::Image>()->GetAlpha();
    });
    EXPECT_GT(curtainBeforeReload, 0.9f) << "the cut to the next level is hidden";
    EXPECT_EQ(controllers.size(), 2u);
    EXPECT_EQ(run.controller()->currLevelIndex, 1);
}

// The coin counter grows with each coin that arrives; at its largest it still sits inside its
// pill, on a small phone, a tall one and a landscape screen alike.
TEST(Hud, TheCoinCountersPulseStaysInsideItsPill) {
    ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
    run.Frames(2);
    GameController& gc = *run.controller();
    gc.coins = 99990;  // a five-digit total, as a long-time player has
    struct Size {
        int w, h;
    } sizes[] = {{360, 640}, {540, 960}, {1080, 1920}, {1080, 2400}, {960, 540}};
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        render::SetScreenSize(size.w, size.h);
        run.Frames(1);  // laid out for the new size
        gc.OnCoinCollected(nullptr);
        auto& pillRect = static_cast<ui::RectTransform&>(
            Engine::Current().activeScene().Find("Canvas/TopBar/CoinPill")->transform());
        auto& text = static_cast<ui::RectTransform&>(
            Engine::Current().activeScene().Find("Canvas/TopBar/CoinPill/GoldIcon/CoinText")->transform());
        float widest = 0.0f;
        for (int i = 0; i < 30; ++i) {
            run.Frames(1);
            auto t = text.GetWorldCorners();
            auto pill = pillRect.GetWorldCorners();
            widest = std::max(widest, t[2].x - t[0].x);
            EXPECT_GE(t[0].x, pill[0].x);
            EXPECT_LE(t[2].x, pill[2].x) << "frame " << i;
            EXPECT_LE(t[2].x, static_cast<float>(size.w));
        }
        EXPECT_GT(widest, 0.0f);
    }
}

// The level number and the coin counter share the top of the screen without touching, however
// long the number and whatever the screen.
TEST(Hud, TheLevelNumberAndTheCoinCounterNeverOverlap) {
    ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
    run.Frames(2);
    GameController& gc = *run.controller();
    gc.levelText->SetText("LEVEL 999");
    gc.coins = 99990;
    gc.UpdateScore();
    struct Size {
        int w, h;
    } sizes[] = {{360, 640}, {540, 960}, {1080, 2400}, {960, 540}, {2400, 1080}};
    auto corners = [](const char* path) {
        return static_cast<ui::RectTransform&>(Engine::Current().activeScene().Find(path)->transform())
            .GetWorldCorners();
    };
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        render::SetScreenSize(size.w, size.h);
        run.Frames(1);
        // The right end of the label's glyphs, on screen.
        ui::Text& label = *gc.levelText;
        label.LayoutNow(ui::UiSystem::Get(), 1.0f);
        float right = -1e9f;
        for (const ui::TextQuad& q : label.layout().quads) right = std::max(right, q.max.x);
        const float levelRight = label.transform().TransformPoint(Vec3(right, 0, 0)).x;
        const float counterLeft = corners("Canvas/TopBar/CoinPill/GoldIcon")[0].x;
        EXPECT_LT(levelRight, counterLeft);
        EXPECT_LE(corners("Canvas/TopBar/CoinPill")[2].x, static_cast<float>(size.w));
    }
}

namespace {

/// Follows the pieces the ragdoll holds on to along the course (its child "Course" in play
/// order, the finish last) and where each stands as a fraction of the course's length.
struct CourseWatch {
    std::vector<Transform*> pieces;
    std::vector<float> fractions;
    std::vector<int> caught;  ///< course index of each piece caught, in order
    int furthest = 0;

    explicit CourseWatch(GameController& gc) {
        Transform* course = gc.currLevelGO->transform().Find("Course");
        if (!course) throw std::runtime_error("no Course");
        Collect(*course);
        Measure();
    }
    /// Each piece's place along the course as it stands now (a slider carries its piece on).
    void Measure() {
        std::vector<float> lengths{0.0f};
        for (size_t i = 1; i < pieces.size(); ++i)
            lengths.push_back(lengths.back() + glm::distance(pieces[i]->position(), pieces[i - 1]->position()));
        fractions.clear();
        for (float l : lengths) fractions.push_back(l / lengths.back());
    }
    void Collect(Transform& t) {
        const bool piece = t.gameObject().GetComponent<Stickable>() ||
                           (t.gameObject().name() == "Finish" && t.gameObject().layer() == layers::NameToLayer("Finish"));
        if (piece) pieces.push_back(&t);
        if (t.gameObject().name() == "Finish") return;
        for (Transform* c : t.children()) Collect(*c);
    }
    void AfterFrame(const PlayerController& pc) {
        // The piece last caught (a tap may launch from it in the frame of the catch).
        const Stickable* piece = pc.currStickable.get();
        if (!piece) return;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] == &piece->transform() && (caught.empty() || caught.back() != static_cast<int>(i))) {
                caught.push_back(static_cast<int>(i));
                furthest = std::max(furthest, static_cast<int>(i));
            }
    }
};

}  // namespace

// Taps in quick succession while the ragdoll flies (the command line's `--level 0 --taps
// 1.0,1.05,...,1.4`): a tap in the moment of a catch launches from the piece as it sends the
// ragdoll on, never back to the piece it came from; and a mark of the level bar is completed
// only once the ragdoll holds on past it.
TEST(TapRules, RapidTapsInFlightNeverTakeTheRagdollBack) {
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
        input::InputScript taps;
        for (int i = 0; i < 9; ++i) taps.Tap(60 + phase + 3 * i, {540, 960}, 1);
        input::PointerInput::Get().Play(taps, true);
        GameController& gc = *run.controller();
        CourseWatch course(gc);
        LevelProgress& bar = *FindObjectOfType<LevelProgress>();
        run.Frames(400, [&](int) {
            course.AfterFrame(Player());
            for (int i = 0; i < bar.subgoalsPassed; ++i)
                ASSERT_GE(course.fractions[static_cast<size_t>(course.furthest)] + 1e-4f,
                          bar.subgoalFractions[static_cast<size_t>(i)])
                    << "mark " << i << " completed before the ragdoll held on past it";
        });
        ASSERT_GE(course.caught.size(), 2u);
        for (size_t i = 1; i < course.caught.size(); ++i)
            EXPECT_GT(course.caught[i], course.caught[i - 1]) << "taken back to a piece it had left";
    }
}

// The same rule for the marks in every shipped replay, from the first frame to the panel.
TEST(TapRules, NoMarkIsCompletedForAPlaceTheRagdollHasNotHeld) {
    for (const std::string& replay : ShippedReplays()) {
        SCOPED_TRACE(ReplayName(replay));
        ShippedLevel run(replay);
        CourseWatch course(*run.controller());
        LevelProgress& bar = *FindObjectOfType<LevelProgress>();
        bool finished = false;
        float held = 0.0f;
        for (int f = 0; f < 7200 && !finished; ++f) {
            run.Frames(1);
            GameController& gc = *run.controller();
            finished = gc.LevelFinished();
            if (finished) break;
            // With two ragdolls taking turns the course is theirs together: a mark is for a
            // place either has held.
            course.Measure();
            for (PlayerController* pc : FindObjectsOfType<PlayerController>()) course.AfterFrame(*pc);
            // The furthest place held so far: a slider may carry a held piece back down.
            held = std::max(held, course.fractions[static_cast<size_t>(course.furthest)]);
            for (int i = 0; i < bar.subgoalsPassed; ++i)
                ASSERT_GE(held + 1e-4f, bar.subgoalFractions[static_cast<size_t>(i)])
                    << "mark " << i << " at frame " << f;
        }
        EXPECT_TRUE(finished);
    }
}
