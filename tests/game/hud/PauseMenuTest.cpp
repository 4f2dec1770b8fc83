// Pause, settings and the level bar in the shipped "Main" with its real levels, driven like a
// player would: taps on the screen's centre for the game, on the HUD's buttons for the menu.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/AssetDatabase.h"
#include "core/TestWorld.h"
#include "game/GameController.h"
#include "game/Settings.h"
#include "hud/LevelBar.h"
#include "hud/LevelProgress.h"
#include "hud/PauseMenu.h"
#include "hud/SubgoalCircle.h"
#include "motion/ParticleSystem.h"
#include "platform/Haptics.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "player/PlayerController.h"
#include "render/Screen.h"
#include "support/TempDir.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

using namespace eng;
using eng::input::InputScript;

namespace {

/// The tap frames of level 4's shipped replay: the course is finished with them.
constexpr int kLevel4 = 3;
// Frame numbers counted from the moment the script is handed to Play, so a test that plays them
// must do so right after Start. The first tap starts the level and comes late enough for the hub
// to accept it.
const std::vector<int> kLevel4Taps = {60, 146, 208};

// Loads the shipped scene into a headless engine and steers it by scripted input, one frame per
// Step. The world sits behind a pointer so that a test can tear it down and boot another, either
// to compare two runs or to stand for closing and reopening the game.
class RealMain : public testing::Test {
  protected:
    std::unique_ptr<TestWorld> w;

    void SetUp() override { Boot(""); }

