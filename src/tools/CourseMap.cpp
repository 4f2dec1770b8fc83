/*
 * Draws a picture of one level's course with the replay's path, the places where trial runs failed
 * and a legend, and can save the path as JSON. Map() checks the options, traces the replay, plays
 * the trials and hands the gathered MapData to RenderMap(). That starts the level again, boxes its
 * contents, derives a MapFrame from the box, and uses this one frame both to place an orthographic
 * camera and to lay out the overlay. Sharing the frame is what makes a world position and its
 * drawn mark meet on the same pixel, so a change to the mapping must reach ToPixel(), viewCentre()
 * and the camera alike.
 */
#include "tools/CourseMap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/AttemptWatch.h"
#include "app/HeadlessAttempt.h"
#include "collectibles/BonusGate.h"
#include "collectibles/BonusLauncher.h"
#include "collectibles/BonusSection.h"
#include "collectibles/BonusStep.h"
#include "collectibles/Coin.h"
#include "collectibles/Gem.h"
#include "collectibles/Multiplier.h"
#include "core/Engine.h"
#include "core/Files.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "physics/Collider.h"
#include "player/MovingSaw.h"
#include "player/Obstacle.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "render/Camera.h"
#include "render/Display.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "ui/Canvas.h"
#include "ui/FontAtlas.h"
#include "ui/UiSystem.h"

