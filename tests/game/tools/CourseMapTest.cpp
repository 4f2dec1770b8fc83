// The level map: its framing, its heat spots, and a picture of a small fixture level whose
// path and heat land on the pixels the projection gives for where a replay and a failing tap
// pattern put the ragdoll. The command's errors come out as one line and an exit code.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Binary.h"
#include "support/TempDir.h"
#include "tools/CourseMap.h"
#include "tools/PlayBack.h"

namespace fs = std::filesystem;
using eng::Vec2;
using eng::Vec3;

namespace {

/// The shipped assets with one level in the list: the fixture (two pieces between the start
/// and the finish, two saws on the way), and its replay.
class MapFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new mh::TempDir();
        root_ = *dir_ / "assets";
        fs::copy(std::string(MH_SOURCE_DIR) + "/assets", root_, fs::copy_options::recursive);
        const std::string fixtures = std::string(MH_SOURCE_DIR) + "/tests/fixtures/maps/";
        for (const auto& e : fs::directory_iterator(root_ + "/levels/replays"))
            fs::remove(e.path());
        fs::copy_file(fixtures + "map_fixture.prefab.json",
                      root_ + "/prefabs/levels/map_fixture.prefab.json");
        fs::copy_file(fixtures + "map_fixture.json", root_ + "/levels/map_fixture.json");
        fs::copy_file(fixtures + "map_fixture.replay.json",
                      root_ + "/levels/replays/map_fixture.replay.json");
        const std::string main = root_ + "/scenes/Main.scene.json";
        nlohmann::json scene = nlohmann::json::parse(mh::ReadText(main));
        std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& j) {
            if (j.is_object() && j.value("type", "") == "GameController")
                j["levelData"] = {"levels/map_fixture.json"};
            if (j.is_structured())
                for (auto& v : j) walk(v);
        };
        walk(scene);
        mh::WriteText(main, scene.dump(1));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string Root() { return root_; }
    static std::string Out(const std::string& name) { return *dir_ / name; }
    mh::Result Binary(const std::vector<std::string>& args) { return mh::Run(args, dir_->path()); }

  private:
    static mh::TempDir* dir_;
    static std::string root_;
};

mh::TempDir* MapFixture::dir_ = nullptr;
std::string MapFixture::root_;

// Where the fixture's pieces and saws stand (its prefab).
const Vec2 kBlue2(1.7977f, 2.3494f), kRed3(-1.1273f, 5.8248f), kFinish(1.5578f, 9.4762f);
const Vec2 kSaws[] = {{0.8262f, 6.6459f}, {-0.1773f, 6.3798f}};

/// Distance from p to the line a saw slides along, from its start down its whole slide.
float ToSlide(Vec2 p, Vec2 saw) {
    const float y = std::clamp(p.y, saw.y - 5.62f, saw.y);
    return glm::distance(p, Vec2(saw.x, y));
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path) {
        int n = 0;
        uint8_t* p = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!p) return false;
        rgba.assign(p, p + static_cast<size_t>(w) * h * 4);
        stbi_image_free(p);
        return true;
    }
    /// The pixel at picture coordinates (origin bottom-left, y up), 0..1.
    eng::Vec3 At(Vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, w - 1);
        const int row = std::clamp(h - 1 - static_cast<int>(p.y), 0, h - 1);
        const uint8_t* c = &rgba[(static_cast<size_t>(row) * w + x) * 4];
        return eng::Vec3(c[0], c[1], c[2]) / 255.0f;
    }
};

float Off(const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec3 d = glm::abs(a - b);
    return std::max({d.x, d.y, d.z});
}

}  // namespace

