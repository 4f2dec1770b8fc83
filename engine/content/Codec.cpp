/*
 * Holds the non-template side of the field codecs: shared helpers that check a JSON value's type
 * and range, load the asset a string names and turn values back to JSON, plus the bodies for
 * rotations, colours and layer masks. The templates in the header call down into these helpers. A
 * bad value ends in the read context's Fail, which throws, so code after a check can rely on what
 * was checked. The array readers open a PathStep per element, so an error names the index it came
 * from.
 */
#include "content/Codec.h"

#include <fmt/format.h>

#include <cstdlib>

#include "content/AssetDatabase.h"
#include "core/Layers.h"

namespace eng::content {
namespace detail {

void Expected(ReadContext& c, std::string_view what, const Json& got) {
    c.Fail(fmt::format("expected {}, got {}", what, DescribeJsonType(got)));
}

// Whole numbers are accepted too. The value is checked as a double before narrowing, so 1e39 is
// refused instead of turning into infinity. The limit lies just under the largest float, which
// keeps the cast in range.
float ReadFloat(const Json& j, ReadContext& c) {
    if (!j.is_number()) Expected(c, "a number", j);
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) c.Fail("number out of range for a float");
    return static_cast<float>(d);
}

// The unsigned test must come first, because the JSON library also counts unsigned values as
// integers: 18446744073709551615 fetched as int64_t would wrap to -1 and could pass the range
// check. That branch does not look at lo, so lo must be zero or below.
int64_t ReadInteger(const Json& j, ReadContext& c, int64_t lo, int64_t hi) {
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi))
            c.Fail(fmt::format("number {} out of range {}..{}", u, lo, hi));
        return static_cast<int64_t>(u);
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) c.Fail(fmt::format("number {} out of range {}..{}", v, lo, hi));
        return v;
    }
    // A number written as 3.0 is stored as a float and refused here, even though it is whole.
    if (j.is_number_float()) c.Fail(fmt::format("expected an integer, got {}", j.get<double>()));
    Expected(c, "an integer", j);
}

Json FloatJson(float f) {
    // JSON has no NaN or infinity, so these become null.
    if (!std::isfinite(f)) return nullptr;
    // The shortest text that reads back as the same float, so files say 0.3, not 0.30000001.
    std::string s = fmt::format("{}", f);
    return std::strtod(s.c_str(), nullptr);
}

// The count must match exactly and out must have room for n floats. When an element fails, the
// ones before it have already been written to out.
void ReadFloats(const Json& j, float* out, int n, ReadContext& c) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        Expected(c, fmt::format("an array of {} numbers", n), j);
    for (int i = 0; i < n; ++i) {
        PathStep step(c, static_cast<size_t>(i));
        out[i] = ReadFloat(j[i], c);
    }
}

Json FloatsJson(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(FloatJson(v[i]));
    return a;
}

// "a.json" passes and a bare ".json" does not. Reference fields use this to tell a prefab path
// from an object path, so an object path with this ending is taken for an asset.
bool LooksLikeAssetPath(std::string_view s) {
    return s.size() > 5 && s.substr(s.size() - 5) == ".json";
}

const Asset* LoadAssetAt(const Json& j, ReadContext& c) {
    if (!j.is_string()) Expected(c, "an asset path", j);
    AssetDatabase* db = c.assets();
    if (!db) c.Fail("no asset database to load '" + j.get<std::string>() + "'");
    try {
        return db->LoadOrThrow(j.get_ref<const std::string&>());
    } catch (const ContentError& e) {
        // Failing again through c adds the place in the referring file to the message of the asset
        // that did not load.
        c.Fail(e.what());
    }
}

const PrefabAsset& PrefabAt(const std::string& path, ReadContext& c) {
    const Asset* a = LoadAssetAt(Json(path), c);
    auto* prefab = dynamic_cast<const PrefabAsset*>(a);
    if (!prefab) c.Fail(fmt::format("asset '{}' is a {}, expected a prefab", path, a->kind()));
    // The asset stays cached even if its root object was destroyed, so the root is checked on each
    // use.
    if (!prefab->root.get()) c.Fail(fmt::format("prefab '{}' has been destroyed", path));
    return *prefab;
}

GameObject& TemplateRootAt(const std::string& path, ReadContext& c) {
    return *PrefabAt(path, c).root.get();
}