namespace tools {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using eng::ui::TextAlignment;

namespace {

/// The legend's em size for a picture this wide.
float FontSize(int width) {
    // One em per 32 pixels of width: 720 gives 22.5. The limits take over at 352 pixels and below
    // (11) and at 1152 and above (36).
    return std::clamp(static_cast<float>(width) / 32.0f, 11.0f, 36.0f);
}

/// The course area's margin inside the picture, pixels.
float Margin(int width, int areaHeight) {
    return 0.05f * static_cast<float>(std::min(width, areaHeight));
}

int ClampSide(double v) {
    // Both limits are cast to long because std::lround returns long and std::clamp needs one type
    // for its three arguments.
    return static_cast<int>(
        std::clamp(std::lround(v), static_cast<long>(kMapMinSide), static_cast<long>(kMapMaxSide)));
}

}  // namespace

Vec2 MapFrame::ToPixel(const Vec3& p) const {
    // The course's centre lands in the middle of the area above the legend, and pixel Y grows
    // upwards from the bottom edge. In a 720x1000 picture with a legend of 110, the centre maps to
    // (360, 110 + 445) = (360, 555).
    return Vec2((p.x - centre.x) / unitsPerPixel + static_cast<float>(width) * 0.5f,
                (p.y - centre.y) / unitsPerPixel + static_cast<float>(legend) +
                    static_cast<float>(height - legend) * 0.5f);
}

Vec2 MapFrame::viewCentre() const {
    // The camera fills the whole picture, legend included, so it aims at the picture's middle and
    // not at the area's. The two lie half a legend apart: in the example of ToPixel(), 555 - 500 =
    // 55 pixels, turned into world units here.
    return Vec2(centre.x, centre.y - static_cast<float>(legend) * 0.5f * unitsPerPixel);
}

int LegendHeight(int width) {
    // The band is 4.9 ems tall to hold the three rows MapOverlay() places in it; 720 pixels of
    // width give 110.25, rounded to 110. A fourth row or wider spacing needs a larger factor.
    return static_cast<int>(std::lround(FontSize(width) * 4.9f));
}

// Sizes of zero or less mean a free side. With both free, the width becomes 720 and the height
// follows; with both given, they are taken as they are and the course is fitted inside.
MapFrame FrameCourse(const Box2& course, int width, int height) {
    Box2 box = course;
    if (box.empty()) box.Add(Vec2(0.0f));
    // A course of one point still needs a scale: a few units around it.
    const Vec2 size = glm::max(box.max - box.min, Vec2(4.0f));
    const double aspect = static_cast<double>(size.y) / static_cast<double>(size.x);
    if (width <= 0 && height <= 0) width = 720;
    // A free side follows the course's shape, inside its margins (a twentieth of each side),
    // neither a sliver nor a banner.
    if (height <= 0) {
        // Nine tenths of the width carry the course and a tenth goes to margins, which the height
        // needs too. A course twice as tall as wide at 720 pixels gives 720 * (1.8 + 0.1) = 1368,
        // and 1478 with the legend of 110.
        const double area = width * (0.9 * aspect + 0.1);
        height =
            ClampSide(std::clamp<double>(area + LegendHeight(width), width * 0.6, width * 3.0));
    } else if (width <= 0) {
        width = ClampSide(height * 0.6);
        // The legend's height depends on the width being sought, so the width is refined in rounds
        // from a first guess. For a height of 1280 and an aspect of 2, the guess 768 becomes 600,
        // then 595, and stays at 595.
        for (int i = 0; i < 3; ++i) {
            const double area = height - LegendHeight(width);
            width = ClampSide(
                std::clamp<double>(area * 0.9 / aspect + 0.1 * width, height / 3.0, height * 1.6));
        }
    }
    MapFrame f;
    f.width = width;
    f.height = height;
    // A wide, low picture would otherwise be mostly legend: at 720x240 the band is cut from 110 to
    // 80 pixels.
    f.legend = std::min(LegendHeight(width), height / 3);
    const int areaHeight = height - f.legend;
    const float m = Margin(width, areaHeight);
    const float areaW = std::max(1.0f, static_cast<float>(width) - 2.0f * m);
    const float areaH = std::max(1.0f, static_cast<float>(areaHeight) - 2.0f * m);
    // The larger of the two scales wins, so the course fits in both directions without distortion;
    // the other direction is left with spare room around the centre.
    f.unitsPerPixel = std::max(size.x / areaW, size.y / areaH);
    f.centre = (box.min + box.max) * 0.5f;
    return f;
}

// Distances are measured in X and Y only, while the sums keep Z, so a returned spot is the 3D mean
// of its points. With radius 2 and points at x = 0, 0.8 and 1.5, the second joins the first
// (centre 0.4), the third is 1.1 away and opens a group, and the merge then joins both at about
// 0.77 with a count of 3. A centre moves as points join, so the order of the input can change the
// result.
std::vector<HeatSpot> GroupFailures(const std::vector<Vec3>& points, float radius) {
    struct Group {
        Vec3 sum{0.0f};
        int count = 0;
        Vec2 centre() const { return Vec2(sum) / static_cast<float>(count); }
    };
    // First each point joins the first group whose centre is within half the radius...
    std::vector<Group> groups;
    // Half the radius, squared: (r / 2)² = r² * 0.25, compared with squared distances to spare a
    // root.
    const float half2 = radius * radius * 0.25f;
    for (const Vec3& p : points) {
        Group* into = nullptr;
        for (Group& g : groups) {
            const Vec2 d = Vec2(p) - g.centre();
            if (glm::dot(d, d) <= half2) {
                into = &g;
                break;
            }
        }
        // The pointer is used up within this round of the loop. It must not be kept longer, since
        // a later emplace_back may move the groups in memory.
        if (!into) into = &groups.emplace_back();
        into->sum += p;
        ++into->count;
    }
    // ... then the two nearest groups closer than the radius merge, until none are: spots
    // drawn that close would cover each other's numbers. (Thousands of scattered groups are
    // left as they are: that is no spot anyone reads.)
    constexpr size_t kMergeLimit = 600;
    const float r2 = radius * radius;
    // Every round removes one group, so the loop ends. Each round also compares all pairs, which
    // is why the limit on the group count matters for time.
    while (groups.size() >= 2 && groups.size() <= kMergeLimit) {
        size_t a = 0, b = 0;
        float best = r2;
        for (size_t i = 0; i < groups.size(); ++i)
            for (size_t j = i + 1; j < groups.size(); ++j) {
                const Vec2 d = groups[i].centre() - groups[j].centre();
                const float d2 = glm::dot(d, d);
                if (d2 < best) {
                    best = d2;
                    a = i;
                    b = j;
                }
            }
        // Both indices are still 0 when no pair was closer than the radius; a pair that was found
        // has a < b.
        if (a == b) break;
        groups[a].sum += groups[b].sum;
        groups[a].count += groups[b].count;
        // Since b lies behind a, erasing it leaves the merged group at its index.
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(b));
    }
    std::vector<HeatSpot> spots;
    for (const Group& g : groups) spots.push_back({g.sum / static_cast<float>(g.count), g.count});
    // Largest count first, and equal counts keep their order, so the same input gives the same
    // list. MapOverlay() relies on this: it takes the highest count from the front and draws from
    // the back.
    std::stable_sort(spots.begin(), spots.end(),
                     [](const HeatSpot& a, const HeatSpot& b) { return a.count > b.count; });
    return spots;
}

