// Run: the binary's play loop over its level attempts (a replay, every replay of a folder,
// scripted taps or free play), headless, offscreen or in a window, and the report it ends
// with. The services it starts from are installed by ApplicationServices.cpp.
#include "app/Application.h"
#include "app/FrameTimes.h"
#include "core/Files.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <thread>

#include "aids/Inspector.h"
#include "app/ApplicationInternal.h"
#include "app/AttemptWatch.h"
#include "app/ContentRules.h"
#include "app/ErrorScreen.h"
#include "app/GameTypes.h"
#include "app/HotReload.h"
#include "app/OutOfMemory.h"
#include "app/Session.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/Content.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "render/Showcase.h"
#include "runners/NPCController.h"
#include "ui/HudShowcase.h"
#include "util/PrimedRandom.h"

namespace app {
namespace {

/// Sleeps what is left of the frame budget when a target frame rate is set.
void Pace(std::chrono::steady_clock::time_point frameStart, int targetFps) {
    if (targetFps <= 0) return;
    auto budget = std::chrono::duration<double>(1.0 / targetFps);
    auto elapsed = std::chrono::steady_clock::now() - frameStart;
    if (elapsed < budget) std::this_thread::sleep_for(budget - elapsed);
}

/// Seconds of game time a headless run without a frame limit waits, once its input is over
/// and nothing changes, before it ends.
constexpr float kIdleLimit = 120.0f;

/// The one line a failed run ends with; the exit code of a failure.
int FailRun(const std::string& what) {
    std::cerr << "magnethop: " << what << std::endl;
    return 1;
}

/// What stops a run from doing what was asked: a scene that did not load, a "Main" without a
/// game controller, a level list that could not build its level.
class StartCheck {
public:
    /// The problem found after the latest frame, or "".
    std::string Problem(eng::Engine& engine) {
        if (engine.loadFailureCount() != loadFailuresSeen_) {
            loadFailuresSeen_ = engine.loadFailureCount();
            const auto& f = engine.lastLoadFailure();
            return fmt::format("scene '{}' cannot be loaded: {}", f.scene, f.reason);
        }
        eng::Scene& scene = engine.activeScene();
        if (&scene == checkedScene_ || scene.name() != "Main") return {};
        checkedScene_ = &scene;
        GameController* gc = FindGameController();
        if (!gc) return "scene 'Main' has no GameController, so there is no level to play";
        // The file that broke says more than the step that missed it ("missing levelPrefab").
        const eng::content::LazyPrefab& prefab = gc->currLevelData.levelPrefab;
        if (!gc->currLevelGO) {
            std::string why = prefab.error();
            if (why.empty()) why = LastErrorAbout("GameController");
            return "the level list cannot build a level" + (why.empty() ? "" : ": " + why);
        }
        // A level that misses what the game needs would wait for taps that move nothing.
        if (std::string problem = LevelTemplateProblem(*gc->currLevelGO); !problem.empty()) {
            const std::string name = prefab.path().empty() ? gc->currLevelGO->name()
                                     : eng::content::FindAssets()
                                         ? eng::content::FindAssets()->DisplayName(prefab.path())
                                         : prefab.path();
            return fmt::format("the level '{}' cannot be played: it {}", name, problem);
        }
        if (std::string why = LastErrorAbout("Error in GameController.OnCreate"); !why.empty())
            return "the level did not start: " + why;
        return {};
    }

private:
    static std::string LastErrorAbout(std::string_view text) {
        const auto& log = eng::log::Captured();
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->level == eng::log::Level::Error && it->message.find(text) != std::string::npos)
                return it->message;
        return {};
    }
    int loadFailuresSeen_ = 0;
    const eng::Scene* checkedScene_ = nullptr;
};

}  // namespace

