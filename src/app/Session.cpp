#include "app/Session.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "core/Engine.h"
#include "core/Transform.h"

namespace app {

std::string Replay::ToJson() const {
    nlohmann::json j;
    j["format"] = "magnethop-replay 1";
    j["level"] = level;
    j["failedLevel"] = failedLevel;
    j["lastLevel"] = lastLevel;
    j["seed"] = seed;
    j["frameDelta"] = frameDelta;
    j["input"] = input.ToText();
    return j.dump(2) + "\n";
}

bool Replay::FromJson(const std::string& text, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    if (j.value("format", "") != "magnethop-replay 1") {
        error = "format: expected \"magnethop-replay 1\"";
        return false;
    }
    try {
        level = j.at("level").get<int>();
        failedLevel = j.value("failedLevel", -1);
        lastLevel = j.value("lastLevel", 0);
        seed = j.at("seed").get<uint32_t>();
        frameDelta = j.value("frameDelta", 1.0f / 60.0f);
        if (!(frameDelta > 0.0f && frameDelta < 1.0f)) {
            error = "frameDelta: expected seconds between 0 and 1";
            return false;
        }
        std::string inputError;
        if (!input.FromText(j.at("input").get<std::string>(), inputError)) {
            error = "input: " + inputError;
            return false;
        }
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool Replay::Save(const std::string& path, std::string& error) const {
    std::ofstream out(path, std::ios::binary);
    out << ToJson();
    if (!out) error = "cannot write " + path;
    return static_cast<bool>(out);
}

bool Replay::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!FromJson(ss.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

eng::input::InputScript TapScript(const std::vector<float>& times, float frameDelta, int width,
                                  int height) {
    eng::input::InputScript s;
    s.screenWidth = width;
    s.screenHeight = height;
    eng::Vec2 centre(width * 0.5f, height * 0.5f);
    for (float t : times) s.Tap(static_cast<int64_t>(t / frameDelta + 0.5f), centre, 1);
    return s;
}

bool ParseTapTimes(const std::string& text, std::vector<float>& out) {
    out.clear();
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        try {
            size_t used = 0;
            float t = std::stof(item, &used);
            if (used != item.size() || !(t >= 0.0f)) return false;
            out.push_back(t);
        } catch (...) {
            return false;
        }
    }
    return !out.empty() || text.empty();
}

std::string RunReport::ToJson() const {
    nlohmann::ordered_json j;
    j["completed"] = completed;
    j["failed"] = failed;
    j["levelNumber"] = levelNumber;
    j["levelIndex"] = levelIndex;
    j["time"] = std::round(static_cast<double>(time) * 1000.0) / 1000.0;
    j["taps"] = taps;
    j["coins"] = coins;
    j["state"] = state;
    j["holding"] = holding;
    j["runners"] = nlohmann::ordered_json::array();
    for (const RunnerReport& r : runners)
        j["runners"].push_back({{"state", r.state}, {"surface", r.surface}, {"rank", r.rank}});
    j["bonusIndex"] = bonusIndex;
    j["frames"] = frames;
    j["wallMs"] = std::round(wallMs * 1000.0) / 1000.0;
    j["peakRssMb"] = std::round(peakRssMb * 10.0) / 10.0;
    j["attempts"] = attempts;
    j["failedAttempts"] = failedAttempts;
    if (several) {
        j["sameEndState"] = sameEndState;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const AttemptSummary& a : runs) {
            nlohmann::ordered_json r;
            r["replay"] = a.replay;
            r["completed"] = a.completed;
            r["time"] = std::round(static_cast<double>(a.time) * 1000.0) / 1000.0;
            r["frames"] = a.frames;
            r["endState"] = fmt::format("{:016x}", a.endState);
            list.push_back(std::move(r));
        }
        j["runs"] = std::move(list);
    }
    return j.dump();
}

namespace {
// FNV-1a over raw bytes: float bits, so any difference at all shows.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
};

void AddSubtree(Fnv& f, const eng::Transform& t) {
    f.Add(static_cast<uint8_t>(t.gameObject().activeSelf()));
    const eng::Vec3& p = t.localPosition();
    const eng::Quat& q = t.localRotation();
    const eng::Vec3& s = t.localScale();
    const float v[10] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z};
    f.Add(v, sizeof v);
    f.Add(t.children().size());
    for (const eng::Transform* c : t.children()) AddSubtree(f, *c);
}
}  // namespace

double PeakResidentMegabytes() {
    // The kernel's high-water mark of this process's own memory: unlike getrusage, it does not
    // count the parent's pages a spawned child shared before its exec.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

uint64_t SceneFingerprint() {
    Fnv f;
    const eng::Scene& scene = eng::scenes::Active();
    f.Add(scene.roots().size());
    for (const eng::Transform* root : scene.roots()) AddSubtree(f, *root);
    return f.h;
}

}  // namespace app