TEST(CourseMap, TheCourseFillsTheAreaAboveTheLegendCentredAndWhole) {
    struct Row {
        Vec2 min, max;
        int width, height;
        int wantWidth, wantHeight;  ///< 0: not fixed by the row
    } rows[] = {
        {{-3, -1}, {3, 12}, 0, 0, 720, 0},  // a tall course: the height follows it
        {{-3, -1}, {3, 12}, 400, 0, 400, 0},
        {{-3, -1}, {3, 12}, 0, 900, 0, 900},      // the width follows a given height
        {{-10, 0}, {10, 4}, 600, 800, 600, 800},  // both given: the course fits inside
        {{2, 2}, {2, 2}, 0, 0, 720, 0},           // a single point still gets a scale
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " course " << r.min.x
                                        << "," << r.min.y << " to " << r.max.x << "," << r.max.y);
        tools::Box2 box;
        box.Add(r.min);
        box.Add(r.max);
        const tools::MapFrame f = tools::FrameCourse(box, r.width, r.height);
        if (r.wantWidth) {
            EXPECT_EQ(f.width, r.wantWidth);
        }
        if (r.wantHeight) {
            EXPECT_EQ(f.height, r.wantHeight);
        }
        EXPECT_GE(f.width, tools::kMapMinSide);
        EXPECT_GE(f.height, tools::kMapMinSide);
        EXPECT_EQ(f.legend, tools::LegendHeight(f.width));
        const Vec2 lo = f.ToPixel(Vec3(r.min, 0)), hi = f.ToPixel(Vec3(r.max, 0));
        // Inside the area with a margin, centred, and touching the margin on one axis.
        EXPECT_GT(lo.x, 0.0f);
        EXPECT_GT(lo.y, static_cast<float>(f.legend));
        EXPECT_LT(hi.x, static_cast<float>(f.width));
        EXPECT_LT(hi.y, static_cast<float>(f.height));
        EXPECT_NEAR(lo.x + hi.x, static_cast<float>(f.width), 0.5f);
        EXPECT_NEAR(lo.y + hi.y, static_cast<float>(f.legend + f.height), 0.5f);
        if (r.min != r.max) {
            const float marginX = lo.x, marginY = lo.y - static_cast<float>(f.legend);
            EXPECT_NEAR(std::min(marginX, marginY), 0.05f * std::min(f.width, f.height - f.legend),
                        1.0f);
        }
        // The camera looks at the middle of the whole picture.
        const Vec2 mid = f.ToPixel(Vec3(f.viewCentre(), 0));
        EXPECT_NEAR(mid.x, f.width * 0.5f, 1e-2f);
        EXPECT_NEAR(mid.y, f.height * 0.5f, 1e-2f);
        EXPECT_NEAR(f.halfHeight() * 2.0f, f.height * f.unitsPerPixel, 1e-3f);
    }
}

