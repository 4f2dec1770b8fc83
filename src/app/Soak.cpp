// The soak: the real game loop, headless, attempt after attempt in one engine. Each attempt
// plays the recorded run of its level (when there is one) or random taps; a cleared level
// usually goes on to the next one, a failed one is retried. An attempt that shows no end panel
// within a few minutes of game time is stuck.
#include "app/Soak.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>

#include "app/Application.h"
#include "app/AttemptWatch.h"
#include "app/GameTypes.h"
#include "app/OutOfMemory.h"
#include "app/Session.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/AssetDatabase.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "platform/PointerInput.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "render/Screen.h"

namespace app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
/// Game seconds after which an attempt without an end panel counts as stuck: far longer than
/// any level takes, even with a slow random tapper.
constexpr float kStuckSeconds = 240.0f;
/// Resident memory may grow this much past its level after warm-up (caches fill, pools widen).
constexpr double kRssBoundMiB = 32.0;
/// Landing on the same connector of the same piece this many times in a row, with nothing else
/// in between, is a trap of the level: no tap leads anywhere else.
constexpr int kTrapReturns = 12;

/// Watches where the ragdoll lands during one attempt.
class Landings {
public:
    void Reset() {
        wasHolding_ = false;
        last_ = {};
        returns_ = 0;
    }
    /// Call once per frame; true once the same landing has repeated kTrapReturns times.
    bool Trapped(const PlayerController* pc) {
        const bool holding = pc && pc->activeMagnet;
        if (holding && !wasHolding_) {
            const eng::HandleId at = pc->targetConnector.id();
            returns_ = at == last_ ? returns_ + 1 : 0;
            last_ = at;
            piece_ = pc->currStickable ? pc->currStickable->gameObject().Path() : "the finish";
        }
        wasHolding_ = holding;
        return returns_ >= kTrapReturns;
    }
    const std::string& piece() const { return piece_; }

private:
    bool wasHolding_ = false;
    eng::HandleId last_;
    int returns_ = 0;
    std::string piece_;
};

double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

/// Bytes the allocator has handed out and not taken back: unlike RSS, blind to fragmentation,
/// so a growing heap is a leak and a growing RSS beside a flat heap is not. Large blocks (a
/// long vector's buffer) come straight from mmap and count too.
double HeapMiB() {
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

/// The recorded runs of the shipped levels, by the level list entry they play.
std::map<int, Replay> LoadReplays(const std::string& assetRoot) {
    std::map<int, Replay> out;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(assetRoot + "/levels/replays", ec)) {
        const std::string path = entry.path().string();
        if (path.size() < 12 || path.compare(path.size() - 12, 12, ".replay.json") != 0) continue;
        Replay r;
        std::string error;
        if (!r.Load(path, error)) continue;  // `magnethop check` reports broken replays
        out[r.failedLevel >= 0 ? r.failedLevel : r.level] = std::move(r);
    }
    return out;
}

/// Taps at random moments, from shortly after the start until long after any level ends.
eng::input::InputScript RandomTaps(std::mt19937& rng) {
    eng::render::ScreenSize size = eng::render::Screen();
    std::uniform_real_distribution<float> first(0.2f, 1.2f), gap(0.15f, 1.8f);
    std::vector<float> times;
    for (float t = first(rng); t < kStuckSeconds; t += gap(rng)) times.push_back(t);
    return TapScript(times, kFrame, size.width, size.height);
}

bool PanelShown(GAME_STATE s) {
    return s == GAME_STATE::LEVEL_COMPLETE_PANEL || s == GAME_STATE::LEVEL_FAILED_PANEL;
}

int Fail(const std::string& what) {
    std::cerr << "magnethop soak: " << what << std::endl;
    return 1;
}

}  // namespace