    /// A fresh engine set up as a headless run of the game is, with this preference file
    /// (empty: in memory).
    void Boot(const std::string& prefsPath) {
        // The old world has to be gone before the new one is built. Assigning the new one directly
        // would construct it while the old one still lived, with two engines up at once.
        w.reset();
        w = std::make_unique<TestWorld>();
        app::RegisterAllTypes();
        app::Options options;
        options.headless = true;
        options.width = 1080;
        options.height = 1920;
        // The options have to be complete before InstallServices receives them. Stored settings
        // take effect in that call too: the tests below find the sound muted and the frame rate
        // capped straight after Boot, with no scene loaded.
        options.prefsPath = prefsPath;
        app::InstallServices(w->engine(), options);
    }
    // The level is a zero-based index, so Start(3) opens what the HUD calls "LEVEL 4". The
    // preferences must be written before the scene loads, and Boot must have run first. The -1
    // matches no level index.
    void Start(int level) {
        prefs::SetInt("level", level);
        prefs::SetInt("failedLevel", -1);
        // As a run of the game: its taps count from the first frame of "Main".
        w->Load("Main");
    }
    // Throws on a wrong path, so the test fails with the path in its message and does not go on
    // with a null pointer. The reference belongs to the current scene: look the object up again
    // after a restart or a Boot.
    GameObject& Find(const std::string& path) {
        GameObject* go = w->engine().activeScene().Find(path);
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    /// The pixel centre of a UI element.
    Vec2 CentreOf(const std::string& path) {
        // The corners are read from the last layout, so the layout is brought up to date first.
        // Tests also ask for buttons on the pause panel while it is still hidden, to script a tap
        // in advance.
        ui::UiSystem::Get().Layout();
        auto corners = static_cast<ui::RectTransform&>(Find(path).transform()).GetWorldCorners();
        // Corners 0 and 2 lie opposite each other, so their average is the middle: (100, 200) and
        // (300, 260) give (200, 230). The conversion to Vec2 drops the depth.
        return Vec2((corners[0] + corners[2]) * 0.5f);
    }
    template <class T>
    static T& Only() {
        T* c = FindObjectOfType<T>();
        if (!c) throw std::runtime_error("none in the scene");
        return *c;
    }
    // Looked up anew on each call, as are the menu and the player below, so that after a reload a
    // test gets the new scene's object and not the destroyed one.
    GameController& gc() { return Only<GameController>(); }
    PauseMenu& menu() { return Get<PauseMenu>("PauseMenu"); }
    PlayerController& player() { return Only<PlayerController>(); }
    RecordingAudioBackend& sound() { return *audio::System().backendAs<RecordingAudioBackend>(); }
    // A script's frame 0 is the first Step after this call, however many frames have already run.
    // That is why one script can be played several times within a test.
    void Play(const InputScript& s) { input::PointerInput::Get().Play(s, true); }
    // The default position is the centre of the 1080x1920 screen that Boot sets up. A test that
    // changes the screen size has to pass its own. A tap at frame f is pressed in f and released
    // in f + 1, so a click needs at least two steps.
    static InputScript Taps(const std::vector<int>& frames, Vec2 at = {540, 960}) {
        InputScript s;
        for (int f : frames) s.Tap(f, at, 1);
        return s;
    }
};

/// Where a run ended: enough to tell two runs apart.
struct Outcome {
    GAME_STATE state;
    Vec3 body;
    Quat rotation;
    int coins;
    float progress;
    // Compares member by member with no tolerance added here, so even a small drift caused by the
    // pause makes two outcomes differ.
    bool operator==(const Outcome&) const = default;
};

}  // namespace

// Plays the level twice in fresh engines with the same taps, once with a pause in the second
// flight, and compares where the two runs end.
TEST_F(RealMain, APauseInTheMiddleOfAFlightResumesToTheSameEndAsAnUnpausedRun) {
    auto run = [&](bool pause) {
        Boot("");
        Start(kLevel4);
        // The pause lasts from frame 150 to 210, which is 60 frames. The last tap moves by the
        // same amount, from 208 to 268, and so meets the course at the same moment of play.
        // Unmoved, it would share frame 208 with the tap on Resume.
        const int pauseFrames = pause ? 60 : 0;
        InputScript s = Taps({kLevel4Taps[0], kLevel4Taps[1], kLevel4Taps[2] + pauseFrames});
        // The second tap launches at 146; the flight to the next piece takes about 10 frames.
        if (pause) {
            s.Tap(148, CentreOf("Canvas/TopBar/PauseButton"), 1);  // paused from frame 150
            s.Tap(208, CentreOf("Canvas/PausePanel/Window/ResumeButton"), 1);  // from 210 on
        }
        Play(s);
        // Runs frames 0 to 149, so the position taken next is the one at which the pause sets in.
        w->Step(150);
        const Vec3 before = player().transform().position();
        EXPECT_TRUE(player().timerActive) << "in flight";
        // Ends at frame 180, in the middle of the pause. The unpaused run takes the same steps,
        // but plays on through them.
        w->Step(30);
        if (pause) {
            EXPECT_TRUE(time::Paused());
            EXPECT_TRUE(Find("Canvas/PausePanel").activeSelf());
            EXPECT_EQ(player().transform().position(), before) << "nothing moves while paused";
            EXPECT_EQ(sound().pauses(), 1);
        }
        // Both runs take 680 steps in total, of which the paused one spends 60 standing still. The
        // comparison therefore relies on the level having finished and the body having settled
        // well before the end.
        w->Step(500);
        EXPECT_FALSE(time::Paused());
        EXPECT_FALSE(Find("Canvas/PausePanel").activeSelf());
        return Outcome{gc().gameState, player().transform().position(), player().transform().rotation(),
                       gc().coins + gc().currLevelCoins, Get<LevelProgress>("Canvas/TopBar/LevelBar").progress};
    };
    const Outcome straight = run(false);
    const Outcome paused = run(true);
    // Checked on its own because two runs that both failed to finish could still equal each other.
    EXPECT_EQ(straight.state, GAME_STATE::LEVEL_COMPLETE_PANEL);
    EXPECT_TRUE(paused == straight) << "body at " << paused.body.x << "," << paused.body.y
                                    << " against " << straight.body.x << "," << straight.body.y;
}

// Shows from both sides that the HUD swallows its presses: before the start a press that leaked
// through would begin the level, and during play it would launch the player off the piece.
TEST_F(RealMain, TapsOnThePauseButtonAndThePanelNeverReachTheGame) {
    Start(kLevel4);
    w->Step(40);  // past the hub's first half second, which takes no press
    const Vec2 pause = CentreOf("Canvas/TopBar/PauseButton");
    Play(Taps({0}, pause));
    w->Step(3);
    EXPECT_TRUE(menu().isPaused);
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_START) << "the game controller never saw it";
    // Taps on the panel, beside its buttons (in the card's margin), and on its dim background.
    Play(Taps({0, 3}, CentreOf("Canvas/PausePanel/Window") - Vec2(370, 0)));
    w->Step(3);
    // Pixel heights count upwards, so this point is 60 pixels above the lower edge, well outside
    // the card.
    Play(Taps({0}, {540, 60}));
    w->Step(3);
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Window/ResumeButton")));
    w->Step(3);
    EXPECT_FALSE(menu().isPaused);
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_START);

    // Playing, hanging on a piece: the pause button does not launch the player.
    Play(Taps({0}));
    w->Step(2);
    ASSERT_EQ(gc().gameState, GAME_STATE::LEVEL_PLAYING);
    // Waits until the player hangs and has finished aligning. The limit of 600 frames turns a
    // player who never arrives into a failed assertion below instead of an endless loop.
    for (int i = 0; i < 600 && !(player().activeMagnet && !player().aligning); ++i) w->Step();
    ASSERT_TRUE(player().activeMagnet) << "the player came to hang on a piece";
    ASSERT_EQ(gc().gameState, GAME_STATE::LEVEL_PLAYING);
    Play(Taps({0}, pause));
    w->Step(3);
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Window/ResumeButton")));
    w->Step(3);
    EXPECT_TRUE(player().activeMagnet) << "still hanging";
    // timerActive is set during a flight, so false here means that neither the pause tap nor the
    // resume tap launched the player.
    EXPECT_FALSE(player().timerActive);
    // The next tap on the game launches as ever.
    Play(Taps({0}));
    w->Step(2);
    EXPECT_TRUE(player().timerActive);
}

