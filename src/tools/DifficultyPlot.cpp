/*
 * Turns the measured levels into a Drawing in two stages. FramePlot fixes the canvas size, the
 * plot area and the top of the time axis; PlotDifficulty then places the data through the frame's
 * X, RateY and TimeY. Coordinates are pixels with y growing upwards. Shapes are painted in the
 * order they are added, so the background comes first, then key, grid, band, time line and rate
 * line, with the dip marks last. The clear rates and the curve verdict are worked out once at the
 * start and shared by the later steps.
 */
#include "tools/DifficultyPlot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tools {

using eng::Color;
using eng::Vec2;
using eng::ui::TextAlignment;

namespace {

const Color kPaper(0.98f, 0.98f, 0.97f, 1.0f);
const Color kInk(0.13f, 0.14f, 0.18f, 1.0f);
const Color kGrid(0.86f, 0.87f, 0.89f, 1.0f);
const Color kRate(0.16f, 0.42f, 0.85f, 1.0f);
const Color kTime(0.55f, 0.36f, 0.62f, 1.0f);
const Color kBand(0.98f, 0.72f, 0.16f, 0.30f);
const Color kMeant(0.93f, 0.58f, 0.05f, 1.0f);
const Color kBroken(0.85f, 0.12f, 0.15f, 1.0f);
const Color kOk(0.15f, 0.58f, 0.30f, 1.0f);

/// A step of 1, 2 or 5 times a power of ten that splits `range` into at most `most` parts.
double NiceStep(double range, int most) {
    // `range` must be above zero, as its logarithm is taken. A range of 7.3 in at most 5 parts
    // gives raw 1.46 and p 1; 1 is too small, so the step is 2.
    const double raw = range / most;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) return m * p;
    return 10.0 * p;
}

}  // namespace

// Each level owns an equal slot and sits in its middle, so the first and last points stay clear of
// the axes. One level between 78 and 882 lands at 480.
float PlotFrame::X(int i) const {
    const float step = (right - left) / static_cast<float>(std::max(count, 1));
    return left + step * (static_cast<float>(i) + 0.5f);
}

// The clamp cuts a band that would rise past 100% off at the top of the plot.
float PlotFrame::RateY(double rate) const {
    return bottom + (top - bottom) * static_cast<float>(std::clamp(rate, 0.0, 1.0));
}

// Divides by `maxTime`, which FramePlot keeps above zero even when no level was cleared.
float PlotFrame::TimeY(double seconds) const {
    return bottom + (top - bottom) * static_cast<float>(std::clamp(seconds / maxTime, 0.0, 1.0));
}

PlotFrame FramePlot(const PlotInput& input) {
    PlotFrame f;
    f.count = static_cast<int>(input.levels.size());
    // Wider with more levels, so every point keeps room for its number.
    f.width = std::clamp(160 + 48 * f.count, 960, 4000);
    f.height = 560;
    f.left = 78.0f;
    f.right = static_cast<float>(f.width) - 78.0f;
    f.bottom = 64.0f;
    // The space above the plot holds three rows that PlotDifficulty places from the top edge:
    // title, key and curve verdict. Moving one of them means checking this margin.
    f.top = static_cast<float>(f.height) - 116.0f;
    double longest = 0.0;
    for (const LevelDifficulty& d : input.levels) longest = std::max(longest, d.medianTime);
    const double step = NiceStep(std::max(longest, 1.0), 5);
    // Rounds up to a whole number of steps so the axis ends on a label: 7.3 s with a step of 2
    // gives 8 s. Taking at least 1 s keeps NiceStep and TimeY away from zero.
    f.maxTime = static_cast<float>(std::ceil(std::max(longest, 1.0) / step) * step);
    return f;
}