Color HeatColor(int count, int most) {
    // The scale runs from one failure to the highest count. With a highest count of 5, counts 1, 3
    // and 5 give t = 0, 0.5 and 1: yellow, orange, deep red. If the highest is 1, the range would
    // be zero and divide by it, so a lone failure takes the deep red.
    const float t =
        most > 1
            ? std::clamp(static_cast<float>(count - 1) / static_cast<float>(most - 1), 0.0f, 1.0f)
            : 1.0f;
    // Few failures warm yellow, the most a deep red: the eye finds the worst spot first.
    const Vec3 a(1.00f, 0.86f, 0.22f), b(1.00f, 0.48f, 0.08f), c(0.78f, 0.04f, 0.16f);
    const Vec3 rgb = t < 0.5f ? glm::mix(a, b, t * 2.0f) : glm::mix(b, c, (t - 0.5f) * 2.0f);
    return Color(rgb, 1.0f);
}

namespace {

/// The em size at which `text` fits `room` pixels, `size` at most.
float Fit(const std::string& text, float size, float room) {
    const float w = TextWidth(text, size);
    // Width is taken as proportional to size: text 300 pixels wide at size 20 gets size 10 in a
    // room of 150. The floor of 6 goes before the room, so very long text may still run past it.
    // Testing w > 0 keeps empty text from dividing by zero when the room is negative.
    return w > room && w > 0.0f ? std::max(6.0f, size * room / w) : size;
}

const Color kInk(0.07f, 0.07f, 0.10f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kPath(1.0f, 1.0f, 1.0f, 1.0f);
const Color kMuted(0.78f, 0.80f, 0.86f, 1.0f);

std::string Percent(double rate) {
    return fmt::format("{:.0f}%", rate * 100.0);
}

}  // namespace

// Later shapes cover earlier ones, so the order of the blocks is the stacking order: path,
// landings, heat spots, landing numbers, legend. Sizes derive from the picture's width, so a
// larger picture keeps its proportions until a clamp takes hold.
Drawing MapOverlay(const MapData& data, const MapFrame& frame) {
    Drawing d;
    d.width = frame.width;
    d.height = frame.height;
    const float W = static_cast<float>(frame.width);
    const float F = FontSize(frame.width);
    // At 720 pixels the line is 4 wide and a landing dot has a radius of 9.2.
    const float lineW = std::clamp(W / 180.0f, 2.0f, 7.0f);
    const float dotR = lineW * 2.3f;
    const Vec2 lo = frame.areaMin(), hi = frame.areaMax();
    // Pulls a centre inwards until a circle of radius r fits in the course area. Heat spots need
    // it, because a failure may lie far outside the frame.
    auto inside = [&](Vec2 p, float r) { return glm::clamp(p, lo + Vec2(r), hi - Vec2(r)); };

    // The replay's path: a dark edge under a light line reads on every backdrop.
    const PathTrace& trace = data.trace;
    if (trace.played && trace.head.size() >= 2) {
        std::vector<Vec2> pts;
        for (const Vec3& p : trace.head) pts.push_back(frame.ToPixel(p));
        // The dark line goes first and is 3 pixels wider, which leaves an edge of 1.5 on either
        // side of the light one.
        d.Polyline(pts, lineW + 3.0f, Color(Vec3(kInk), 0.85f));
        d.Polyline(pts, lineW, kPath);
        {
            const Vec2 s = frame.ToPixel(trace.head.front());
            d.Ring(s, dotR * 1.25f, lineW + 2.0f, kInk);
            d.Ring(s, dotR * 1.25f, lineW, kWhite);
        }
        if (trace.bonusLanding) {
            const Vec2 s = frame.ToPixel(*trace.bonusLanding);
            d.Ring(s, dotR * 1.25f, lineW + 2.0f, kInk);
            d.Ring(s, dotR * 1.25f, lineW, kWhite);
        }
        for (const PathHold& h : trace.hops) {
            const Vec2 p = frame.ToPixel(h.head);
            d.Disc(p, dotR + 1.5f, kInk);
            d.Disc(p, dotR, h.finish ? Color(0.35f, 0.95f, 0.45f, 1.0f) : kWhite);
        }
    }

    // The heat: one spot per place where failures ended, its colour and number by count.
    std::vector<Vec3> failures;
    for (const TrialEnd& e : data.measured.ends)
        if (e.failed) failures.push_back(e.failedAt);
    const float spotR = std::clamp(W / 40.0f, 7.0f, 30.0f);
    // GroupFailures() works in world units, so the pixel distance is converted. At 720 pixels
    // spotR is 18, and spots closer than 43.2 pixels become one.
    const std::vector<HeatSpot> spots = GroupFailures(failures, spotR * 2.4f * frame.unitsPerPixel);
    const int most = spots.empty() ? 0 : spots.front().count;
    // The largest last, on top.
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) {
        // The root softens the differences: the highest count gets 1.35 * spotR, and a quarter of
        // it still gets 0.75 + 0.3 = 1.05. At 720 pixels these are radii of 24.3 and 18.9.
        const float r =
            spotR *
            (0.75f + 0.6f * std::sqrt(static_cast<float>(it->count) / static_cast<float>(most)));
        const Vec2 p = inside(frame.ToPixel(it->at), r);
        d.Disc(p, r, Color(Vec3(HeatColor(it->count, most)), 0.78f));
        d.Ring(p, r + 0.75f, 1.5f, Color(Vec3(kInk), 0.6f));
        d.Text(p, std::to_string(it->count), std::max(F * 0.7f, r * 0.95f), kWhite,
               TextAlignment::Center, std::max(1.0f, F * 0.08f), kInk);
    }

