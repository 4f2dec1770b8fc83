// backdrop_tool: lays out each colour set's backdrop hills and the props standing on them, as
// one prefab per set that a level nests (see docs/aids.md, "Backdrops").
//
//   backdrop_tool <assets-dir>     writes <assets-dir>/prefabs/backdrops/<set>.prefab.json
//
// Two rows of hills (far and near, flattened spheres just in front of the level's back wall);
// props stand on their skylines, a PropDrawerMulti per prop kind whose children are bare
// placement markers. Output is deterministic (its own random numbers, not the standard
// library's distributions), so the committed files can be checked against it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

/// A small deterministic generator (PCG32): the same numbers on every compiler and library.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    uint32_t Next() {
        const uint64_t old = state_;
        state_ = old * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
    }
    /// Uniform in [lo, hi].
    double Range(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967295.0); }

  private:
    uint64_t state_;
};

double Round3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

Json Vec(double x, double y, double z) {
    return Json::array({Round3(x), Round3(y), Round3(z)});
}

/// Which row of hills a prop kind stands on.
enum class Row { Far, Near };

struct PropKind {
    const char* name;    ///< marker names
    const char* group;   ///< the drawer's object name
    const char* prefab;  ///< prefabs/props/<prefab>.prefab.json
    std::vector<const char*> materials;  ///< materials/props/<m>.material.json, one per sub-mesh
    Row row;
    double weight;  ///< share of the row's places
    double scaleMin, scaleMax;
    double heightMin, heightMax;  ///< extra height factor on top of the scale
};

struct Set {
    const char* name;
    uint64_t seed;
    std::vector<PropKind> kinds;
};

struct Hill {
    double x, y, width, height;  // centre and diameters
};

// The hills' depths: just in front of the level's back wall (z 1.4) and its sky bands (1.38).
constexpr double kFarZ = 1.3, kNearZ = 1.2, kHillDepth = 0.1;
// How far the rows reach sideways, world units from the course's centre line.
constexpr double kHillReach = 27.0, kPropReach = 22.0;

std::vector<Hill> MakeHills(Random& rng, Row row) {
    std::vector<Hill> hills;
    double x = -kHillReach;
    while (x < kHillReach) {
        Hill h;
        if (row == Row::Far) {
            h.width = rng.Range(5.5, 9.0);
            h.height = rng.Range(3.0, 6.0);
            h.y = -3.1 + rng.Range(-0.3, 0.3);
        } else {
            h.width = rng.Range(4.0, 7.0);
            h.height = rng.Range(2.0, 3.7);
            h.y = -4.6 + rng.Range(-0.1, 0.1);
        }
        h.x = x;
        hills.push_back(h);
        x += h.width * rng.Range(0.55, 0.75);
    }
    return hills;
}

/// Height of the row's skyline at x (the highest hill top there), and its slope.
double Skyline(const std::vector<Hill>& hills, double x, double* slope = nullptr) {
    double best = -1e9, bestSlope = 0.0;
    for (const Hill& h : hills) {
        const double rx = h.width / 2, ry = h.height / 2, u = (x - h.x) / rx;
        if (std::abs(u) >= 1.0) continue;
        const double root = std::sqrt(1.0 - u * u);
        const double top = h.y + ry * root;
        if (top > best) {
            best = top;
            bestSlope = -ry * u / (rx * std::max(root, 0.05));
        }
    }
    if (slope) *slope = bestSlope;
    return best;
}

Json HillObject(const Hill& h, const std::string& name, double z, const std::string& material) {
    Json o;
    o["name"] = name;
    o["transform"] = {{"position", Vec(h.x, h.y, z)}, {"scale", Vec(h.width, h.height, kHillDepth)}};
    o["components"] = Json::array(
        {{{"type", "MeshFilter"}, {"sharedMesh", "meshes/hill.mesh.json"}},
         {{"type", "MeshRenderer"},
          {"sharedMaterials", Json::array({material})},
          {"castShadows", false}}});
    return o;
}

Json Drawer(const PropKind& k) {
    const std::string prefab = std::string("prefabs/props/") + k.prefab + ".prefab.json";
    Json materials = Json::array();
    for (const char* m : k.materials)
        materials.push_back(std::string("materials/props/") + m + ".material.json");
    Json o;
    o["name"] = k.group;
    o["components"] = Json::array({{{"type", "PropDrawerMulti"},
                                    {"prefab", prefab},
                                    {"meshFilter", prefab},
                                    {"meshMaterials", materials}}});
    o["children"] = Json::array();
    return o;
}