TEST_F(RealMain, TheBackKeyOpensAndClosesThePanelAndLosingTheFocusPauses) {
    Start(0);
    InputScript s;
    s.Back(0);
    Play(s);
    w->Step(2);
    EXPECT_TRUE(menu().isPaused);
    EXPECT_TRUE(Find("Canvas/PausePanel").activeSelf());
    // The same script again: its single back press now meets an open panel and closes it.
    Play(s);
    w->Step(2);
    EXPECT_FALSE(menu().isPaused);
    EXPECT_FALSE(Find("Canvas/PausePanel").activeSelf());
    EXPECT_EQ(sound().resumes(), 1);

    InputScript focus;
    focus.FocusLost(0);
    focus.FocusLost(5);  // losing it again while paused changes nothing
    Play(focus);
    // Eight steps take in both focus events, at frames 0 and 5. Had the second one toggled the
    // pause, the menu would be open no longer.
    w->Step(8);
    EXPECT_TRUE(menu().isPaused);
    EXPECT_TRUE(time::Paused());
    menu().Resume();
    w->Step();
    EXPECT_FALSE(time::Paused());

    // Once an end panel is up, nothing pauses and the button goes away.
    gc().OnLevelFailed();
    // Gives the failed panel time to come up. The assertion after it makes sure that the back key
    // is tried against the panel and not in the interval before it.
    w->Step(60);
    ASSERT_EQ(gc().gameState, GAME_STATE::LEVEL_FAILED_PANEL);
    Play(s);
    w->Step(2);
    EXPECT_FALSE(menu().isPaused);
    EXPECT_FALSE(Find("Canvas/TopBar/PauseButton").activeSelf());
}

TEST_F(RealMain, RestartFromThePanelReloadsTheLevelUnpaused) {
    Start(0);
    menu().Pause();
    w->Step();
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Window/RestartButton")));
    // The press, the release that clicks, and one more frame for the reload. From here on menu()
    // and gc() find the objects of the new scene.
    w->Step(3);
    EXPECT_FALSE(time::Paused());
    EXPECT_FALSE(menu().isPaused) << "the new scene's menu";
    EXPECT_FALSE(Find("Canvas/PausePanel").activeSelf());
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_START);
    w->Step(10);
    // Game time has to move on after the reload. A pause carried over into the new scene would
    // hold it back.
    EXPECT_GT(time::Time(), 0.1);
}

