// `magnethop map`: one picture of a whole level for its designer. An orthographic side view of
// the course as "Main" brings it up (in the level's own colours), the shipped replay's path of
// the ragdoll's head with a numbered dot at each landing, and where the failed attempts of the
// difficulty trials died or fell, as spots coloured by how many ended there, over a legend
// with the clear rate.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/Math.h"
#include "tools/Difficulty.h"
#include "tools/Drawing.h"
#include "tools/PathTrace.h"

namespace tools {

struct MapOptions {
    int level = -1;             ///< the level list entry, from 0 (required)
    std::string out;            ///< the PNG to write (required)
    int trials = 40;            ///< difficulty trials whose failures make the heat (0: none)
    uint32_t seed = 1;          ///< draws the trials' tap patterns, as `difficulty --seed`
    int width = 0, height = 0;  ///< pixels; 0: from the course's shape (720 wide by default)
    int jobs = 0;               ///< trials at once (0: one per core)
    std::string assetRoot;      ///< empty: the shipped assets
    std::string path;           ///< also write the replay's path here as JSON (empty: no)
};

/// The smallest and largest picture side accepted, pixels.
inline constexpr int kMapMinSide = 160;
inline constexpr int kMapMaxSide = 8192;

/// World-space box, x and y (the side view looks along +z).
struct Box2 {
    eng::Vec2 min{1e30f}, max{-1e30f};
    bool empty() const { return !(min.x <= max.x && min.y <= max.y); }
    void Add(eng::Vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Add(const Box2& b) {
        if (b.empty()) return;
        Add(b.min);
        Add(b.max);
    }
};

/// How the map's view lays the world on the picture: a parallel projection along +z, the course
/// box centred in the area above the legend band.
struct MapFrame {
    int width = 0, height = 0;
    int legend = 0;          ///< height of the legend band at the bottom, pixels
    eng::Vec2 centre{0.0f};  ///< the world point at the middle of the course area
    float unitsPerPixel = 1.0f;

    /// Picture pixels of a world point: origin at the bottom-left, y up.
    eng::Vec2 ToPixel(const eng::Vec3& world) const;
    /// The world point (x, y) the camera looks at: the middle of the whole picture.
    eng::Vec2 viewCentre() const;
    /// Half the picture's height in world units (the camera's orthographic size).
    float halfHeight() const { return static_cast<float>(height) * 0.5f * unitsPerPixel; }
    /// The course area: above the legend band.
    eng::Vec2 areaMin() const { return {0.0f, static_cast<float>(legend)}; }
    eng::Vec2 areaMax() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

/// The legend band's height for a picture `width` pixels wide.
int LegendHeight(int width);

/// Frames `course` (world units) on a picture of `width` x `height` pixels; a side given as 0
/// follows from the course's shape (both 0: 720 wide).
MapFrame FrameCourse(const Box2& course, int width, int height);

/// Failures that ended near each other, as one spot.
struct HeatSpot {
    eng::Vec3 at{0.0f};  ///< the mean of its failures, world space
    int count = 0;
};

/// Groups failure points that lie within `radius` world units of a spot's first point, in
/// order, so the same trials always give the same spots; the largest spot first.
std::vector<HeatSpot> GroupFailures(const std::vector<eng::Vec3>& points, float radius);

/// What a map shows besides the course.
struct MapData {
    PathTrace trace;
    LevelDifficulty measured;  ///< trials, clears and each trial's end
    int trialsAsked = 0;
    uint32_t seed = 1;
};

/// The colour a spot of `count` failures is drawn in, out of `most` in the largest.
eng::Color HeatColor(int count, int most);

/// The path line, landing dots, heat spots and legend over a picture framed by `frame`.
Drawing MapOverlay(const MapData& data, const MapFrame& frame);

/// Brings level `data.trace.levelIndex` up offscreen, frames its course and the data's points,
/// draws the course and the overlay and writes the PNG. Only in a process without an engine
/// of its own. `frame` is what the picture used. False with the reason in `error`.
bool RenderMap(const MapData& data, const MapOptions& options, MapFrame& frame, std::string& error);

/// Runs `magnethop map`; returns the exit code (0; 1 when the level could not be played or the
/// picture not written; 2 for bad options).
int Map(const MapOptions& options, std::ostream& out, std::ostream& progress);

}  // namespace tools