    // Landing numbers above everything on the course, beside their dots.
    if (trace.played) {
        const float size = F * 0.85f;
        for (size_t i = 0; i < trace.hops.size(); ++i) {
            const Vec2 p = frame.ToPixel(trace.hops[i].head);
            // Near the right edge the number moves to the left of its dot, or it would be cut off.
            // At 720 pixels this starts about 57 pixels from the edge.
            const bool left = p.x > W - 3.0f * size;
            d.Text(p + Vec2(left ? -dotR - 2.0f : dotR + 2.0f, dotR * 0.6f), std::to_string(i + 1),
                   size, kWhite, left ? TextAlignment::BottomRight : TextAlignment::BottomLeft,
                   std::max(1.5f, F * 0.1f), kInk);
        }
        if (!trace.head.empty()) {
            const Vec2 p = frame.ToPixel(trace.head.front());
            const bool left = p.x > W - 5.0f * size;
            // The label hangs below the start point while landing numbers sit above theirs, which
            // keeps the two apart when the first landing is close to the start.
            d.Text(p + Vec2(left ? -dotR * 1.6f : dotR * 1.6f, -dotR * 0.8f), "start", size * 0.8f,
                   kWhite, left ? TextAlignment::TopRight : TextAlignment::TopLeft,
                   std::max(1.5f, F * 0.1f), kInk);
        }
    }

    // The legend band.
    const float L = static_cast<float>(frame.legend);
    const float pad = F * 0.6f;
    d.Rect(Vec2(0.0f), Vec2(W, L), Color(0.09f, 0.09f, 0.12f, 0.92f));
    // Row heights count down from the band's top edge. With F = 22.5 and L = 110 they are about
    // 88.6, 57.1 and 24.5.
    const float row1 = L - F * 0.95f, row2 = L - F * 2.35f, row3 = L - F * 3.8f;
    const LevelDifficulty& m = data.measured;
    const std::string title =
        fmt::format("Level {}  (list entry {})", trace.levelNumber, trace.levelIndex);
    const std::string runs =
        data.trialsAsked > 0 ? fmt::format("{} trials, seed {}", m.trials, data.seed) : "no trials";
    // The run information is sized first, within 40% of the width; the title then gets what is
    // left after its real width and three pads.
    const float runsSize = Fit(runs, F * 0.8f, W * 0.4f);
    d.Text(Vec2(W - pad, row1), runs, runsSize, kMuted, TextAlignment::Right);
    d.Text(Vec2(pad, row1), title, Fit(title, F, W - 3.0f * pad - TextWidth(runs, runsSize)),
           kWhite, TextAlignment::Left);