TEST_F(RealMain, SettingsSurviveARestartOfTheGameUnderKeysOfTheirOwn) {
    mh::TempDir dir("mh_hud_settings");
    const std::string file = dir / "prefs.json";
    // Replaces the in-memory world from SetUp with one that keeps its preferences in this file.
    Boot(file);
    Start(3);
    EXPECT_EQ(Get<ui::Text>("Canvas/PausePanel/Settings/SoundButton/Text").text, "SOUND: ON");
    menu().Pause();
    w->Step();
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Window/SettingsButton")));
    w->Step(3);
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Settings/SoundButton")));
    w->Step(3);
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Settings/MotionButton")));
    w->Step(3);
    EXPECT_TRUE(audio::Muted());
    EXPECT_TRUE(settings::ReducedMotion());
    EXPECT_EQ(Get<ui::Text>("Canvas/PausePanel/Settings/SoundButton/Text").text, "SOUND: OFF");
    EXPECT_EQ(Get<ui::Text>("Canvas/PausePanel/Settings/MotionButton/Text").text, "REDUCED MOTION: ON");

    Boot(file);  // the game starts again
    // Asked before Start, so the stored setting must have been applied while booting and not by
    // the scene's menu.
    EXPECT_TRUE(audio::Muted()) << "silent from the first frame";
    EXPECT_EQ(prefs::GetInt("muted", 0), 1);
    EXPECT_EQ(prefs::GetInt("reducedMotion", 0), 1);
    // The 3 was stored by the Start before the reboot. The default of -1 would give away a lost
    // key.
    EXPECT_EQ(prefs::GetInt("level", -1), 3) << "the progress keys are left alone";
    Start(3);
    EXPECT_EQ(Get<ui::Text>("Canvas/PausePanel/Settings/SoundButton/Text").text, "SOUND: OFF");
    EXPECT_EQ(Get<ui::Text>("Canvas/PausePanel/Settings/MotionButton/Text").text, "REDUCED MOTION: ON");
    menu().ToggleSound();
    EXPECT_FALSE(audio::Muted());
    // The world is a member of the fixture and would outlive the local directory object, so it is
    // closed here, before the directory that holds its preference file goes.
    w.reset();
}

// Feeds live events frame by frame while recording, then plays the recording in a fresh engine and
// expects the same end.
TEST_F(RealMain, AReplayRecordedAcrossAPausePlaysBackIdentically) {
    // Recorded: live presses, the back key pausing mid-flight and a tap on Resume.
    Start(kLevel4);
    input::PointerInput& pointer = input::PointerInput::Get();
    // Recording starts right after Start, just as playback does below, so frame 0 means the same
    // moment in both runs.
    pointer.StartRecording(1080, 1920);
    const Vec2 centre(540, 960);
    const Vec2 resume = CentreOf("Canvas/PausePanel/Window/ResumeButton");
    for (int f = 0; f < 600; ++f) {
        // Events are pushed before the Step of their frame, so they belong to frame f. Each press
        // gets its release one frame later.
        if (f == 60 || f == 253 || f == 358) pointer.PushMouseDown(centre);
        if (f == 61 || f == 254 || f == 359) pointer.PushMouseUp(centre);
        if (f == 110) pointer.PushBack();
        if (f == 150) pointer.PushMouseDown(resume);
        if (f == 151) pointer.PushMouseUp(resume);
        w->Step();
        if (f == 130) {
            EXPECT_TRUE(time::Paused()) << "the back key paused the recorded run";
        }
    }
    // A copy, because the Boot below destroys the world in which the recording was made.
    const InputScript recorded = pointer.recording();
    const Vec3 end = player().transform().position();
    ASSERT_EQ(gc().gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);

    Boot("");
    Start(kLevel4);
    Play(recorded);
    // As many frames as were recorded, so both positions are taken at the same point of the run.
    w->Step(600);
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);
    EXPECT_EQ(player().transform().position(), end);
}

