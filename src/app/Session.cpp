#include "app/Session.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <cmath>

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
    return j.dump();
}

}  // namespace app