    std::string facts;
    if (data.trialsAsked > 0) {
        int failed = 0, hanging = 0;
        std::map<int, int> byHop;
        // A failed trial counts under the hop it failed on. One that neither failed nor completed
        // counts as left hanging, so the figures add up to the trials played.
        for (const TrialEnd& e : m.ends) {
            if (e.failed) {
                ++failed;
                ++byHop[e.failedHop];
            } else if (!e.completed) {
                ++hanging;
            }
        }
        facts = fmt::format("cleared {} ({} of {})", Percent(m.clearRate()), m.cleared, m.trials);
        facts += fmt::format("  ·  {} died or fell", failed);
        if (hanging > 0) facts += fmt::format("  ·  {} left hanging", hanging);
        if (!byHop.empty()) {
            // The map is sorted by hop and max_element returns the first maximum, so a tie names
            // the earliest hop: {0: 3, 2: 5, 4: 5} reads "most on hop 2 (5)".
            auto worst =
                std::max_element(byHop.begin(), byHop.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            facts += worst->first == 0
                         ? fmt::format("  ·  most before the first hop ({})", worst->second)
                         : fmt::format("  ·  most on hop {} ({})", worst->first, worst->second);
        }
    } else {
        facts = "no trials played: --trials 0";
    }
    d.Text(Vec2(pad, row2), facts, Fit(facts, F * 0.8f, W - 2.0f * pad), kWhite,
           TextAlignment::Left);

    // The key: path, landings, heat.
    const float keySize = F * 0.72f;
    std::vector<std::string> words;
    std::string pathWord = !trace.played     ? "no replay shipped"
                           : trace.completed ? "replay path"
                                             : "replay path (ends in " + trace.endState + ")";
    const std::string hopWord = "landing of hop N";
    const std::string heatWord = most > 0               ? "failures there"
                                 : data.trialsAsked > 0 ? "no failures"
                                                        : "no heat";
    // Shrink the whole row together when it does not fit.
    const float sampleW = F * 1.6f;
    // Room for the colour samples is reserved before they are built, so this count must match the
    // size of `ramp` below: three at most, and none without failures.
    const int rampCount = most >= 3 ? 3 : most;
    const float rampW = static_cast<float>(rampCount) * F * 0.95f;
    auto rowWidth = [&](float s) {
        return sampleW + TextWidth(pathWord, s) + dotR * 2.0f + TextWidth(hopWord, s) + rampW +
               TextWidth(heatWord, s) + 8.0f * F * 0.35f;
    };
    const float room = W - 2.0f * pad;
    // One factor shrinks text, samples and gaps together. At 720 pixels the room is 693, so a row
    // of 900 is scaled by 0.77.
    const float k = rowWidth(keySize) > room ? room / rowWidth(keySize) : 1.0f;
    const float ks = std::max(6.0f, keySize * k), gap = F * 0.35f * k, big = F * 0.9f * k;
    // From here x is a cursor: each item is drawn at it and then moves it on by its own width and
    // a gap. An item added to the row also has to be counted in rowWidth().
    float x = pad;
    d.Line(Vec2(x, row3), Vec2(x + sampleW * k, row3), lineW + 3.0f, Color(Vec3(kInk), 0.85f));
    d.Line(Vec2(x, row3), Vec2(x + sampleW * k, row3), lineW, trace.played ? kPath : kMuted);
    x += sampleW * k + gap;
    d.Text(Vec2(x, row3), pathWord, ks, trace.played ? kWhite : kMuted, TextAlignment::Left);
    x += TextWidth(pathWord, ks) + big;
    d.Disc(Vec2(x + dotR * k, row3), dotR * k + 1.5f, kInk);
    d.Disc(Vec2(x + dotR * k, row3), dotR * k, kWhite);
    x += dotR * 2.0f * k + gap;
    d.Text(Vec2(x, row3), hopWord, ks, kWhite, TextAlignment::Left);
    x += TextWidth(hopWord, ks) + big;
    std::vector<int> ramp;
    if (most >= 3)
        ramp = {1, (most + 1) / 2, most};
    else
        for (int c = 1; c <= most; ++c) ramp.push_back(c);
    const float rr = F * 0.42f * k;
    for (int c : ramp) {
        d.Disc(Vec2(x + rr, row3), rr, Color(Vec3(HeatColor(c, most)), 0.9f));
        d.Text(Vec2(x + rr, row3), std::to_string(c), rr * 1.1f, kWhite, TextAlignment::Center,
               1.0f, kInk);
        x += rr * 2.0f + gap * 0.6f;
    }
    x += gap;
    d.Text(Vec2(x, row3), heatWord, ks, most > 0 ? kWhite : kMuted, TextAlignment::Left);
    return d;
}

namespace {

/// The world box of every drawn mesh at or under `t` (empty when it draws nothing).
void AddRendered(const eng::Transform& t, Box2& box) {
    // An inactive object ends the walk here, so its children are left out with it.
    if (!t.gameObject().activeInHierarchy()) return;
    auto* r = t.gameObject().GetComponent<eng::MeshRenderer>();
    auto* mf = t.gameObject().GetComponent<eng::MeshFilter>();
    if (r && r->enabled() && mf && mf->sharedMesh) {
        const eng::Mesh& mesh = *mf->sharedMesh;
        const eng::Mat4& m = t.localToWorldMatrix();
        // Each bit of i picks the low or high bound on one axis, so 5 means high X, low Y, high Z.
        // All eight corners are needed because a rotated mesh can have its extremes at any of
        // them.
        for (int i = 0; i < 8; ++i) {
            const Vec3 c((i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                         (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                         (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
            box.Add(Vec2(m * eng::Vec4(c, 1.0f)));
        }
    }
    for (const eng::Transform* c : t.children()) AddRendered(*c, box);
}

Box2 ObjectBox(const eng::Transform& t) {
    Box2 b;
    AddRendered(t, b);
    // An object that draws nothing, such as a bare trigger, still counts with its position, so the
    // returned box is not empty.
    if (b.empty()) b.Add(Vec2(t.position()));
    return b;
}

template <class T>
void AddAll(Box2& box) {
    for (T* c : eng::FindObjectsOfType<T>()) box.Add(ObjectBox(c->transform()));
}

/// Everything a player meets on the course: pieces, hazards and the whole slide of a moving
/// saw, coins, gems, the finish, the finale and its gates, the ragdoll at its start.
Box2 CourseBox(float& nearestZ) {
    Box2 box;
    AddAll<Stickable>(box);
    AddAll<Obstacle>(box);
    AddAll<Coin>(box);
    AddAll<Gem>(box);
    AddAll<BonusSection>(box);
    AddAll<BonusStep>(box);
    AddAll<BonusGate>(box);
    AddAll<Multiplier>(box);
    AddAll<BonusLauncher>(box);
    for (MovingSaw* saw : eng::FindObjectsOfType<MovingSaw>()) {
        const eng::Transform& t = saw->transform();
        Box2 b = ObjectBox(t);
        // The slide runs downwards in the parent's space. The fourth component of 0 turns and
        // scales it without adding the parent's position: a distance of 3 under a parent scaled by
        // 2 becomes 6 units.
        Vec3 slide(0.0f, -saw->distance, 0.0f);
        if (const eng::Transform* p = t.parent())
            slide = Vec3(p->localToWorldMatrix() * eng::Vec4(slide, 0.0f));
        box.Add(b);
        // Adding both shifted corners covers the saw at the far end of its slide, and the union
        // with its present box covers the straight way between.
        box.Add(b.min + Vec2(slide));
        box.Add(b.max + Vec2(slide));
    }
    const int finishLayer = eng::layers::NameToLayer("Finish");
    for (eng::Collider* c : eng::FindObjectsOfType<eng::Collider>())
        if (c->gameObject().layer() == finishLayer) box.Add(ObjectBox(c->transform()));
    // Starts at 0, so a player behind that plane leaves it unchanged; one at z = -2 gives -2, and
    // PlaceCamera() then stands at -16.
    nearestZ = 0.0f;
    for (PlayerController* pc : eng::FindObjectsOfType<PlayerController>()) {
        // The box is taken from the parent where there is one, so that the parts beside the
        // controller count as well.
        const eng::Transform* root = pc->transform().parent();
        box.Add(ObjectBox(root ? *root : pc->transform()));
        nearestZ = std::min(nearestZ, pc->transform().position().z);
    }
    return box;
}

/// The HUD and the panels belong to play, not to a map of the course.
void HideInterface() {
    for (eng::ui::Canvas* c : eng::FindObjectsOfType<eng::ui::Canvas>())
        c->gameObject().SetActive(false);
}

void PlaceCamera(const MapFrame& frame, float nearestZ) {
    // This has to come before the map camera is created, or the loop would switch that one off
    // too.
    for (eng::Camera* c : eng::FindObjectsOfType<eng::Camera>()) c->SetEnabled(false);
    eng::GameObject& go = eng::Engine::Current().CreateObject("Map Camera", nullptr, nullptr);
    go.SetTag("MainCamera");
    // As far in front of the course as the game's camera: the same light on every surface,
    // and the level's fog no nearer than in play.
    constexpr float kDistance = 14.0f;
    const Vec2 c = frame.viewCentre();
    go.transform().SetPosition(Vec3(c.x, c.y, nearestZ - kDistance));
    auto* cam = go.AddComponent<eng::Camera>();
    // Without perspective, depth does not shift a point sideways. ToPixel() ignores Z and depends
    // on this.
    cam->orthographic = true;
    cam->orthographicSize = frame.halfHeight();
    cam->nearClipPlane = 1.0f;
    cam->farClipPlane = 120.0f;
}

}  // namespace

// Returns false with a reason in `error` on failure. `frame` is filled on the way, and the caller
// reports the picture's size from it.
bool RenderMap(const MapData& data, const MapOptions& options, MapFrame& frame,
               std::string& error) {
    app::Options o;
    o.level = data.trace.levelIndex >= 0 ? data.trace.levelIndex : options.level;
    o.assetRoot = options.assetRoot;
    app::HeadlessAttempt attempt(o);
    if (!attempt.Start()) {
        error = "the level never came up (see the log above)";
        return false;
    }
    float nearestZ = 0.0f;
    Box2 course = CourseBox(nearestZ);
    if (course.empty()) {
        error = "the level has nothing to draw: no piece, hazard, coin or finish";
        return false;
    }
    // A copy is widened, because the failures below are limited relative to the course alone. If
    // the course ends at x = 10, a failure at x = 40 widens the box to 14 at most.
    Box2 all = course;
    for (const Vec3& p : data.trace.head) all.Add(Vec2(p));
    // Failures far off the course (a body flung away) are kept at the edge rather than
    // shrinking the course to a corner.
    const Vec2 reach(4.0f, 7.0f);
    for (const TrialEnd& e : data.measured.ends)
        if (e.failed) all.Add(glm::clamp(Vec2(e.failedAt), course.min - reach, course.max + reach));
    frame = FrameCourse(all, options.width, options.height);

    HideInterface();
    PlaceCamera(frame, nearestZ);
    eng::ui::UiSystem::Get();
    const Drawing overlay = MapOverlay(data, frame);
    // The pass holds a reference to the overlay, so the drawing has to stay alive until Frame()
    // has run.
    eng::render::AddOverlayPass([&overlay] { SubmitDrawing(overlay); });
    eng::render::DisplayConfig display;
    display.mode = eng::render::DisplayMode::Offscreen;
    display.width = frame.width;
    display.height = frame.height;
    if (!eng::render::Renderer::Get().Open(display)) {
        error = "no offscreen GL context could be made (see the log above)";
        return false;
    }
    // The frame must be drawn before the screenshot, which saves what it left behind.
    attempt.Frame();
    if (!eng::render::SaveScreenshot(options.out)) {
        error = "cannot write '" + options.out + "' (see the log above)";
        return false;
    }
    return true;
}

namespace {

nlohmann::ordered_json Point(const eng::Vec3& p) { return {p.x, p.y, p.z}; }

nlohmann::ordered_json HoldJson(const PathHold& h) {
    // The JSON library reads a list of pairs that start with strings as an object, while the three
    // plain numbers in Point() become an array.
    return {{"head", Point(h.head)}, {"frame", h.frame}, {"piece", h.piece}, {"finish", h.finish}};
}

/// The replay's path as data, for tools that place coins along it.
bool WritePath(const PathTrace& trace, const std::string& file, std::string& why) {
    nlohmann::ordered_json j;
    j["level"] = trace.levelNumber;
    j["index"] = trace.levelIndex;
    j["replay"] = trace.replay;
    j["completed"] = trace.completed;
    // Made an array explicitly: a default value is null, and a level without a replay would then
    // write null in place of an empty list.
    nlohmann::ordered_json head = nlohmann::ordered_json::array();
    for (const eng::Vec3& p : trace.head) head.push_back(Point(p));
    j["head"] = std::move(head);
    // A missing start or bonus landing leaves its key out altogether, so readers must test for it.
    if (trace.start) j["start"] = HoldJson(*trace.start);
    nlohmann::ordered_json hops = nlohmann::ordered_json::array();
    for (const PathHold& h : trace.hops) hops.push_back(HoldJson(h));
    j["hops"] = std::move(hops);
    if (trace.bonusLanding) j["bonusLanding"] = Point(*trace.bonusLanding);
    return eng::files::WriteFileAtomic(file, j.dump() + "\n", &why);
}

}  // namespace

// Returns 0 on success, 2 for an option outside its range and 1 when the work itself fails.
// Results and errors go to `out`, running notes to `progress`.
int Map(const MapOptions& options, std::ostream& out, std::ostream& progress) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    if (options.level < 0) {
        out << "map: --level " << options.level << ": expected a level list entry, from 0\n";
        return 2;
    }
    if (options.trials < 0 || options.trials > 100000) {
        out << "map: --trials " << options.trials << ": expected 0 to 100000\n";
        return 2;
    }
    for (auto [name, v] :
         {std::pair{"--width", options.width}, std::pair{"--height", options.height}})
        if (v != 0 && (v < kMapMinSide || v > kMapMaxSide)) {
            out << fmt::format("map: {} {}: expected {} to {} pixels\n", name, v, kMapMinSide,
                               kMapMaxSide);
            return 2;
        }
    // The length is tested before the compare, since size() - 4 would wrap around on a shorter
    // name. The ending is matched by case, so "map.PNG" is refused.
    if (!IsDrawingPath(options.out) || options.out.size() < 4 ||
        options.out.compare(options.out.size() - 4, 4, ".png") != 0) {
        out << "map: --out '" << options.out << "': expected a .png file\n";
        return 2;
    }
    // Tested before the trials, so that a path that cannot be written does not cost the whole run
    // first.
    if (std::string why; !CanWrite(options.out, why)) {
        out << "map: --out: " << why << "\n";
        return 1;
    }

    MapData data;
    data.trialsAsked = options.trials;
    data.seed = options.seed;
    progress << fmt::format("map: starting level list entry {}\n", options.level) << std::flush;
    if (std::string why; !TraceLevel(options.level, options.assetRoot, data.trace, why)) {
        out << fmt::format("map: level list entry {} could not be played: {}\n", options.level,
                           why);
        return 1;
    }
    const PathTrace& trace = data.trace;
    // The upper bound can be checked only now, because the trace is what brings the number of
    // levels.
    if (options.level >= trace.levelCount) {
        out << fmt::format("map: --level {}: the level list has {} entries (0 to {})\n",
                           options.level, trace.levelCount, trace.levelCount - 1);
        return 2;
    }
    if (trace.played)
        progress << fmt::format("map: level {}: replay {}: {} hops, {}\n", trace.levelNumber,
                                trace.replay, trace.hops.size(),
                                trace.completed ? "completes" : "ends in " + trace.endState);
    else
        progress << fmt::format("map: level {}: no replay shipped, no path to draw\n",
                                trace.levelNumber);

    if (options.trials > 0) {
        progress << fmt::format("map: level {}: playing {} trials (seed {})\n", trace.levelNumber,
                                options.trials, options.seed)
                 << std::flush;
        DifficultyOptions d;
        d.level = options.level;
        d.trials = options.trials;
        d.seed = options.seed;
        d.jobs = options.jobs;
        d.assetRoot = options.assetRoot;
        int count = 0;
        if (!MeasureLevelInChild(d, options.level, true, data.measured, count, progress)) {
            out << fmt::format("map: the trials of level list entry {} could not be played\n",
                               options.level);
            return 1;
        }
    }
    if (!options.path.empty()) {
        std::string why;
        if (!WritePath(trace, options.path, why)) {
            out << "map: --path: " << why << "\n";
            return 1;
        }
        progress << "map: path: " << options.path << "\n";
    }
    int failed = 0;
    // With no trials the list is empty and the count stays 0.
    for (const TrialEnd& e : data.measured.ends) failed += e.failed ? 1 : 0;
    progress << fmt::format("[{:6.1f} s] map: drawing {}\n", seconds(), options.out) << std::flush;
    MapFrame frame;
    if (std::string why; !RenderMap(data, options, frame, why)) {
        out << "map: " << why << "\n";
        return 1;
    }
    out << fmt::format("map: wrote {} ({}x{}) in {:.1f} s\n", options.out, frame.width,
                       frame.height, seconds());
    out << fmt::format("level {} (list entry {}): ", trace.levelNumber, trace.levelIndex);
    if (options.trials > 0)
        out << fmt::format("{} of {} trials cleared ({:.0f}%), {} died or fell",
                           data.measured.cleared, data.measured.trials,
                           data.measured.clearRate() * 100.0, failed);
    else
        out << "no trials";
    if (trace.played) out << fmt::format("; replay path: {} hops", trace.hops.size());
    out << "\n";
    return 0;
}

}  // namespace tools