TEST_F(RealMain, TheLevelBarFillsAlongTheCourseNeverBackAndCompletesItsMarksInOrder) {
    Start(kLevel4);
    LevelBar& bar = Get<LevelBar>("Canvas/TopBar/LevelBar");
    LevelProgress& progress = Get<LevelProgress>("Canvas/TopBar/LevelBar");
    EXPECT_EQ(Get<ui::Text>("Canvas/TopBar/LevelBar/CurrentLevel/Number").text, "4");
    EXPECT_EQ(Get<ui::Text>("Canvas/TopBar/LevelBar/NextLevel/Number").text, "5");
    EXPECT_EQ(Get<ui::Text>("Canvas/TopBar/LevelText").text, "LEVEL 4");
    EXPECT_TRUE(bar.subgoalCircles[0]->activeImage->gameObject().activeSelf()) << "the first to reach";
    Play(Taps(kLevel4Taps));
    // Holds the frame in which each mark was first seen completed, with -1 for not yet.
    std::vector<int> completedAt(3, -1);
    float last = 0.0f;
    for (int f = 0; f < 500; ++f) {
        w->Step();
        ASSERT_GE(progress.progress, last) << "frame " << f;
        last = progress.progress;
        EXPECT_FLOAT_EQ(bar.levelBarForeground->fillAmount, progress.progress) << "frame " << f;
        // A mark counts as completed once its active image is hidden, its own image is back to the
        // default colour and enough subgoals are passed: mark 1 needs subgoalsPassed of at least
        // 2. The looks alone could also fit a mark still ahead. The test for a negative entry
        // keeps the first such frame.
        for (int i = 0; i < 3; ++i)
            if (completedAt[static_cast<size_t>(i)] < 0 &&
                !bar.subgoalCircles[static_cast<size_t>(i)]->activeImage->gameObject().activeSelf() &&
                bar.subgoalCircles[static_cast<size_t>(i)]->GetComponent<ui::Image>()->color ==
                    bar.subgoalCircles[static_cast<size_t>(i)]->defaultColor &&
                progress.subgoalsPassed > i)
                completedAt[static_cast<size_t>(i)] = f;
    }
    EXPECT_FLOAT_EQ(progress.progress, 1.0f);
    EXPECT_EQ(progress.subgoalsPassed, 3);
    for (int i = 0; i < 3; ++i) EXPECT_GE(completedAt[static_cast<size_t>(i)], 0) << "mark " << i;
    // Strictly smaller, so two marks completing in the same frame would fail as well.
    EXPECT_LT(completedAt[0], completedAt[1]);
    EXPECT_LT(completedAt[1], completedAt[2]);
    EXPECT_GT(completedAt[0], kLevel4Taps[0]) << "not before the ragdoll moved";
}

TEST_F(RealMain, TheHudNeverOverlapsAtAnyScreenSize) {
    struct Size {
        int w, h;
    } sizes[] = {{360, 640}, {540, 960}, {720, 1280}, {1080, 1920}, {1080, 2160}, {1080, 2400},
                 {720, 1600}, {960, 540}, {1920, 1080}, {2400, 1080}};
    Start(99);  // "LEVEL 100": the widest number in the list's future
    struct Box {
        const char* path;
        ui::Rect r;
    };
    // Takes corner 0 as the lower left and corner 2 as the upper right, which holds for elements
    // that are not rotated: (100, 200) and (300, 260) give a box 200 wide and 60 high.
    auto boxOf = [&](const char* path) {
        auto c = static_cast<ui::RectTransform&>(Find(path).transform()).GetWorldCorners();
        return Box{path, ui::Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y}};
    };
    // The comparisons are strict, so boxes that merely touch do not overlap: one ending at x = 100
    // and one starting there are fine.
    auto overlap = [](const ui::Rect& a, const ui::Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        render::SetScreenSize(s.w, s.h);
        w->Step(2);  // laid out, then fitted
        // A box covers just the element's own rectangle and not its children, so the two number
        // discs are listed beside the bar, as the coin icon is beside its pill.
        std::vector<Box> bar = {boxOf("Canvas/TopBar/LevelBar"),
                                boxOf("Canvas/TopBar/LevelBar/CurrentLevel"),
                                boxOf("Canvas/TopBar/LevelBar/NextLevel")};
        std::vector<Box> others = {boxOf("Canvas/TopBar/LevelText"),
                                   boxOf("Canvas/TopBar/CoinPill"),
                                   boxOf("Canvas/TopBar/CoinPill/GoldIcon"),
                                   boxOf("Canvas/TopBar/PauseButton")};
        for (const Box& a : bar)
            for (const Box& b : others) EXPECT_FALSE(overlap(a.r, b.r)) << a.path << " covers " << b.path;
        // Starts at 1 because entry 0 is the level number itself. The remaining entries are not
        // compared with one another, since the icon belongs to the pill.
        for (size_t i = 1; i < others.size(); ++i)  // the level number's room is its own
            EXPECT_FALSE(overlap(others[0].r, others[i].r))
                << others[0].path << " and " << others[i].path;
        ui::Text& level = Get<ui::Text>("Canvas/TopBar/LevelText");
        // Compares the width the text asks for with the width it was given, with half a unit of
        // slack for rounding.
        EXPECT_LE(level.layout().preferredSize.x, level.rectTransform()->lastRect().width + 0.5f)
            << "the number fits its room at " << level.fontSize;
        for (const Box& b : bar) {
            EXPECT_GE(b.r.x, 0.0f) << b.path;
            EXPECT_LE(b.r.xMax(), static_cast<float>(s.w)) << b.path << " on the screen";
        }
    }
}

