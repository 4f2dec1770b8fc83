/*
 * Turns a recorded run into JSON and back, turns tap times into an input script, writes the run
 * summary as JSON, and hashes the scene's state. A replay read from disk goes through Load, which
 * reads the file, and FromJson, which checks it and fills the object as its last step. Scripted
 * taps take the other way in: ParseTapTimes checks the text and TapScript turns the seconds into
 * frames. The report is plain data when ToJson formats it, while the memory figures and the scene
 * fingerprint are read from the live process and the active scene at the moment of the call.
 */
#include "app/Session.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Json.h"
#include "core/Engine.h"
#include "core/Files.h"
#include "core/Transform.h"

namespace app {

std::string Replay::ToJson() const {
    nlohmann::json j;
    // FromJson compares this tag as a whole string, so changing it here alone makes saved replays
    // unreadable.
    j["format"] = "magnethop-replay 1";
    j["level"] = level;
    j["failedLevel"] = failedLevel;
    j["lastLevel"] = lastLevel;
    j["seed"] = seed;
    j["frameDelta"] = frameDelta;
    j["input"] = input.ToText();
    return j.dump(2) + "\n";
}

namespace {

// Replay fields are checked against their range before any conversion: a file is outside input.
bool ReadInteger(const nlohmann::json& j, const char* key, int64_t lo, int64_t hi, bool required,
                 int64_t& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) {
        // A missing optional field leaves out untouched, so the caller must preset it to the
        // default it wants.
        if (!required) return true;
        error = fmt::format("{}: missing", key);
        return false;
    }
    bool ok = false;
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this test has to come first: a value above the int64_t maximum would otherwise wrap
    // to a negative number. This branch compares with hi alone, which holds as long as lo is at
    // most 0 and hi is not negative. A number such as 3.0 is a float, enters neither branch and is
    // refused.
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        ok = u <= static_cast<uint64_t>(hi);
        if (ok) out = static_cast<int64_t>(u);
    } else if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        ok = v >= lo && v <= hi;
        if (ok) out = v;
    }
    if (!ok) error = fmt::format("{}: expected an integer from {} to {}, got {}", key, lo, hi, eng::content::ShortJson(*it));
    return ok;
}

}  // namespace

// Everything is parsed into locals and the members are assigned after the last check, so a refused
// file leaves the replay as it was.
bool Replay::FromJson(const std::string& text, std::string& error) {
    // With false as the third argument a syntax error yields a discarded value instead of an
    // exception.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    auto format = j.find("format");
    if (format == j.end() || !format->is_string() || *format != "magnethop-replay 1") {
        error = "format: expected \"magnethop-replay 1\"";
        return false;
    }
    constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
    // These presets are what absent optional fields end up as: failedLevel -1 and lastLevel 0.
    int64_t lvl = 0, failed = -1, last = 0, sd = 0;
    if (!ReadInteger(j, "level", 0, kMax32, true, lvl, error) ||
        !ReadInteger(j, "failedLevel", -1, kMax32, false, failed, error) ||
        !ReadInteger(j, "lastLevel", 0, kMax32, false, last, error) ||
        !ReadInteger(j, "seed", 0, std::numeric_limits<uint32_t>::max(), true, sd, error))
        return false;
    double delta = 1.0 / 60.0;
    if (auto it = j.find("frameDelta"); it != j.end()) {
        // The float the run steps by is what must lie in the range (0.1 reads as a bit more);
        // the double is narrowed only once it is known to fit.
        const double d = it->is_number() ? it->get<double>() : 0.0;
        // The limits are compared as floats because 0.001f is really about 0.00100000005: a file's
        // 0.001, compared as a double, would fall below the minimum and be refused.
        if (!it->is_number() || !(d > 0.0 && d < 1.0) || static_cast<float>(d) < kMinFrameDelta ||
            static_cast<float>(d) > kMaxFrameDelta) {
            error =
                fmt::format("frameDelta: expected seconds from {} to {} (1/1000 to 1/10), got {}",
                            kMinFrameDelta, kMaxFrameDelta, eng::content::ShortJson(*it));
            return false;
        }
        delta = it->get<double>();
    }
    auto input = j.find("input");
    if (input == j.end() || !input->is_string()) {
        error = "input: expected the input script as a string";
        return false;
    }
    eng::input::InputScript script;
    std::string inputError;
    if (!script.FromText(input->get_ref<const std::string&>(), inputError)) {
        error = "input: " + inputError;
        return false;
    }
    // A replay must end: its events within its length, its length within an hour of play.
    const int64_t maxFrames = MaxReplayFrames(static_cast<float>(delta));
    if (script.length > maxFrames) {
        error = fmt::format(
            "input: 'end {}' would run for {:.3g} s of game time; a replay lasts at "
            "most {} s ({} frames of {:.4g} s)",
            script.length, static_cast<double>(script.length) * delta, kMaxReplaySeconds, maxFrames,
            delta);
        return false;
    }
    const int64_t lastFrame = script.empty() ? 0 : script.events().back().frame;
    // A length of 0 means the script sets no end, so its events are held to the longest replay
    // instead. An event on the end frame itself is still accepted.
    const int64_t end = script.length > 0 ? script.length : maxFrames;
    if (lastFrame > end) {
        error = script.length > 0
                    ? fmt::format("input: an event at frame {} comes after the run's end (end {})",
                                  lastFrame, script.length)
                    : fmt::format(
                          "input: an event at frame {} comes after {} s of game time, "
                          "the longest a replay runs ({} frames of {:.4g} s)",
                          lastFrame, kMaxReplaySeconds, maxFrames, delta);
        return false;
    }
    // The range checks above make these narrowing casts lossless.
    level = static_cast<int>(lvl);
    failedLevel = static_cast<int>(failed);
    lastLevel = static_cast<int>(last);
    seed = static_cast<uint32_t>(sd);
    frameDelta = static_cast<float>(delta);
    // The local iterator named input hides the member, hence this->.
    this->input = std::move(script);
    return true;
}

