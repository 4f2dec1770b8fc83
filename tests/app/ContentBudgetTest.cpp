// Content that asks for too much is refused by the game and by the check alike, naming the file
// and the budget, before the memory is taken: a few kilobytes of prefabs that would expand to
// millions of objects, components, colliders or particles, and a chain of prefabs nested
// deeper than any level needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "Binary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// A prefab whose root holds `copies` instances of `inner` (and nothing else).
json CopiesOf(const std::string& name, const std::string& inner, int copies) {
    json children = json::array();
    for (int i = 0; i < copies; ++i) children.push_back({{"prefab", inner}});
    return {{"root", {{"name", name}, {"children", children}}}};
}

/// A prefab of one object with `count` components of `type`.
json ComponentsOf(const std::string& name, const std::string& type, int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back({{"type", type}});
    return {{"root", {{"name", name}, {"components", list}}}};
}

class ContentBudgetTest : public ::testing::Test {
  public:
    mh::TempDir dir;
    std::string root = dir / "assets";
    std::string level = root + "/prefabs/levels/level01.prefab.json";
    std::string shippedLevel;

    void SetUp() override {
        fs::copy(std::string(MH_SOURCE_DIR) + "/assets", root, fs::copy_options::recursive);
        shippedLevel = mh::ReadText(level);
    }
    void Write(const std::string& path, const json& doc) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        mh::WriteText(root + "/" + path, doc.dump());
    }
    /// The first level of the list gets a copy of the bomb, so the first attempt builds it.
    void PlantInFirstLevel(const std::string& bomb) {
        json doc = json::parse(shippedLevel);
        doc["root"]["children"].push_back({{"prefab", bomb}});
        mh::WriteText(level, doc.dump());
    }
    mh::Result Run(const std::vector<std::string>& args) { return mh::Run(args, dir.path()); }
};

struct BombCase {
    const char* name;
    std::function<void(ContentBudgetTest&)> write;  ///< writes prefabs/bomb/*
    const char* bomb;                               ///< the prefab the first level copies
    const char* budget;                             ///< the budget the messages name
    const char* file;                               ///< the file they name
};

TEST_F(ContentBudgetTest, BombsAreRefusedByTheGameAndTheCheckBeforeTheyTakeMemory) {
    const std::vector<BombCase> cases = {
        {"ten copies of ten copies, seven deep (ten million objects)",
         [](ContentBudgetTest& t) {
             t.Write("prefabs/bomb/b0.prefab.json", {{"root", {{"name", "B0"}}}});
             for (int i = 1; i <= 7; ++i)
                 t.Write("prefabs/bomb/b" + std::to_string(i) + ".prefab.json",
                         CopiesOf("B" + std::to_string(i),
                                  "prefabs/bomb/b" + std::to_string(i - 1) + ".prefab.json", 10));
         },
         "prefabs/bomb/b7.prefab.json", "budget objectsPerFile", "prefabs/bomb/b5.prefab.json"},
        {"one copy of 30,304 objects",
         [](ContentBudgetTest& t) {
             t.Write("prefabs/bomb/c0.prefab.json", {{"root", {{"name", "C0"}}}});
             t.Write("prefabs/bomb/c1.prefab.json",
                     CopiesOf("C1", "prefabs/bomb/c0.prefab.json", 100));
             t.Write("prefabs/bomb/c2.prefab.json",
                     CopiesOf("C2", "prefabs/bomb/c1.prefab.json", 100));
             t.Write("prefabs/bomb/c3.prefab.json",
                     CopiesOf("C3", "prefabs/bomb/c2.prefab.json", 3));
         },
         "prefabs/bomb/c3.prefab.json", "budget objectsPerInstance",
         "prefabs/levels/level01.prefab.json"},
        {"a chain of 40 prefabs, each inside the next",
         [](ContentBudgetTest& t) {
             t.Write("prefabs/bomb/d0.prefab.json", {{"root", {{"name", "D0"}}}});
             for (int i = 1; i < 40; ++i)
                 t.Write("prefabs/bomb/d" + std::to_string(i) + ".prefab.json",
                         CopiesOf("D" + std::to_string(i),
                                  "prefabs/bomb/d" + std::to_string(i - 1) + ".prefab.json", 1));
         },
         "prefabs/bomb/d39.prefab.json", "budget prefabDepth", "prefabs/bomb/d39.prefab.json"},
        {"five hundred components, copied 50 x 10 times",
         [](ContentBudgetTest& t) {
             t.Write("prefabs/bomb/e1.prefab.json", ComponentsOf("E1", "AudioSource", 500));
             t.Write("prefabs/bomb/e2.prefab.json",
                     CopiesOf("E2", "prefabs/bomb/e1.prefab.json", 50));
             t.Write("prefabs/bomb/e3.prefab.json",
                     CopiesOf("E3", "prefabs/bomb/e2.prefab.json", 10));
         },
         "prefabs/bomb/e3.prefab.json", "budget componentsPerFile", "prefabs/bomb/e3.prefab.json"},
        {"a hundred colliders, copied 60 times",
         [](ContentBudgetTest& t) {
             t.Write("prefabs/bomb/f1.prefab.json", ComponentsOf("F1", "SphereCollider", 100));
             t.Write("prefabs/bomb/f2.prefab.json",
                     CopiesOf("F2", "prefabs/bomb/f1.prefab.json", 60));
         },
         "prefabs/bomb/f2.prefab.json", "budget collidersPerFile", "prefabs/bomb/f2.prefab.json"},
        {"a particle system that may keep two billion particles",
         [](ContentBudgetTest& t) {
             t.Write("prefabs/bomb/g.prefab.json", {{"root",
                                                     {{"name", "G"},
                                                      {"components",
                                                       {{{"type", "ParticleSystem"},
                                                         {"maxParticles", 2147483647},
                                                         {"rateOverTime", 1e9},
                                                         {"startLifetimeMin", 100},
                                                         {"startLifetimeMax", 100}}}}}}});
         },
         "prefabs/bomb/g.prefab.json", "budget particlesPerFile", "prefabs/bomb/g.prefab.json"},
    };
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root + "/prefabs/bomb");
        c.write(*this);
        PlantInFirstLevel(c.bomb);
        uintmax_t onDisk = 0;
        for (const auto& f : fs::directory_iterator(root + "/prefabs/bomb"))
            onDisk += f.file_size();
        ASSERT_LT(onDisk, 64u * 1024);  // kilobytes on disk, never the memory they ask for

        mh::Result check = Run({"check", "--assets", root});
        EXPECT_EQ(check.code, 1) << check.out;
        EXPECT_NE(check.out.find(c.budget), std::string::npos) << check.out;
        EXPECT_NE(check.out.find(c.file), std::string::npos) << check.out;

        mh::Result game = Run({"--headless", "--assets", root, "--frames", "600"});
        EXPECT_EQ(game.code, 1) << game.err;
        EXPECT_NE(game.lastLine().find(c.budget), std::string::npos) << game.err;
        EXPECT_NE(game.lastLine().find(c.file), std::string::npos) << game.err;
        // Refused before the memory was taken: a plain level attempt needs some 50 MiB.
        EXPECT_LT(game.maxRssKb, 300 * 1024) << "peak RSS " << game.maxRssKb << " KiB";
    }
}