TEST_F(RealMain, ReducedMotionCalmsTheConfetti) {
    const auto* asset =
        content::Assets().Load<content::PrefabAsset>("prefabs/effects/confetti.prefab.json");
    ASSERT_NE(asset, nullptr);
    const GameObject* prefab = asset->root.get();
    ASSERT_NE(prefab, nullptr);
    // Makes a fresh copy on each call and reads it at once, without a Step, so the calming has to
    // be applied while the copy is being created. The prefab itself is only read.
    auto bursts = [&] {
        GameObject& copy = Instantiate(*prefab);
        const ParticleSystem& ps = *copy.GetComponent<ParticleSystem>();
        std::vector<int> counts;
        for (const ParticleBurst& b : ps.bursts) counts.push_back(b.count);
        // The speed goes last in the list, in hundredths, so that it can be compared as a whole
        // number. Adding 0.5 before the cast rounds it: 2.7 may come out as 269.99 and still gives
        // 270.
        counts.push_back(static_cast<int>(ps.startSpeedMax * 100.0f + 0.5f));
        return counts;
    };
    EXPECT_EQ(bursts(), (std::vector<int>{120, 60, 600}));
    settings::SetReducedMotion(true);
    // The bursts drop to 35 percent (120 to 42, 60 to 21) and the top speed to 45 percent (6.0 to
    // 2.7).
    EXPECT_EQ(bursts(), (std::vector<int>{42, 21, 270}));
}