int RunSoak(const SoakOptions& soak) {
    Options options;
    options.headless = true;
    options.seed = soak.seed;
    options.assetRoot = soak.assetRoot;
    const std::string root = soak.assetRoot.empty() ? DefaultAssetRoot() : soak.assetRoot;
    const std::map<int, Replay> replays = LoadReplays(root);

    RegisterAllTypes();
    eng::EngineConfig config;
    config.seed = soak.seed;
    eng::Engine engine(config);
    InstallServices(engine, options);
    if (const eng::content::AssetDatabase* db = eng::content::FindAssets();
        db && !db->projectError().empty())
        return Fail(db->projectError());
    // Thousands of attempts would fill the log's in-memory capture, which only tests read.
    eng::log::SetCapture(false);
    auto& pointer = eng::input::PointerInput::Get();
    engine.RequestLoad(options.scene);
    engine.PerformPendingLoad();

    std::mt19937 rng(soak.seed);
    eng::Ref<GameController> current;
    bool ended = true;
    float attemptSeconds = 0.0f;
    int64_t done = 0, cleared = 0, failed = 0, stuck = 0, trapped = 0, replayed = 0;
    Landings landings;
    std::map<std::string, int> traps;  // piece -> attempts trapped there
    int idleFrames = 0;
    double baselineMiB = -1.0;
    const int64_t warmUp = std::max<int64_t>(200, soak.attempts / 10);
    const auto t0 = std::chrono::steady_clock::now();
    auto report = [&] {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("soak: %lld/%lld attempts (%lld cleared, %lld failed, %lld trapped, %lld "
                    "replayed), %.1f attempts/s, %lld stuck, RSS %.1f MiB, heap %.1f MiB\n",
                    static_cast<long long>(done), static_cast<long long>(soak.attempts),
                    static_cast<long long>(cleared), static_cast<long long>(failed),
                    static_cast<long long>(trapped), static_cast<long long>(replayed),
                    seconds > 0 ? done / seconds : 0.0, static_cast<long long>(stuck),
                    ResidentMiB(), HeapMiB());
        std::fflush(stdout);
    };

    while (done < soak.attempts) {
        engine.Frame(kFrame);
        if (AllocationFailures() > 0) return Fail(kOutOfMemory);
        if (engine.loadFailureCount() > 0) {
            const auto& f = engine.lastLoadFailure();
            return Fail(fmt::format("scene '{}' cannot be loaded: {}", f.scene, f.reason));
        }
        GameController* gc = FindGameController();
        if (!gc) {
            // Boot hands over to "Main" within a frame or two, and a reload takes one.
            if (++idleFrames > 600) return Fail("no GameController came up after 10 s");
            continue;
        }
        idleFrames = 0;
        if (gc != current.get()) {
            current = gc;
            if (!gc->currLevelGO) {
                const std::string& why = gc->currLevelData.levelPrefab.error();
                return Fail("the level list cannot build a level" +
                            (why.empty() ? "" : ": " + why));
            }
            ended = false;
            attemptSeconds = 0.0f;
            landings.Reset();
            if (auto* record = eng::audio::System().backendAs<eng::RecordingAudioBackend>())
                record->Clear();
            auto replay = replays.find(gc->normLevelIndex);
            if (replay != replays.end() && rng() % 100 < 40) {
                pointer.Play(replay->second.input, true);
                ++replayed;
            } else {
                pointer.Play(RandomTaps(rng), true);
            }
        }
        if (ended) continue;  // the next level or the retry is loading
        attemptSeconds += kFrame;
        // A recorded run may not finish from here (a different start); then a player goes on
        // tapping, and so does the soak.
        if (pointer.playbackFinished()) pointer.Play(RandomTaps(rng), true);
        const GAME_STATE state = gc->gameState;
        const bool over = PanelShown(state);
        const bool trap = !over && landings.Trapped(FindPlayer());
        if (!over && !trap && attemptSeconds < kStuckSeconds) continue;

        ended = true;
        ++done;
        pointer.StopPlaying();
        if (trap) {
            // The level leaves no way on: a player would restart, and so does the soak.
            ++trapped;
            ++traps[landings.piece()];
            gc->RestartLevel();
        } else if (!over) {
            ++stuck;
            std::cerr << fmt::format(
                             "magnethop soak: attempt {} (level entry {}) is stuck in {} after "
                             "{:.0f} s",
                             done, gc->normLevelIndex, GameStateName(state), attemptSeconds)
                      << std::endl;
            gc->RestartLevel();
        } else if (state == GAME_STATE::LEVEL_COMPLETE_PANEL) {
            ++cleared;
            // Mostly on to the next level, as the cleared panel's button does; sometimes the
            // same level again.
            if (rng() % 5 == 0) {
                gc->RestartLevel();
            } else {
                gc->GotoNextLevel();
            }
        } else {
            ++failed;
            gc->RestartLevel();
        }
        if (done == warmUp) baselineMiB = ResidentMiB();
        if (done % 1000 == 0 || done == soak.attempts) {
            report();
            if (baselineMiB >= 0.0 && ResidentMiB() - baselineMiB > kRssBoundMiB)
                return Fail(fmt::format("resident memory grew from {:.1f} MiB after warm-up to "
                                        "{:.1f} MiB",
                                        baselineMiB, ResidentMiB()));
        }
    }
    for (const auto& [piece, count] : traps)
        std::printf("soak: %d attempts trapped on %s: every tap from there lands on it again\n",
                    count, piece.c_str());
    if (stuck > 0) return Fail(fmt::format("{} of {} attempts were stuck", stuck, done));
    return 0;
}

}  // namespace app