// Gives null for a null pointer, without a database, or for an address the database does not know.
Json AssetPathJson(const void* assetOrValue, WriteContext& w) {
    if (!assetOrValue) return nullptr;
    if (w.assets())
        if (const std::string* p = w.assets()->PathOf(assetOrValue)) return *p;
    return nullptr;
}

std::string NoComponent(const GameObject& go, const std::string& type) {
    return fmt::format("object '{}' has no {}", go.Path(), type);
}

// Matches the exact type name, not a base class, and the first live component in order wins.
Component* FindComponentNamed(const GameObject& go, std::string_view type) {
    for (const auto& c : go.components())
        if (c->TypeName() == type && !c->isDestroyed()) return c.get();
    return nullptr;
}

}  // namespace detail

void Codec<Quat>::Read(const Json& j, Quat& v, ReadContext& c) {
    Vec3 e;
    detail::ReadFloats(j, &e[0], 3, c);
    v = math::Euler(e);
}

Json Codec<Quat>::Write(const Quat& v, WriteContext&) {
    Vec3 e = math::ToEuler(v);
    // Whole thousandths of a degree: 90 stays 90 instead of 89.99999.
    for (int i = 0; i < 3; ++i) {
        e[i] = std::round(e[i] * 1000.0f) / 1000.0f;
        // Runs after the rounding because rounding can reach the full turn: 359.9996 becomes 360,
        // then 0.
        if (e[i] >= 360.0f) e[i] -= 360.0f;
        if (e[i] == 0.0f) e[i] = 0.0f;  // no "-0" in files
    }
    return detail::FloatsJson(&e[0], 3);
}

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

void ColorCodec::Read(const Json& j, Color& v, ReadContext& c) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each step takes two digits for channel k. "#ff8000" gives 255, 128 and 0, so 1,
            // 0.502 and 0, and alpha keeps its 1. Both allowed lengths are odd, so s[i + 1] stays
            // inside the string.
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                // The loop goes on with a meaningless channel value, which is dropped because ok
                // is now false.
                if (hi < 0 || lo < 0) ok = false;
                ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = Color(ch[0], ch[1], ch[2], ch[3]);
                return;
            }
        }
        c.Fail(fmt::format("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got '{}'", s));
    }
    if (j.is_array() && j.size() == 3) {
        Vec3 rgb;
        detail::ReadFloats(j, &rgb[0], 3, c);
        v = Color(rgb, 1.0f);
        return;
    }
    if (!j.is_array() || j.size() != 4)
        detail::Expected(c, "a colour [r, g, b(, a)] or \"#rrggbb\"", j);
    // Array channels are not limited to 0..1; only the float range applies.
    detail::ReadFloats(j, &v[0], 4, c);
}

// A number is taken as the mask itself. Names are combined by OR, so repeats do no harm and an
// empty array gives 0; layers 3 and 5 give 8 + 32 = 40.
uint32_t ReadLayerMask(const Json& j, ReadContext& c) {
    if (j.is_number()) return static_cast<uint32_t>(detail::ReadInteger(j, c, 0, 0xffffffffll));
    if (!j.is_array()) detail::Expected(c, "an array of layer names or a number", j);
    uint32_t mask = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        PathStep step(c, i);
        if (!j[i].is_string()) detail::Expected(c, "a layer name", j[i]);
        const std::string& name = j[i].get_ref<const std::string&>();
        int layer = layers::NameToLayer(name);
        if (layer < 0) {
            std::vector<std::string> names;
            for (int l = 0; l < layers::kCount; ++l)
                if (!layers::LayerToName(l).empty()) names.push_back(layers::LayerToName(l));
            c.Fail(fmt::format("unknown layer '{}'{}", name, DidYouMean(name, names)));
        }
        mask |= 1u << layer;
    }
    return mask;
}

Json WriteLayerMask(uint32_t mask) {
    Json a = Json::array();
    for (int l = 0; l < layers::kCount; ++l) {
        if (!(mask & (1u << l))) continue;
        const std::string& n = layers::LayerToName(l);
        // Drops the names gathered so far and returns the whole mask as a number, which
        // ReadLayerMask accepts back.
        if (n.empty()) return mask;  // an unnamed layer: only the number says it
        a.push_back(n);
    }
    return a;
}

}  // namespace eng::content