Drawing PlotDifficulty(const PlotInput& input) {
    const PlotFrame f = FramePlot(input);
    Drawing d;
    d.width = f.width;
    d.height = f.height;
    const float W = static_cast<float>(f.width), H = static_cast<float>(f.height);
    d.Rect(Vec2(0.0f), Vec2(W, H), kPaper);

    // Kept parallel to `input.levels`: the same i indexes both in all the loops below.
    std::vector<double> rates;
    for (const LevelDifficulty& l : input.levels) rates.push_back(l.clearRate());
    const CurveVerdict verdict = input.wholeList ? CheckCurve(rates, input.rule) : CurveVerdict{};

    // Title, what was measured, the verdict.
    const float titleY = H - 26.0f;
    d.Text(Vec2(f.left, titleY), "Difficulty along the level list", 22.0f, kInk,
           TextAlignment::Left);
    d.Text(Vec2(f.right, titleY),
           fmt::format("{} trials per level, seed {}", input.trials, input.seed), 15.0f, kInk,
           TextAlignment::Right);

    // The key, one row under the title.
    const float keyY = H - 58.0f;
    const std::string bandWord =
        fmt::format("small-dip band (+{:.0f} points)", input.rule.maxDip * 100.0);
    // A lone level has no predecessor to rise above, so neither band nor ring can appear and the
    // key leaves them out.
    const bool rule = input.wholeList && f.count >= 2;
    // Sized down together when the row would run past the plot's right edge.
    float ks = 14.0f;
    {
        // Adds up the symbol widths, gaps and texts that move `x` along below. A new key entry has
        // to be counted here too, or the row is not shrunk when it should be.
        float need = 2.0f * 32.0f + 4.0f * 22.0f + TextWidth("clear rate", ks) +
                     TextWidth("median time (s)", ks);
        if (rule)
            need += 24.0f + 2.0f * 22.0f + 3.0f * 22.0f + TextWidth(bandWord, ks) +
                    TextWidth("dip meant", ks) + TextWidth("dip against the rule", ks);
        const float room = f.right + 60.0f - f.left;
        if (need > room) ks *= room / need;
    }
    float x = f.left;
    // Writes at the shared `x` and moves it past the text. Each symbol is drawn first and `x`
    // stepped over it, so the order of these calls is the layout.
    auto key = [&](const std::string& text, const Color& color) {
        d.Text(Vec2(x, keyY), text, ks, color, TextAlignment::Left);
        x += TextWidth(text, ks) + 22.0f;
    };
    d.Line(Vec2(x, keyY), Vec2(x + 26.0f, keyY), 3.0f, kRate);
    d.Disc(Vec2(x + 13.0f, keyY), 4.5f, kRate);
    x += 32.0f;
    key("clear rate", kInk);
    d.Line(Vec2(x, keyY), Vec2(x + 26.0f, keyY), 2.0f, kTime);
    d.Disc(Vec2(x + 13.0f, keyY), 3.5f, kTime);
    x += 32.0f;
    key("median time (s)", kInk);
    if (rule) {
        d.Rect(Vec2(x, keyY - 8.0f), Vec2(x + 18.0f, keyY + 8.0f), kBand);
        x += 24.0f;
        key(bandWord, kInk);
        d.Ring(Vec2(x + 8.0f, keyY), 7.0f, 2.5f, kMeant);
        x += 22.0f;
        key("dip meant", kInk);
        d.Ring(Vec2(x + 8.0f, keyY), 7.0f, 2.5f, kBroken);
        x += 22.0f;
        key("dip against the rule", kInk);
    }

    // Grid and axes: clear rate on the left, seconds on the right.
    for (int p = 0; p <= 100; p += 20) {
        const float y = f.RateY(p / 100.0);
        d.Line(Vec2(f.left, y), Vec2(f.right, y), 1.0f, kGrid);
        d.Text(Vec2(f.left - 10.0f, y), fmt::format("{}%", p), 14.0f, kRate, TextAlignment::Right);
    }
    const double step = NiceStep(f.maxTime, 5);
    // The small tolerance keeps the top label when repeated adding of a step such as 0.2 ends
    // slightly above `maxTime`.
    for (double s = 0.0; s <= f.maxTime + 1e-6; s += step)
        d.Text(Vec2(f.right + 10.0f, f.TimeY(s)), fmt::format("{:g} s", s), 14.0f, kTime,
               TextAlignment::Left);
    d.Line(Vec2(f.left, f.bottom), Vec2(f.right, f.bottom), 1.5f, kInk);
    d.Line(Vec2(f.left, f.bottom), Vec2(f.left, f.top), 1.5f, kInk);
    d.Line(Vec2(f.right, f.bottom), Vec2(f.right, f.top), 1.5f, kInk);

    // Level numbers along the bottom; with many levels, every k-th.
    const float slot = (f.right - f.left) / static_cast<float>(std::max(f.count, 1));
    // Labels need about 28 pixels each. At 200 levels the width is capped at 4000, a slot is 19.2
    // pixels, and every second level gets a number.
    const int every = std::max(1, static_cast<int>(std::ceil(28.0f / slot)));
    for (int i = 0; i < f.count; ++i) {
        const int shown = input.levels[static_cast<size_t>(i)].index + 1;
        // The last level keeps its number even when it falls between the labelled ones.
        if (i % every != 0 && i + 1 != f.count) continue;
        d.Line(Vec2(f.X(i), f.bottom), Vec2(f.X(i), f.bottom - 5.0f), 1.5f, kInk);
        d.Text(Vec2(f.X(i), f.bottom - 9.0f), std::to_string(shown), 14.0f, kInk,
               TextAlignment::Top);
    }
    d.Text(Vec2((f.left + f.right) * 0.5f, 14.0f), "level", 14.0f, kInk, TextAlignment::Bottom);

    // The band: how far each level may rise above the one before and still be a small dip.
    if (input.wholeList)
        for (int i = 1; i < f.count; ++i) {
            // The band starts at the previous level's rate and is `maxDip` high, so a point inside
            // it is a rise the rule counts as small.
            const double below = rates[static_cast<size_t>(i - 1)];
            d.Rect(Vec2(f.X(i) - slot * 0.38f, f.RateY(below)),
                   Vec2(f.X(i) + slot * 0.38f, f.RateY(below + input.rule.maxDip)), kBand);
        }

    // Median time (levels without a clear have none, so the line breaks there).
    std::vector<Vec2> run;
    // Ends the current stretch of the time line. A stretch of one point draws no line; the disc
    // loop below still shows it.
    auto flush = [&] {
        if (run.size() >= 2) d.Polyline(run, 2.0f, kTime);
        run.clear();
    };
    for (int i = 0; i < f.count; ++i) {
        const LevelDifficulty& l = input.levels[static_cast<size_t>(i)];
        if (l.cleared == 0) {
            flush();
            continue;
        }
        run.push_back(Vec2(f.X(i), f.TimeY(l.medianTime)));
    }
    flush();
    for (int i = 0; i < f.count; ++i) {
        const LevelDifficulty& l = input.levels[static_cast<size_t>(i)];
        if (l.cleared > 0) d.Disc(Vec2(f.X(i), f.TimeY(l.medianTime)), 3.5f, kTime);
    }

    // Clear rate, on top.
    std::vector<Vec2> points;
    for (int i = 0; i < f.count; ++i)
        points.push_back(Vec2(f.X(i), f.RateY(rates[static_cast<size_t>(i)])));
    if (points.size() >= 2) d.Polyline(points, 3.0f, kRate);
    for (const Vec2& p : points) d.Disc(p, 5.0f, kRate);

    // Dips: meant ones in amber, ones the rule refuses in red, each with its rise.
    for (int level : verdict.dips) {
        // The verdict counts levels from 1, the vectors from 0. The first level has nothing before
        // it to compare with, hence the lower bound of 1.
        const int i = level - 1;
        if (i < 1 || i >= f.count) continue;
        const double rise = rates[static_cast<size_t>(i)] - rates[static_cast<size_t>(i - 1)];
        // `allowedDips` holds level numbers as printed on the axis, from 1, so the list index is
        // raised by one.
        const bool listed = std::find(input.rule.allowedDips.begin(), input.rule.allowedDips.end(),
                                      input.levels[static_cast<size_t>(i)].index + 1) !=
                            input.rule.allowedDips.end();
        // The tolerance absorbs rounding in the subtraction: 0.8 - 0.7 comes out slightly above
        // 0.1 and would otherwise exceed a `maxDip` of 0.1.
        const bool small = rise <= input.rule.maxDip + 1e-9;
        // Amber needs both conditions. A listed dip that is too large is still red, and its label
        // gives the size as the reason.
        const Color c = listed && small ? kMeant : kBroken;
        const Vec2 p = points[static_cast<size_t>(i)];
        d.Ring(p, 11.0f, 3.0f, c);
        std::string why = fmt::format("dip +{:.0f}", rise * 100.0);
        if (!small)
            why += ", too big";
        else if (!listed)
            why += ", not meant";
        // Above the band, where nothing else is drawn.
        const float y = std::max(
            p.y + 16.0f, f.RateY(rates[static_cast<size_t>(i - 1)] + input.rule.maxDip) + 4.0f);
        // The paper-coloured outline keeps the label readable where it crosses a line.
        d.Text(Vec2(p.x, y), why, 13.0f, c, TextAlignment::Bottom, 2.0f, kPaper);
    }

    if (input.wholeList) {
        std::string line = "curve: ok";
        if (!verdict.ok) {
            // Relies on CheckCurve giving at least one problem whenever `ok` is false, as front()
            // of an empty vector is undefined.
            line = "curve broken: " + verdict.problems.front();
            if (verdict.problems.size() > 1)
                line += fmt::format(" (and {} more)", verdict.problems.size() - 1);
        }
        d.Text(Vec2(f.left, H - 88.0f), line, 14.0f, verdict.ok ? kOk : kBroken,
               TextAlignment::Left);
    }
    return d;
}

}  // namespace tools