bool Replay::Save(const std::string& path, std::string& error) const {
    return eng::files::WriteFileAtomic(path, ToJson(), &error);
}

bool Replay::Load(const std::string& path, std::string& error) {
    std::string text;
    if (eng::files::ReadFile(path, eng::files::kReplayCap, text, &error) !=
        eng::files::ReadStatus::Ok) {
        error = "replay " + error;
        return false;
    }
    if (!FromJson(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

int64_t MaxReplayFrames(float frameDelta) {
    // Rounding up absorbs the error of the float step: 3600 s at 1/60 gives about 215999.99, which
    // truncation would turn into 215999 frames instead of 216000.
    return static_cast<int64_t>(std::ceil(kMaxReplaySeconds / static_cast<double>(frameDelta)));
}

eng::input::InputScript TapScript(const std::vector<float>& times, float frameDelta, int width,
                                  int height) {
    eng::input::InputScript s;
    s.screenWidth = width;
    s.screenHeight = height;
    eng::Vec2 centre(width * 0.5f, height * 0.5f);
    for (float t : times) {
        // Times come from the command line: out-of-range values end up at the far frames
        // instead of converting to an integer that cannot hold them.
        const double frame = static_cast<double>(t) / static_cast<double>(frameDelta) + 0.5;
        const double last = static_cast<double>(std::numeric_limits<int32_t>::max());
        // The 0.5 added above makes this truncation round to the nearest frame: 0.5 s at 1/60
        // gives about 29.999998, then 30.499998, so frame 30. Negative values and NaN fail both
        // comparisons and land on frame 0.
        s.Tap(frame >= 0.0 && frame <= last ? static_cast<int64_t>(frame)
                                            : (frame > last ? static_cast<int64_t>(last) : 0),
              centre, 1);
    }
    return s;
}

// Empty text is valid and means no taps. After false, out may still hold the items before the bad
// one, so use it only after true.
bool ParseTapTimes(const std::string& text, std::vector<float>& out) {
    out.clear();
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        try {
            size_t used = 0;
            float t = std::stof(item, &used);
            // The used count rejects trailing characters, as in "1.5x", where 3 of 4 are read. The
            // negated range test also rejects NaN, which stof accepts as text.
            if (used != item.size() || !(t >= 0.0f && t <= kMaxTapTime)) return false;
            out.push_back(t);
        } catch (...) {
            // stof throws both for an item without a number, as between two commas, and for one
            // too large for a float.
            return false;
        }
    }
    return !out.empty() || text.empty();
}

std::string RunReport::ToJson() const {
    // The ordered type keeps the keys in the order they are assigned below, where plain json would
    // sort them by name.
    nlohmann::ordered_json j;
    j["completed"] = completed;
    j["failed"] = failed;
    j["levelNumber"] = levelNumber;
    j["levelIndex"] = levelIndex;
    // Rounds to milliseconds: 12.34567 becomes 12345.67, then 12346, then 12.346. The other
    // rounded figures work the same way with their own number of decimals.
    j["time"] = std::round(static_cast<double>(time) * 1000.0) / 1000.0;
    j["taps"] = taps;
    j["coins"] = coins;
    j["state"] = state;
    j["holding"] = holding;
    j["runners"] = nlohmann::ordered_json::array();
    // A braced list of pairs that each start with a string becomes a JSON object, so every runner
    // is one object in the array.
    for (const RunnerReport& r : runners)
        j["runners"].push_back({{"state", r.state}, {"surface", r.surface}, {"rank", r.rank}});
    j["place"] = place;
    j["bonusIndex"] = bonusIndex;
    // Both keys are left out unless a failure position was recorded, so a reader must treat them
    // as optional.
    if (failed && hasFailedAt) {
        auto mm = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
        j["failedAt"] = {mm(failedAt.x), mm(failedAt.y), mm(failedAt.z)};
        j["failedHop"] = failedHop;
    }
    j["playerAlive"] = playerAlive;
    j["frames"] = frames;
    j["wallMs"] = std::round(wallMs * 1000.0) / 1000.0;
    j["worstFrameMs"] = std::round(worstFrameMs * 10000.0) / 10000.0;
    j["medianFrameMs"] = std::round(medianFrameMs * 10000.0) / 10000.0;
    j["worstFrame"] = worstFrame;
    j["peakRssMb"] = std::round(peakRssMb * 10.0) / 10.0;
    j["peakVirtualMb"] = std::round(peakVirtualMb * 10.0) / 10.0;
    // With no drawn frames the divisor is 1, which avoids dividing by zero. Otherwise the averages
    // keep two decimals: 250 calls over 3 frames give 83.33.
    const double drawn = drawnFrames > 0 ? static_cast<double>(drawnFrames) : 1.0;
    j["drawCallsPerFrame"] = std::round(static_cast<double>(drawCalls) * 100.0 / drawn) / 100.0;
    j["shadowDrawCallsPerFrame"] =
        std::round(static_cast<double>(shadowDrawCalls) * 100.0 / drawn) / 100.0;
    j["attempts"] = attempts;
    j["failedAttempts"] = failedAttempts;
    if (failedAttemptsOmitted > 0) j["failedAttemptsOmitted"] = failedAttemptsOmitted;
    if (several) {
        j["sameEndState"] = sameEndState;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const AttemptSummary& a : runs) {
            nlohmann::ordered_json r;
            r["replay"] = a.replay;
            r["completed"] = a.completed;
            r["time"] = std::round(static_cast<double>(a.time) * 1000.0) / 1000.0;
            r["frames"] = a.frames;
            // Written as 16 hex digits in a string, because JSON readers that hold numbers as
            // doubles are exact only up to 2^53.
            r["endState"] = fmt::format("{:016x}", a.endState);
            r["outOfViewFrames"] = a.framing.outOfViewFrames;
            r["blindHops"] = a.framing.blindHops;
            r["runnersOutOfViewFrames"] = a.framing.runnersOutOfViewFrames;
            r["worstFrameMs"] = std::round(a.worstFrameMs * 10000.0) / 10000.0;
            r["medianFrameMs"] = std::round(a.medianFrameMs * 10000.0) / 10000.0;
            r["worstFrame"] = a.worstFrame;
            list.push_back(std::move(r));
        }
        j["runs"] = std::move(list);
        if (runsOmitted > 0) j["runsOmitted"] = runsOmitted;
    }
    j["outOfViewFrames"] = framing.outOfViewFrames;
    j["hops"] = framing.hops;
    j["blindHops"] = framing.blindHops;
    j["blindHopTargets"] = framing.blindHopTargets;
    j["runnersOutOfViewFrames"] = framing.runnersOutOfViewFrames;
    // Dumped without indentation, so the whole report is a single line.
    return j.dump();
}

namespace {
// FNV-1a over raw bytes: float bits, so any difference at all shows.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // The xor comes before the multiplication, and the unsigned product wraps modulo 2^64.
        // Each step builds on the last, so the order of the bytes matters.
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    // Hashes the object's own bytes, so use it for types without padding, whose contents would be
    // unpredictable.
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
};

// Walks depth first, parent before children.
void AddSubtree(Fnv& f, const eng::Transform& t) {
    f.Add(static_cast<uint8_t>(t.gameObject().activeSelf()));
    const eng::Vec3& p = t.localPosition();
    const eng::Quat& q = t.localRotation();
    const eng::Vec3& s = t.localScale();
    // Copying into one array leaves no padding among the hashed bytes. Since bits are compared,
    // 0.0 and -0.0 count as different.
    const float v[10] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z};
    f.Add(v, sizeof v);
    // The child count keeps the shape in the hash: without it, a parent with one child would hash
    // like two siblings with the same values.
    f.Add(t.children().size());
    for (const eng::Transform* c : t.children()) AddSubtree(f, *c);
}
}  // namespace

namespace {
// The field name must include its colon, since it is matched as a line prefix and the number is
// read right after it. strtod skips the blanks and stops at the unit; the kernel reports kB, so
// "VmHWM: 20480 kB" gives 20. If the file cannot be opened or lacks the field, the result is 0.
double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0) return std::strtod(line.c_str() + n, nullptr) / 1024.0;
    return 0.0;
}
}  // namespace

double PeakResidentMegabytes() {
    // The kernel's high-water mark of this process's own memory: unlike getrusage, it does not
    // count the parent's pages a spawned child shared before its exec.
    return StatusMegabytes("VmHWM:");
}

double PeakVirtualMegabytes() {
    return StatusMegabytes("VmPeak:");
}

// Names and component data other than the transform are not hashed, so equal values mean equal
// flags, poses and hierarchy, not equal game logic. Reordering roots or children changes the
// value.
uint64_t SceneFingerprint() {
    Fnv f;
    const eng::Scene& scene = eng::scenes::Active();
    f.Add(scene.roots().size());
    for (const eng::Transform* root : scene.roots()) AddSubtree(f, *root);
    return f.h;
}

}  // namespace app