namespace {

/// One level attempt of a run: the stored progress it starts from, its seed and its input.
struct Attempt {
    std::string replayPath;  ///< "" for scripted taps or free play
    Replay replay;
};

/// The replays a run plays, in order: one file, or every replay of a folder by name.
bool ReplayFiles(const Options& options, std::vector<std::string>& files, std::string& error) {
    namespace fs = std::filesystem;
    if (!options.replayPath.empty()) {
        files.push_back(options.replayPath);
        return true;
    }
    if (options.replayAllDir.empty()) return true;
    std::error_code ec;
    if (!fs::is_directory(options.replayAllDir, ec)) {
        error = "--replay-all: " + options.replayAllDir + " is not a folder";
        return false;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(options.replayAllDir, ec)) {
        const std::string name = e.path().filename().string();
        const std::string suffix = ".replay.json";
        if (e.is_regular_file() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(e.path().string());
    }
    if (ec || files.empty()) {
        error = "--replay-all: no *.replay.json in " + options.replayAllDir;
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}

}  // namespace

int Run(const Options& optionsIn) {
    Options options = optionsIn;
    const bool several = options.repeat > 1 || !options.replayAllDir.empty();
    if (options.repeat < 1) {
        eng::log::Error("--repeat: expected a count of at least 1");
        return 2;
    }
    if (several && !options.recordPath.empty()) {
        eng::log::Error("--record: a run of several attempts cannot be recorded");
        return 2;
    }
    std::vector<std::string> files;
    if (std::string error; !ReplayFiles(options, files, error)) return FailRun(error);
    std::vector<Replay> replays(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!replays[i].Load(files[i], error)) return FailRun(error);
        // A replay plays on the screen asked for, its taps landing on the same spots.
        if (options.width > 0 || options.height > 0) {
            const eng::input::InputScript& in = replays[i].input;
            replays[i].input = in.ScaledTo(options.width > 0 ? options.width : in.screenWidth,
                                           options.height > 0 ? options.height : in.screenHeight);
        }
    }
    // The attempts are these played over and over (--repeat): never a list of every attempt,
    // which a large count would not fit in memory.
    std::vector<Attempt> kinds;
    for (size_t i = 0; i < files.size(); ++i) kinds.push_back({files[i], std::move(replays[i])});
    replays.clear();
    const bool replaying = !kinds.empty();
    if (replaying) {
        options.level = kinds[0].replay.level;
        options.seed = kinds[0].replay.seed;
        options.frameDelta = kinds[0].replay.frameDelta;
    }

    RegisterAllTypes();
    // The engine's showcase scenes, the visual checks of the renderer and the UI.
    eng::ui::RegisterHudShowcaseScene();

    eng::EngineConfig config;
    config.seed = options.seed;
    eng::Engine engine(config);
    util::PrimeEngineRandom();
    const bool windowed = InstallServices(engine, options);
    if (const eng::content::AssetDatabase* db = eng::content::FindAssets();
        db && !db->projectError().empty())
        return FailRun(db->projectError());
    const bool shotOnly = ScreenshotOnly(options);
    const eng::render::DisplayConfig display = DisplayFor(options);
    // A run that ends in a screenshot draws only its last frame, but shows the effects of the
    // frames before it: they are simulated as if drawn.
    if (shotOnly) engine.SetFramesDrawnQuery([] { return true; });

    eng::PrefsStore& prefs = eng::prefs::Store();
    // Every attempt starts from the stored values the run started with, and its own progress.
    std::map<std::string, int32_t> storedAtStart = prefs.values();
    // One write per attempt, from whatever the last one left to exactly this: a kill at any
    // moment leaves a whole file, never an emptied or half-restored one.
    auto setProgress = [&prefs, &storedAtStart](const Replay& r) {
        std::map<std::string, int32_t> start = storedAtStart;
        start["level"] = r.level;
        start["failedLevel"] = r.failedLevel;
        start["lastLevel"] = r.lastLevel;
        prefs.ReplaceAll(start);
    };
    if (replaying) {
        setProgress(kinds[0].replay);
    } else if (options.level >= 0) {
        prefs.SetInts({{"level", options.level}, {"failedLevel", -1}});
    }
    Replay recorded;
    recorded.level = prefs.GetInt("level", 0);
    recorded.failedLevel = prefs.GetInt("failedLevel", -1);
    recorded.lastLevel = prefs.GetInt("lastLevel", 0);
    recorded.seed = options.seed;
    recorded.frameDelta = options.frameDelta;
    // Real time only in a window, and not while a run is recorded or replayed.
    const bool realTime = windowed && !replaying && options.recordPath.empty();

    auto& pointer = eng::input::PointerInput::Get();
    bool scripted = replaying || !options.taps.empty();
    if (replaying) {
        eng::render::SetScreenSize(kinds[0].replay.input.screenWidth,
                                   kinds[0].replay.input.screenHeight);
    } else {
        // Taps (or free play) from the progress stored at the start, as often as asked.
        Replay taps = recorded;
        if (!options.taps.empty()) {
            eng::render::ScreenSize size = eng::render::Screen();
            taps.input = TapScript(options.taps, options.frameDelta, size.width, size.height);
        }
        kinds.push_back({"", std::move(taps)});
    }

    engine.RequestLoad(options.scene);
    engine.PerformPendingLoad();

    AttemptWatch watch;
    // F5 and --watch restart the attempt with fresh files: not while a run is recorded or replayed.
    std::unique_ptr<HotReload> reload;
    if ((windowed || options.watch) && !replaying && options.recordPath.empty() && !several)
        reload = std::make_unique<HotReload>(options.watch);
    StartCheck startCheck;
    std::string failure;  // what went wrong, once something has
    bool errorShown = false;
    // A headless run without a frame limit ends when no input will come any more and nothing
    // has changed for this long (the attempt waits for a tap no one will give).
    const bool endsWhenIdle = !windowed && options.frames < 0;
    float idleSeconds = 0.0f;
    std::string lastState;
    // A scene other than the game's (a playground, a showcase) takes taps, replays and a
    // recording from its own first frame; the game's count from the first frame of "Main".
    const bool gameScene = options.scene == "Boot" || options.scene == "Main";
    if (!gameScene) {
        if (scripted) pointer.Play(kinds[0].replay.input, true);
        if (!options.recordPath.empty()) {
            eng::render::ScreenSize size = eng::render::Screen();
            pointer.StartRecording(size.width, size.height);
        }
    }
    RunReport total;
    const int64_t attemptCount =
        static_cast<int64_t>(options.repeat) * static_cast<int64_t>(kinds.size());
    int64_t current = 0;
    int64_t playedAttempts = 0, failedCount = 0;
    constexpr size_t kMaxListed = 10000;
    auto attemptAt = [&kinds](int64_t i) -> const Attempt& {
        return kinds[static_cast<size_t>(i) % kinds.size()];
    };
    std::map<std::string, uint64_t> firstEndState;
    using clock = std::chrono::steady_clock;
    double frameSeconds = 0.0;
    int64_t drawnFrames = 0, drawCalls = 0, shadowDrawCalls = 0;
    const double loadSecondsBefore = engine.time().loadSeconds;
    auto last = clock::now();
    // A level attempt ends the run, unless a screenshot of a later frame was asked for, or a
    // replay is to run on for a number of frames (what happens after the panel is seen too).
    const bool endsWithAttempt =
        (options.headless || options.reportJson || replaying) &&
        (options.screenshot.empty() || options.frames < 0) && !(replaying && options.frames >= 0);
    // The designers' inspector and frame stepping exist only in a window (never headless).
    std::unique_ptr<aids::Inspector> inspector;
    if (windowed) {
        inspector = std::make_unique<aids::Inspector>();
        inspector->Install();
        if (!options.inspect.empty()) inspector->SelectPath(options.inspect);
    }
    bool shotOpened = false;
    auto openShot = [&] {
        eng::render::DisplayConfig shot = display;
        shot.mode = eng::render::DisplayMode::Offscreen;
        eng::render::Renderer::Get().Open(shot);
        shotOpened = true;
    };
    FrameTimes frameTimes;
    auto timedFrame = [&](float dt) {
        const double loadSecondsAtStart = engine.time().loadSeconds;
        frameTimes.Begin();
        auto t0 = clock::now();
        engine.Frame(dt);
        frameSeconds += std::chrono::duration<double>(clock::now() - t0).count();
        frameTimes.End(engine.time().loadSeconds - loadSecondsAtStart);
        ++total.frames;
        const eng::render::Renderer& renderer = eng::render::Renderer::Get();
        if (renderer.hasDevice() && renderer.stats().drawCalls > 0) {
            ++drawnFrames;
            drawCalls += renderer.stats().drawCalls;
            shadowDrawCalls += renderer.stats().shadowDrawCalls;
        }
    };
    // The attempt is over: keep its summary; false when it was the last one.
    auto endAttempt = [&]() {
        if (options.reportJson) watch.TakeRunners();
        RunReport& r = watch.report();
        r.holding = HeldPiece();
        AttemptSummary a;
        a.replay = attemptAt(current).replayPath;
        a.completed = r.completed;
        a.time = r.time;
        a.frames = watch.frames();
        a.endState = SceneFingerprint();
        a.framing = watch.framing();
        const FrameTimes::Summary span = frameTimes.Span();
        frameTimes.Mark();
        a.worstFrameMs = span.worstMs;
        a.medianFrameMs = span.medianMs;
        a.worstFrame = span.worstFrame;
        ++playedAttempts;
        // The report lists the first kMaxListed attempts and counts the rest, so that a run of
        // any length keeps its memory.
        if (!a.completed) {
            ++failedCount;
            if (total.failedAttempts.size() < kMaxListed)
                total.failedAttempts.push_back(a.replay.empty() ? "taps" : a.replay);
        }
        auto [it, fresh] = firstEndState.emplace(a.replay, a.endState);
        if (!fresh && it->second != a.endState) total.sameEndState = false;
        if (total.runs.size() < kMaxListed) total.runs.push_back(a);
        // The level fields are the last attempt's; completed and failed sum up the run.
        const bool completedSoFar = current == 0 ? r.completed : total.completed && r.completed;
        const bool failedSoFar = total.failed || r.failed;
        const int64_t frames = total.frames;
        std::vector<std::string> failedAttempts = std::move(total.failedAttempts);
        std::vector<AttemptSummary> runs = std::move(total.runs);
        const bool same = total.sameEndState;
        FramingReport framing = std::move(total.framing);
        framing += a.framing;
        total = r;
        total.framing = std::move(framing);
        total.completed = completedSoFar;
        total.failed = failedSoFar;
        total.frames = frames;
        total.failedAttempts = std::move(failedAttempts);
        total.runs = std::move(runs);
        total.sameEndState = same;
        return ++current < attemptCount;
    };
    // The next attempt starts from its own progress and seed, through the game's own reload.
    auto startAttempt = [&]() {
        const Replay& r = attemptAt(current).replay;
        setProgress(r);
        eng::random::Seed(r.seed);
        util::PrimeEngineRandom();
        options.frameDelta = r.frameDelta;
        if (replaying) eng::render::SetScreenSize(r.input.screenWidth, r.input.screenHeight);
        pointer.StopPlaying();
        pointer.ResetState();
        // What the last attempt played is no business of this one (and a long run keeps no
        // record of every attempt's sounds).
        if (auto* record = eng::audio::System().backendAs<eng::RecordingAudioBackend>())
            record->Clear();
        if (GameController* gc = FindGameController())
            gc->RestartLevel();
        else
            eng::scenes::Load("Main");
        engine.PerformPendingLoad();
        watch = AttemptWatch();
        if (GameController* gc = FindGameController()) {
            watch.Start(*gc);
            if (scripted) pointer.Play(r.input, true);
        }
    };

    // --frames counts from the process start, whose first frame ran the boot scene; later
    // attempts load "Main" between frames and count as if they had that frame too.
    constexpr int64_t kFirstFrameOfLaterAttempts = 1;
    int64_t attemptFrame = 0;
    for (;;) {
        const bool lastAttempt = current + 1 == attemptCount;
        if (options.frames >= 0 && attemptFrame >= options.frames) {
            if (!endAttempt()) break;
            startAttempt();
            attemptFrame = kFirstFrameOfLaterAttempts;
            continue;
        }
        if (failure.empty()) failure = startCheck.Problem(engine);
        // Whatever failed to get memory left the run incomplete: it ends here, saying so.
        if (failure.empty() && AllocationFailures() > 0) failure = kOutOfMemory;
        if (!failure.empty()) {
            // Headless and offscreen runs end at once; a window shows what went wrong until it
            // is closed.
            if (!windowed) break;
            if (!errorShown) ShowErrorScreen(engine, failure);
            errorShown = true;
        }
        auto start = clock::now();
        if (!eng::render::PumpEvents()) break;
        const bool stepping = inspector && inspector->paused();
        if (stepping && !inspector->TakeStep()) {
            // Paused: the game does not advance (nor count towards --frames); the view and the
            // inspector are still drawn.
            eng::render::Renderer::Get().Redraw();
            last = clock::now();
            Pace(start, 60);
            continue;
        }
        if (shotOnly && lastAttempt && options.frames >= 0 && attemptFrame == options.frames - 1)
            openShot();
        float dt = options.frameDelta;
        if (realTime && !stepping) {
            dt = std::chrono::duration<float>(start - last).count();
            if (total.frames == 0 || dt <= 0.0f) dt = options.frameDelta;
            dt = std::min(dt, 0.1f);
        }
        last = start;
        timedFrame(dt);
        ++attemptFrame;
        if (engine.quitRequested()) break;

        if (reload) reload->AfterFrame();
        bool wasStarted = watch.started();
        watch.AfterFrame(dt);
        if (gameScene && !wasStarted && watch.started()) {
            // "Main" is up: taps and replays count from here, and so does a recording.
            if (scripted) pointer.Play(attemptAt(current).replay.input, true);
            if (inspector && !options.inspect.empty()) inspector->SetOpen(true);
            if (!options.recordPath.empty()) {
                eng::render::ScreenSize size = eng::render::Screen();
                pointer.StartRecording(size.width, size.height);
            }
        }
        if (endsWhenIdle && failure.empty() && watch.started()) {
            const bool inputLeft = scripted && !pointer.playbackFinished();
            idleSeconds = inputLeft || watch.report().state != lastState ? 0.0f : idleSeconds + dt;
            lastState = watch.report().state;
            if (idleSeconds >= kIdleLimit) {
                eng::log::Warning(fmt::format(
                    "No more input, and the attempt has waited in {} for {:.0f} s: ending the run.",
                    lastState, kIdleLimit));
                break;
            }
        }
        if (endsWithAttempt && watch.finished()) {
            if (!lastAttempt) {
                endAttempt();
                startAttempt();
                attemptFrame = kFirstFrameOfLaterAttempts;
                continue;
            }
            // The attempt is over before the frame limit: the screenshot shows this moment.
            if (shotOnly && !shotOpened) {
                openShot();
                timedFrame(options.frameDelta);
            }
            break;
        }
        if (realTime) Pace(start, engine.time().pacedFrameRate());
    }
    if (current < attemptCount) endAttempt();
    total.attempts =
        static_cast<int>(std::min<int64_t>(playedAttempts, std::numeric_limits<int>::max()));
    total.runsOmitted = playedAttempts - static_cast<int64_t>(total.runs.size());
    total.failedAttemptsOmitted = failedCount - static_cast<int64_t>(total.failedAttempts.size());
    total.several = several;
    total.wallMs = (frameSeconds - (engine.time().loadSeconds - loadSecondsBefore)) * 1000.0;
    const FrameTimes::Summary all = frameTimes.All();
    total.worstFrameMs = all.worstMs;
    total.medianFrameMs = all.medianMs;
    total.worstFrame = all.worstFrame;
    total.peakRssMb = PeakResidentMegabytes();
    total.peakVirtualMb = PeakVirtualMegabytes();
    total.drawnFrames = drawnFrames;
    total.drawCalls = drawCalls;
    total.shadowDrawCalls = shadowDrawCalls;

    if (failure.empty() && !options.recordPath.empty()) {
        recorded.input = pointer.recording();
        std::string error;
        if (!recorded.Save(options.recordPath, error)) failure = "recording: " + error;
    }
    if (failure.empty() && !options.frameTimesPath.empty()) {
        std::string error;
        if (!eng::files::WriteFileAtomic(options.frameTimesPath, frameTimes.Lines(), &error))
            failure = "frame times: " + error;
    }
    if (failure.empty() && !options.screenshot.empty() &&
        !eng::render::SaveScreenshot(options.screenshot))
        failure = fmt::format("the screenshot '{}' could not be written", options.screenshot);
    engine.NotifyAppQuit();
    if (several) {
        for (const std::string& f : total.failedAttempts)
            eng::log::Error(f + ": the attempt did not complete");
        if (total.failedAttemptsOmitted > 0)
            eng::log::Error(fmt::format("... and {} more attempts that did not complete",
                                        total.failedAttemptsOmitted));
    }
    if (options.reportJson) std::cout << total.ToJson() << std::endl;
    if (failure.empty() && several) {
        if (!total.sameEndState)
            failure = "the attempts of one replay did not all end in the same state";
        if (!total.completed)
            failure =
                fmt::format("{} of {} attempts did not complete", failedCount, playedAttempts);
    } else if (failure.empty() && replaying && options.reportJson && !total.completed) {
        failure = fmt::format("the replay '{}' did not finish its level (it ended in {})",
                              options.replayPath, total.state.empty() ? "no level" : total.state);
    }
    if (failure.empty() && AllocationFailures() > 0) failure = kOutOfMemory;
    return failure.empty() ? 0 : FailRun(failure);
}

}  // namespace app
