// Targets that play what they load: a level template or a replay from the fuzzer's bytes is
// played by the real game, headless, for a few hundred frames with taps, so that values that
// load fine but break the game only once it runs (a turn lasting 1e-30 s, a coin worth two
// billion) are found too. Each input gets a fresh engine, as each attempt of a player would.
#include <cstdint>
#include <random>
#include <string>

#include "FuzzWorld.h"
#include "app/HeadlessAttempt.h"
#include "app/Session.h"
#include "content/AssetDatabase.h"
#include "content/ContentError.h"
#include "content/Json.h"
#include "core/Log.h"
#include "platform/PrefsService.h"
#include "render/Screen.h"

namespace fuzz {

namespace {

/// Frames each input plays: long enough for pieces to turn, saws to slide and the ragdoll to
/// fly and land a few times, short enough for thousands of levels an hour.
constexpr int kPlayFrames = 600;

/// Taps at moments drawn from the bytes themselves, so an input always plays the same way.
eng::input::InputScript TapsFor(const uint8_t* data, size_t size, int width, int height) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    std::mt19937 rng(h);
    std::uniform_int_distribution<int> gap(10, 80);
    std::vector<int64_t> frames;
    for (int64_t f = gap(rng); f < kPlayFrames; f += gap(rng)) frames.push_back(f);
    return app::TapFrameScript(frames, width, height);
}

int64_t gPlayed = 0;

void Quiet() {
    eng::log::SetEcho(false);
    eng::log::SetCapture(false);
}

}  // namespace

int64_t PlayedInputs() {
    return gPlayed;
}

/// The bytes are the first level's template (prefabs/levels/level01.prefab.json), played
/// from the start of the level list with taps.
int FuzzLevelPlay(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::content::Json doc;
    try {
        doc = eng::content::ParseJson(text, "prefabs/levels/level01.prefab.json");
    } catch (const eng::content::ContentError&) {
        return 0;  // the prefab target covers the parse
    }
    World::Release();  // one engine at a time: this input's own
    Quiet();
    app::Options options;
    options.level = 0;
    app::HeadlessAttempt attempt(options);
    if (eng::content::AssetDatabase* db = eng::content::FindAssets())
        db->UseDocument("prefabs/levels/level01.prefab.json", std::move(doc));
    // A level that does not load or cannot start is refused: the run ends there, as the game's.
    if (!attempt.Start(120)) return 0;
    ++gPlayed;
    const eng::render::ScreenSize screen = eng::render::Screen();
    attempt.Play(TapsFor(data, size, screen.width, screen.height));
    for (int i = 0; i < kPlayFrames && !attempt.watch().finished(); ++i) attempt.Frame();
    return 0;
}

/// The bytes are a replay file: a replay that reads is played for a few hundred frames, its
/// level, stored progress, seed, frame step and input as given.
int FuzzReplayPlay(const uint8_t* data, size_t size) {
    app::Replay replay;
    std::string error;
    if (!replay.FromJson(std::string(reinterpret_cast<const char*>(data), size), error)) return 0;
    World::Release();
    Quiet();
    app::HeadlessAttempt attempt(app::Options{}, replay);
    if (!attempt.Start(120)) return 0;
    ++gPlayed;
    attempt.Play(replay.input);
    for (int i = 0; i < kPlayFrames && !attempt.watch().finished(); ++i) attempt.Frame();
    return 0;
}

}  // namespace fuzz