TEST_F(RealMain, TheBatterySaverAndVibrationAreSwitchedOnThePanelAndHoldFromTheNextStart) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "hud_saver";
    // Clears what an earlier run may have left, since a stored setting would upset the defaults
    // checked below. A directory that does not exist is no error.
    std::filesystem::remove_all(dir);
    const std::string file = (dir / "prefs.json").string();
    Boot(file);
    Start(3);
    const std::string battery = "Canvas/PausePanel/Settings/BatteryButton";
    const std::string haptics = "Canvas/PausePanel/Settings/HapticsButton";
    EXPECT_EQ(Get<ui::Text>(battery + "/Text").text, "BATTERY SAVER: OFF");
    EXPECT_EQ(Get<ui::Text>(haptics + "/Text").text, "VIBRATION: ON");
    // -1 stands for no cap, and the paced rate is then the target rate itself.
    EXPECT_EQ(time::FrameRateCap(), -1);
    EXPECT_EQ(w->engine().time().pacedFrameRate(), time::TargetFrameRate());
    menu().Pause();
    w->Step();
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Window/SettingsButton")));
    w->Step(3);
    Play(Taps({0}, CentreOf(battery)));
    w->Step(3);
    Play(Taps({0}, CentreOf(haptics)));
    w->Step(3);
    EXPECT_EQ(Get<ui::Text>(battery + "/Text").text, "BATTERY SAVER: ON");
    EXPECT_EQ(Get<ui::Text>(haptics + "/Text").text, "VIBRATION: OFF");
    EXPECT_EQ(w->engine().time().pacedFrameRate(), settings::kBatterySaverFps);
    EXPECT_FALSE(haptics::Enabled());

    Boot(file);  // the game starts again
    EXPECT_EQ(prefs::GetInt(settings::kBatterySaverKey, 0), 1);
    // This key stores the switch inverted: 1 means vibration is off, so a missing key, read as 0,
    // leaves it on.
    EXPECT_EQ(prefs::GetInt(settings::kHapticsOffKey, 0), 1);
    EXPECT_EQ(time::FrameRateCap(), settings::kBatterySaverFps) << "from the first frame";
    EXPECT_FALSE(haptics::Enabled());
    Start(3);
    EXPECT_EQ(w->engine().time().pacedFrameRate(), settings::kBatterySaverFps);
    EXPECT_EQ(Get<ui::Text>(battery + "/Text").text, "BATTERY SAVER: ON");
    menu().ToggleBatterySaver();
    menu().ToggleHaptics();
    EXPECT_EQ(time::FrameRateCap(), -1);
    EXPECT_TRUE(haptics::Enabled());
    // The engine is closed before the directory with its preference file is deleted.
    w.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(RealMain, TheSettingsPageOpensFromTheMenuAndGoesBackByButtonOrBackKey) {
    Start(3);
    // Both references stay valid to the end of the test because nothing here reloads the scene.
    GameObject& menuPage = Find("Canvas/PausePanel/Window");
    GameObject& settingsPage = Find("Canvas/PausePanel/Settings");
    menu().Pause();
    w->Step();
    EXPECT_TRUE(menuPage.activeSelf());
    EXPECT_FALSE(settingsPage.activeSelf());
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Window/SettingsButton")));
    w->Step(3);
    EXPECT_TRUE(settingsPage.activeSelf());
    EXPECT_FALSE(menuPage.activeSelf());
    EXPECT_TRUE(menu().SettingsShown());
    Play(Taps({0}, CentreOf("Canvas/PausePanel/Settings/BackButton")));
    w->Step(3);
    EXPECT_TRUE(menuPage.activeSelf());
    EXPECT_FALSE(settingsPage.activeSelf());
    // The back key: from the settings to the menu, then out of the pause.
    menu().OpenSettings();
    InputScript back;
    back.Add(0, {input::PointerEventType::Back, Vec2(0.0f), Vec2(0.0f)});
    Play(back);
    w->Step(2);
    // The first back press left the settings page but not the pause. It takes the second one to
    // resume.
    EXPECT_TRUE(menu().isPaused);
    EXPECT_TRUE(menuPage.activeSelf());
    Play(back);
    w->Step(2);
    EXPECT_FALSE(menu().isPaused);
    // A new pause opens on the menu, whatever page was left up.
    menu().Pause();
    menu().OpenSettings();
    menu().Resume();
    // No frame runs between these four calls, so Pause has to put the menu page back by itself and
    // at once.
    menu().Pause();
    EXPECT_TRUE(menuPage.activeSelf());
    EXPECT_FALSE(settingsPage.activeSelf());
}

// Sideways, both pages keep clear of the top row at their full size: their rows (132 units,
// 150 apart) stay a fingertip tall on a phone, where 48 CSS pixels are about 148 units.
TEST_F(RealMain, BothPagesFitBelowTheTopRowSidewaysAtFullSize) {
    Start(3);
    for (const char* page : {"Canvas/PausePanel/Window", "Canvas/PausePanel/Settings"}) {
        SCOPED_TRACE(page);
        // A canvas unit is the smaller of 1688 / 1080 and 780 / 1200 pixels, here 0.65, so the
        // height decides and the pages have 1200 units from top to bottom, the top row included.
        render::SetScreenSize(1688, 780);  // a 390x844 phone held sideways, drawn at 2x
        menu().Pause();
        // The settings page can be reached only through an open pause, so Pause comes first for
        // both pages.
        if (std::string(page).ends_with("Settings")) menu().OpenSettings();
        w->Step(3);
        // A scale below 1 would mean that the page had to shrink to stay clear of the top row, and
        // its rows with it.
        EXPECT_EQ(Find(page).transform().localScale(), Vec3(1.0f)) << "shrunk to fit";
        menu().Resume();
        w->Step(1);
    }
}
