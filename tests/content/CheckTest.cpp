// The content check: every scene, prefab and data asset loads, or each error is reported.
#include <gtest/gtest.h>

#include <sstream>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/ContentTypes.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

TEST(Check, GoodContentPasses) {
    RegisterTestTypes();
    RegisterContentTypes();
    std::ostringstream report;
    EXPECT_EQ(content::CheckAll(kGoodAssets, report), 0) << report.str();
    EXPECT_NE(report.str().find("files checked, 0 with errors"), std::string::npos) << report.str();
    EXPECT_EQ(Engine::TryCurrent(), nullptr);  // the engine it made is gone
}

TEST(Check, ReportsEveryBrokenFileAndNothingElse) {
    RegisterTestTypes();
    RegisterContentTypes();
    TempAssets tmp(TempAssets::Files{
        {"scenes/Main.scene.json",
         R"({"objects": [{"name": "A", "components": [{"type": "Prob"}]}]})"},
        {"scenes/Ok.scene.json",
         R"({"objects": [{"name": "A", "children": [{"prefab": "prefabs/p.prefab.json"}]}]})"},
        {"prefabs/p.prefab.json", R"({"root": {"name": "P"}})"},
        {"prefabs/bad.prefab.json", R"({"root": {"name": "P", "layer": 99}})"},
        {"levels/level01.json", R"({"levelPrefab": "prefabs/missing.prefab.json"})"},
        {"levels/level02.json", R"({"levelPrefab": "prefabs/p.prefab.json"})"},
    });
    TestWorld w;  // an engine of the caller's is used and left as it was
    size_t templates = w.engine().templateScene().objectCount();
    std::ostringstream report;
    EXPECT_EQ(content::CheckAll(tmp.root(), report), 1);
    std::string r = report.str();
    EXPECT_NE(
        r.find(
            "scenes/Main.scene.json: /objects/0/components/0/type: unknown component type 'Prob'"),
        std::string::npos)
        << r;
    EXPECT_NE(r.find("prefabs/bad.prefab.json: /root/layer: number 99 out of range 0..31"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("levels/level01.json: /levelPrefab: no asset 'prefabs/missing.prefab.json'"),
              std::string::npos)
        << r;
    EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 4) << r;
    EXPECT_NE(r.find("6 files checked, 3 with errors"), std::string::npos) << r;
    EXPECT_EQ(w.engine().templateScene().objectCount(), templates);
    EXPECT_EQ(w.engine().activeScene().objectCount(), 0u);
}

}  // namespace
}  // namespace eng::testing