TEST_F(ContentBudgetTest, APoolSizedPastWhatASceneHoldsIsRefusedBeforeItTakesMemory) {
    // The coin effects' pool takes its size from Main: two billion copies would be 32 GB of
    // room reserved before the first one is made.
    const std::string main = root + "/scenes/Main.scene.json";
    std::string text = mh::ReadText(main);
    const std::string pool = "{\"type\": \"CoinParticlesPool\"}";
    const size_t at = text.find(pool);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, pool.size(),
                 R"({"type": "CoinParticlesPool", "minPoolSize": 2000000000, "maxPoolSize": 2000000000})");
    mh::WriteText(main, text);
    mh::Result check = Run({"check", "--assets", root});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find(root + "/scenes/Main.scene.json: CoinParticlesPool on 'ObjectPool': minPoolSize "
                                    "2,000,000,000 is more copies than a scene may hold; at most 100,000 "
                                    "(budget objectsPerScene)"),
              std::string::npos)
        << check.out;
    // The game refuses the pool (the level plays without its coin effects) and says why.
    mh::Result game = Run({"--headless", "--assets", root, "--frames", "120"});
    EXPECT_NE(game.err.find("a pool of 2,000,000,000 copies of"), std::string::npos) << game.err;
    EXPECT_NE(game.err.find("budget objectsPerScene"), std::string::npos) << game.err;
    EXPECT_LT(game.maxRssKb, 300 * 1024);
}

TEST_F(ContentBudgetTest, TheShippedContentFitsItsBudgetsWithRoomToSpare) {
    mh::Result check = Run({"check"});
    ASSERT_EQ(check.code, 0) << check.out;
    // Each budget line: name, the most used, the budget. Shipped content stays below a tenth
    // of each (a quarter of the nesting depth), so a level author has room.
    size_t lines = 0;
    std::istringstream in(check.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string budget, used, of, limit;
        if (!(words >> budget >> used >> of >> limit) || of != "of") continue;
        auto number = [](std::string s) {
            s.erase(std::remove(s.begin(), s.end(), ','), s.end());
            return std::stoll(s);
        };
        ++lines;
        const double share = budget == "prefabDepth" ? 0.25 : 0.1;
        EXPECT_LE(number(used), number(limit) * share) << line;
    }
    EXPECT_EQ(lines, 9u) << check.out;
}

}  // namespace