Json Backdrop(const Set& set) {
    Random rng(set.seed);
    const std::vector<Hill> far = MakeHills(rng, Row::Far), near = MakeHills(rng, Row::Near);
    const std::string setName = set.name;

    Json hills;
    hills["name"] = "Hills";
    hills["children"] = Json::array();
    for (size_t i = 0; i < far.size(); ++i)
        hills["children"].push_back(HillObject(far[i], "HillFar" + std::to_string(i), kFarZ,
                                               "materials/" + setName + "_far.material.json"));
    for (size_t i = 0; i < near.size(); ++i)
        hills["children"].push_back(HillObject(near[i], "HillNear" + std::to_string(i), kNearZ,
                                               "materials/" + setName + "_near.material.json"));

    std::vector<Json> drawers;
    for (const PropKind& k : set.kinds) drawers.push_back(Drawer(k));
    std::vector<int> counts(set.kinds.size(), 0);

    // Far hills carry two rows of props (the back one a little smaller and higher up the
    // slope), the near hills one; each place draws its kind by weight from the row's kinds.
    struct Lane {
        Row row;
        double z, spacing, lift, scale;
    } lanes[] = {{Row::Far, kFarZ + 0.03, 0.36, 0.12, 0.8},
                 {Row::Far, kFarZ - 0.02, 0.3, 0.0, 1.0},
                 {Row::Near, kNearZ - 0.01, 0.6, 0.0, 1.0}};
    for (const Lane& lane : lanes) {
        const std::vector<Hill>& hillsOfRow = lane.row == Row::Far ? far : near;
        double total = 0;
        for (const PropKind& k : set.kinds)
            if (k.row == lane.row) total += k.weight;
        if (total <= 0) continue;
        for (double x = -kPropReach + rng.Range(0, lane.spacing); x < kPropReach;
             x += lane.spacing * rng.Range(0.6, 1.4)) {
            double pick = rng.Range(0, total);
            size_t kind = 0;
            for (size_t i = 0; i < set.kinds.size(); ++i) {
                if (set.kinds[i].row != lane.row) continue;
                kind = i;
                pick -= set.kinds[i].weight;
                if (pick <= 0) break;
            }
            const PropKind& k = set.kinds[kind];
            double slope = 0;
            const double top = Skyline(hillsOfRow, x, &slope);
            const double s = rng.Range(k.scaleMin, k.scaleMax) * lane.scale;
            const double h = rng.Range(k.heightMin, k.heightMax);
            // Upright, leaning a little with the slope, turned a little about y for shading.
            const double lean = std::clamp(-std::atan(slope) * 57.2958 * 0.25, -8.0, 8.0);
            const double yaw = rng.Range(-25.0, 25.0);
            const double z = lane.z + rng.Range(-0.01, 0.01);
            // The base sinks a little into the hill so that no prop floats on a curve.
            const double y = top + lane.lift - 0.06 * s;
            Json marker;
            marker["name"] = std::string(k.name) + std::to_string(counts[kind]++);
            marker["transform"] = {{"position", Vec(x, y, z)},
                                   {"rotation", Vec(0, yaw, lean)},
                                   {"scale", Vec(s, s * h, s * 0.3)}};
            drawers[kind]["children"].push_back(marker);
        }
    }

    Json root;
    root["name"] = static_cast<char>(std::toupper(setName[0])) + setName.substr(1) + "Backdrop";
    // The back wall is about 16 units from the follow camera: shadows need reach no further,
    // and a short reach spends the shadow map's texels where the course is.
    root["components"] = Json::array({{{"type", "ShadowDistance"}, {"shadowDistance", 30}}});
    root["children"] = Json::array({hills});
    for (Json& d : drawers) root["children"].push_back(d);
    return Json{{"root", root}};
}

std::vector<Set> Sets() {
    return {
        {"meadow",
         11,
         {{"RoundTree", "RoundTrees", "round_tree", {"meadow_trunk", "meadow_crown"}, Row::Far, 3, 0.7, 1.05, 0.9, 1.2},
          {"Pine", "Pines", "pine_tree", {"meadow_trunk", "meadow_pine"}, Row::Far, 2, 0.7, 1.1, 1.0, 1.5},
          {"Bush", "Bushes", "bush", {"meadow_bush", "meadow_blossom"}, Row::Near, 1, 0.6, 1.0, 0.8, 1.1}}},
        {"lagoon",
         23,
         {{"Palm", "Palms", "palm_tree", {"lagoon_trunk", "lagoon_frond"}, Row::Far, 1, 0.8, 1.2, 0.9, 1.4},
          {"Rock", "Rocks", "rock", {"lagoon_rock", "lagoon_rock_cap"}, Row::Near, 1, 0.6, 1.2, 0.8, 1.3}}},
        {"sunset",
         37,
         {{"House", "Houses", "house", {"sunset_wall", "sunset_roof", "sunset_window"}, Row::Far, 3, 0.95, 1.25, 0.9, 1.2},
          {"Tower", "Towers", "tower", {"sunset_tower", "sunset_roof", "sunset_window"}, Row::Far, 1, 0.6, 0.85, 0.8, 1.3},
          {"AutumnTree", "AutumnTrees", "round_tree", {"sunset_trunk", "sunset_crown"}, Row::Near, 1, 0.65, 0.95, 0.9, 1.2}}},
        {"dusk",
         41,
         {{"Tower", "Towers", "tower", {"dusk_tower", "dusk_roof", "dusk_window"}, Row::Far, 2, 0.6, 0.9, 0.8, 1.4},
          {"Pine", "Pines", "pine_tree", {"dusk_trunk", "dusk_pine"}, Row::Far, 3, 0.7, 1.1, 1.0, 1.6},
          {"Rock", "Rocks", "rock", {"dusk_pine", "dusk_tower"}, Row::Near, 1, 0.6, 1.0, 0.8, 1.2}}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: backdrop_tool <assets-dir>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "prefabs" / "backdrops";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "backdrop_tool: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Set& set : Sets()) {
        const std::filesystem::path path = dir / (std::string(set.name) + ".prefab.json");
        std::ofstream out(path);
        out << Backdrop(set).dump(1) << "\n";
        if (!out) {
            std::fprintf(stderr, "backdrop_tool: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