TEST(CourseMap, FailuresNearEachOtherMakeOneSpotTheLargestFirst) {
    struct Row {
        const char* name;
        std::vector<Vec3> points;
        std::vector<int> counts;  ///< the spots' sizes, largest first
    } rows[] = {
        {"none", {}, {}},
        {"one", {{1, 1, 0}}, {1}},
        {"a cluster and a stray",
         {{0, 0, 0}, {0.2f, 0.1f, 0}, {5, 5, 0}, {-0.1f, 0.2f, 0}},
         {3, 1}},
        {"depth does not separate", {{0, 0, 0}, {0, 0, 9}}, {2}},
        {"a chain merges spot by spot", {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}}, {3}},
        {"merged spots farther apart than the radius stay two",
         {{0, 0, 0}, {0.8f, 0, 0}, {1.6f, 0, 0}, {2.4f, 0, 0}},
         {2, 2}},
        {"far apart stay apart", {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {6.1f, 0, 0}}, {2, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<tools::HeatSpot> spots = tools::GroupFailures(r.points, 1.0f);
        std::vector<int> counts;
        int total = 0;
        for (const tools::HeatSpot& s : spots) {
            counts.push_back(s.count);
            total += s.count;
        }
        EXPECT_EQ(counts, r.counts);
        EXPECT_EQ(total, static_cast<int>(r.points.size()));
    }
    // A spot sits at the mean of its failures.
    const auto spots = tools::GroupFailures({{1, 2, 0}, {1.4f, 2, 0}, {1.2f, 2.3f, 0}}, 1.0f);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_NEAR(glm::distance(spots[0].at, Vec3(1.2f, 2.1f, 0)), 0.0f, 1e-4f);
}

TEST_F(MapFixture, PathAndHeatLandWhereTheReplayAndAFailingTapPatternPutThem) {
    // The replay's way: its landings are on the fixture's pieces, in order, then the finish.
    tools::PathTrace trace;
    std::string error;
    ASSERT_TRUE(tools::TraceLevel(0, Root(), trace, error)) << error;
    ASSERT_TRUE(trace.played);
    EXPECT_TRUE(trace.completed);
    EXPECT_EQ(trace.levelCount, 1);
    ASSERT_EQ(trace.hops.size(), 3u);
    EXPECT_EQ(trace.hops[0].piece, "MapFixture/Course/Blue2");
    EXPECT_EQ(trace.hops[1].piece, "MapFixture/Course/Red3");
    EXPECT_TRUE(trace.hops[2].finish);
    const Vec2 held[] = {kBlue2, kRed3, kFinish};
    for (size_t i = 0; i < 3; ++i)  // the head hangs an arm and a body's length from the hold
        EXPECT_LT(glm::distance(Vec2(trace.hops[i].head), held[i]), 3.0f) << "hop " << i + 1;
    ASSERT_GT(trace.head.size(), 50u);

    // A tap too early for the second hop flies into a saw: the report says where and when.
    mh::Result run = Binary({"--headless", "--assets", Root(), "--level", "0", "--taps",
                             "0.983,1.5", "--report", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    app::RunReport report;
    ASSERT_TRUE(tools::ParseReport(run.out.substr(run.out.rfind('{')), report)) << run.out;
    ASSERT_TRUE(report.failed);
    ASSERT_TRUE(report.hasFailedAt) << run.out;
    EXPECT_EQ(report.failedHop, 2);  // it left the start and Blue2
    EXPECT_LT(std::min(ToSlide(Vec2(report.failedAt), kSaws[0]),
                       ToSlide(Vec2(report.failedAt), kSaws[1])),
              1.6f)
        << report.failedAt.x << "," << report.failedAt.y;

    // The same course drawn twice, with and without the path and the heat of three such failures.
    tools::MapData with;
    with.trace = trace;
    with.trialsAsked = 3;
    with.measured.trials = 3;
    for (int i = 0; i < 3; ++i)
        with.measured.ends.push_back({false, true, report.failedAt, report.failedHop});
    tools::MapData without = with;
    without.trace.played = false;  // framed the same, not drawn
    for (tools::TrialEnd& e : without.measured.ends) e.failed = false;
    without.trialsAsked = 0;
    tools::MapOptions options;
    options.level = 0;
    options.width = 480;
    options.assetRoot = Root();
    tools::MapFrame frame, plainFrame;
    options.out = Out("with.png");
    ASSERT_TRUE(tools::RenderMap(with, options, frame, error)) << error;
    options.out = Out("without.png");
    ASSERT_TRUE(tools::RenderMap(without, options, plainFrame, error)) << error;
    ASSERT_EQ(frame.width, plainFrame.width);
    ASSERT_EQ(frame.height, plainFrame.height);
    ASSERT_FLOAT_EQ(frame.unitsPerPixel, plainFrame.unitsPerPixel);
    Image map, plain;
    ASSERT_TRUE(map.Load(Out("with.png")));
    ASSERT_TRUE(plain.Load(Out("without.png")));
    ASSERT_EQ(map.w, frame.width);
    ASSERT_EQ(map.h, frame.height);

    // The course under the projection: each piece's own colour where the projection puts it.
    const eng::Vec3 blue =
        plain.At(frame.ToPixel(Vec3(kBlue2, 0)) + Vec2(0, 0.6f / frame.unitsPerPixel));
    EXPECT_GT(blue.z, blue.x + 0.3f) << "Blue2's rim " << blue.x << "," << blue.y << "," << blue.z;
    const eng::Vec3 red =
        plain.At(frame.ToPixel(Vec3(kRed3, 0)) + Vec2(0.6f / frame.unitsPerPixel, 0));
    EXPECT_GT(red.x, red.z + 0.3f) << "Red3's frame " << red.x << "," << red.y << "," << red.z;

    // The heat: a spot of the heat colour over the course, centred on the failure, with its
    // count in the middle (so it is sampled around the middle).
    const Vec2 spot = frame.ToPixel(report.failedAt);
    const eng::Vec3 heat = Vec3(tools::HeatColor(3, 3));
    const float r = std::clamp(480.0f / 40.0f, 7.0f, 30.0f) * 1.35f;
    int hot = 0;
    for (int k = 0; k < 8; ++k) {
        const float a = 6.2831853f * k / 8.0f;
        const Vec2 p = spot + 0.65f * r * Vec2(std::cos(a), std::sin(a));
        // 78% heat over whatever is below.
        if (Off(map.At(p), 0.78f * heat + 0.22f * plain.At(p)) < 0.08f) ++hot;
    }
    EXPECT_GE(hot, 6) << "around " << spot.x << "," << spot.y;

    // The path: every landing has its dot where the head came to rest, and the line passes
    // through the head's points (away from the spot that covers it).
    for (const tools::PathHold& h : trace.hops) {
        const Vec2 p = frame.ToPixel(h.head);
        const eng::Vec3 dot = h.finish ? eng::Vec3(0.35f, 0.95f, 0.45f) : eng::Vec3(1.0f);
        EXPECT_LT(Off(map.At(p), dot), 0.1f) << "dot at " << p.x << "," << p.y;
    }
    int onLine = 0, tried = 0;
    for (size_t i = 0; i < trace.head.size(); i += 7) {
        const Vec2 p = frame.ToPixel(trace.head[i]);
        if (glm::distance(p, spot) < 2.0f * r) continue;
        ++tried;
        if (Off(map.At(p), eng::Vec3(1.0f)) < 0.1f) ++onLine;
    }
    ASSERT_GT(tried, 10);
    EXPECT_GE(onLine, tried * 9 / 10) << onLine << " of " << tried;

    // Nothing is drawn over the course far from the path and the spot.
    int same = 0, far = 0;
    for (int y = frame.legend + 4; y < frame.height - 4; y += 9)
        for (int x = 4; x < frame.width - 4; x += 9) {
            const Vec2 p(x + 0.5f, y + 0.5f);
            float nearest = glm::distance(p, spot) - 2.0f * r;
            for (const Vec3& h : trace.head)
                nearest = std::min(nearest, glm::distance(p, frame.ToPixel(h)) - 50.0f);
            if (nearest < 0.0f) continue;
            ++far;
            if (Off(map.At(p), plain.At(p)) < 1.5f / 255.0f) ++same;
        }
    ASSERT_GT(far, 100);
    EXPECT_EQ(same, far);
}

TEST_F(MapFixture, TheCommandDrawsTheMapOrSaysInOneLineWhyNot) {
    mh::WriteText(Out("blocker"), "a file where a folder should be");
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* says;  ///< the one line on stdout contains this
    } rows[] = {
        {"a map",
         {"--level", "0", "--out", Out("map.png"), "--trials", "6", "--jobs", "2", "--width",
          "300"},
         0,
         "map: wrote"},
        {"no such level",
         {"--level", "3", "--out", Out("none.png")},
         2,
         "--level 3: the level list has 1 entries"},
        {"too narrow",
         {"--level", "0", "--out", Out("none.png"), "--width", "10"},
         2,
         "--width 10: expected 160 to 8192"},
        {"too tall",
         {"--level", "0", "--out", Out("none.png"), "--height", "100000"},
         2,
         "--height 100000"},
        {"not a PNG", {"--level", "0", "--out", Out("map.jpg")}, 2, "expected a .png file"},
        {"a folder that is a file",
         {"--level", "0", "--out", Out("blocker/map.png")},
         1,
         "is not a folder"},
        {"negative trials",
         {"--level", "0", "--out", Out("none.png"), "--trials", "-1"},
         2,
         "--trials -1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args = {"map", "--assets", Root()};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const mh::Result run = Binary(args);
        EXPECT_EQ(run.code, r.code) << run.out << run.err;
        if (r.code != 0) {
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
            EXPECT_EQ(run.err.find("trials"), std::string::npos)
                << "no work before the refusal: " << run.err;
        }
        EXPECT_NE(run.out.find(r.says), std::string::npos) << run.out;
    }
    EXPECT_FALSE(fs::exists(Out("none.png")));
    Image map;
    ASSERT_TRUE(map.Load(Out("map.png")));
    EXPECT_EQ(map.w, 300);

    // The map's trials are difficulty's: the same clear count for the same level, count and seed.
    const mh::Result table = Binary({"difficulty", "--assets", Root(), "--level", "0", "--trials",
                                     "6", "--jobs", "2", "--json"});
    ASSERT_EQ(table.code, 0) << table.err;
    const int cleared =
        nlohmann::json::parse(table.out).at("levels").at(0).at("cleared").get<int>();
    const mh::Result drawn = Binary({"map", "--assets", Root(), "--level", "0", "--out",
                                     Out("again.png"), "--trials", "6", "--jobs", "2"});
    EXPECT_NE(drawn.out.find(std::to_string(cleared) + " of 6 trials cleared"), std::string::npos)
        << drawn.out << table.out;
}
