// Component and record types with a field of every kind, for the content tests and benchmark.
#pragma once

#include <string>
#include <vector>

#include "content/Content.h"
#include "content/Reflect.h"
#include "core/GameObject.h"
#include "support/SourcePath.h"

namespace eng::testing {

// The content tests share these types, which cover the kinds of value a content file can hold.
// RegisterTestTypes ties JSON keys and method names to the members of Probe, Stats and Clip, and
// has to run before content that uses them is loaded. Probe is the component that objects and
// prefabs carry, with defaults that differ from zero in many fields, and its OnCreate adds a
// record to a log shared by the whole program. Tests read that log to see what was already set at
// the time of the callback.
enum class Mood { CALM, ANGRY, SLEEPY = 7 };

struct Stats {
    int32_t hp = 10;
    float speed = 1.5f;
    std::vector<std::string> names;
};

/// A plain value asset (clips/*.clip.json).
struct Clip {
    float length = 1.0f;
};

struct CreateRecord {
    std::string name;
    // Whether target pointed at an object at the moment OnCreate ran, not later.
    bool targetSet;
};
inline std::vector<CreateRecord>& CreateLog() {
    // A static inside an inline function is one object for all files that include this header. It
    // keeps growing until a test clears it.
    static std::vector<CreateRecord> log;
    return log;
}

class Probe : public Component {
  public:
    bool flag = false;
    int32_t count = 3;
    float speed = 2.0f;
    std::string label = "probe";
    Mood mood = Mood::CALM;
    Vec2 size{1.0f, 1.0f};
    Vec3 offset{0.0f};
    Quat turn{1, 0, 0, 0};
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t mask = 0;
    Gradient fade;
    Stats stats;
    std::vector<int32_t> numbers;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Probe> peer;
    std::vector<Ref<GameObject>> list;
    Ref<GameObject> templ;
    // The same asset type held two ways, by plain pointer and by shared_ptr, so that both kinds of
    // field are covered.
    const Clip* clip = nullptr;
    std::shared_ptr<const Clip> sharedClip;
    Event onHit;

    // Not registered as a field, so content cannot set it; it changes only through Ping.
    int pings = 0;
    void Ping() { ++pings; }
    void SetCount(int v) { count = v; }
    void Aim(GameObject* g) { target = g; }
    void SetLabel(const std::string& s) { label = s; }
    void Toggle(bool b) { flag = b; }
    // Multiplies instead of setting, so repeated calls add up: from 2.0, two calls with 1.5 give
    // 4.5.
    void Scale(float f) { speed *= f; }

    void OnCreate() override {
        CreateLog().push_back({gameObject().name(), static_cast<bool>(target)});
    }
};

/// A component without reflected fields.
class Plain : public Component {};

inline void RegisterTestTypes() {
    using content::FieldHint;
    // Names are paired with values explicitly, since SLEEPY is 7 and not the third number in
    // sequence.
    content::ReflectEnum<Mood>(
        {{"CALM", Mood::CALM}, {"ANGRY", Mood::ANGRY}, {"SLEEPY", Mood::SLEEPY}});
    content::Reflect<Stats>()
        .Field("hp", &Stats::hp)
        .Field("speed", &Stats::speed)
        .Field("names", &Stats::names);
    content::Reflect<Clip>().Field("length", &Clip::length);
    // Ties Clip to files in clips/ that end in .clip.json.
    content::RegisterValueAsset<Clip>("Clip", "clips/", ".clip.json");
    // Keys equal the member names except "template", a C++ keyword, which maps to templ. The mask
    // is a plain uint32_t, so its type alone would not mark it as a layer mask; the hint does.
    content::Reflect<Probe>()
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("mood", &Probe::mood)
        .Field("size", &Probe::size)
        .Field("offset", &Probe::offset)
        .Field("turn", &Probe::turn)
        .Field("tint", &Probe::tint, FieldHint::Color)
        .Field("mask", &Probe::mask, FieldHint::LayerMask)
        .Field("fade", &Probe::fade)
        .Field("stats", &Probe::stats)
        .Field("numbers", &Probe::numbers)
        .Field("target", &Probe::target)
        .Field("anchor", &Probe::anchor)
        .Field("peer", &Probe::peer)
        .Field("list", &Probe::list)
        .Field("template", &Probe::templ)
        .Field("clip", &Probe::clip)
        .Field("sharedClip", &Probe::sharedClip)
        .Field("onHit", &Probe::onHit)
        .Method("Ping", &Probe::Ping)
        .Method("SetCount", &Probe::SetCount)
        .Method("Aim", &Probe::Aim)
        .Method("SetLabel", &Probe::SetLabel)
        .Method("Toggle", &Probe::Toggle)
        .Method("Scale", &Probe::Scale);
    // With no fields to reflect, the type is registered as a component directly.
    components::Register<Plain>();
}

// Filled in during static initialisation, so static initialisers in other files must not rely on
// it.
inline const std::string kGoodAssets = mh::SourcePath("tests/fixtures/content/good");

}  // namespace eng::testing
