// The content check: every scene, prefab and data asset loads, or each error is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/ContentTypes.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Runs CheckAll over whole asset folders and reads the report it writes. The result is 0 when
// every file passes and 1 when some do not, and the report holds the errors and a summary with the
// counts. A current engine is used if there is one; otherwise the check makes its own and takes it
// down again. Test and content types have to be registered beforehand, since the files name them.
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
    // Three of the six files are broken, each in its own way: an unknown component type, a layer
    // outside 0..31 and a level that names a missing prefab. The other three are valid and must
    // not add to the report.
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
    // Counted before the check, so that anything CheckAll left behind in the caller's template
    // scene would show as a difference.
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
    // Three errors and the summary make four lines; a further message about a valid file would
    // raise the count.
    EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 4) << r;
    EXPECT_NE(r.find("6 files checked, 3 with errors"), std::string::npos) << r;
    EXPECT_EQ(w.engine().templateScene().objectCount(), templates);
    EXPECT_EQ(w.engine().activeScene().objectCount(), 0u);
}

TEST(Check, ABrokenSharedFileIsReportedOnceWithTheFilesItBreaks) {
    RegisterTestTypes();
    RegisterContentTypes();
    // The bad layer sits in the shared prefab alone. Prefab a uses it, b uses a, and the scene
    // uses b, so one fault spreads over three levels. The level file has a separate mistake of its
    // own.
    TempAssets tmp(TempAssets::Files{
        {"prefabs/shared.prefab.json", R"({"root": {"name": "S", "layer": 99}})"},
        {"prefabs/a.prefab.json", R"({"root": {"name": "A", "children": [{"prefab": "prefabs/shared.prefab.json"}]}})"},
        {"prefabs/b.prefab.json", R"({"root": {"name": "B", "children": [{"prefab": "prefabs/a.prefab.json"}]}})"},
        {"scenes/Main.scene.json", R"({"objects": [{"prefab": "prefabs/b.prefab.json"}]})"},
        {"levels/level01.json", R"({"levelPrefab": "prefabs/nowhere.prefab.json"})"},
    });
    std::ostringstream report;
    EXPECT_EQ(content::CheckAll(tmp.root(), report), 1);
    const std::string r = report.str();
    const std::string own = "prefabs/shared.prefab.json: /root/layer: number 99 out of range 0..31";
    EXPECT_NE(r.find(own), std::string::npos) << r;
    // The first and the last place found are the same only if the text occurs once.
    EXPECT_EQ(r.find(own), r.rfind(own)) << "reported more than once:\n" << r;
    // Users are listed through all levels: b and the scene never name the shared prefab
    // themselves.
    EXPECT_NE(r.find("which breaks 3 files that use it: " + tmp.root() +
                     "/scenes/Main.scene.json, " + tmp.root() + "/prefabs/a.prefab.json, " +
                     tmp.root() + "/prefabs/b.prefab.json"),
              std::string::npos)
        << r;
    // A missing file is the fault of the file that names it.
    EXPECT_NE(r.find("levels/level01.json: /levelPrefab: no asset 'prefabs/nowhere.prefab.json'"),
              std::string::npos)
        << r;
    EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 4) << r;
    // All five files count as failing, although only two mistakes lie behind them: the shared
    // prefab with its three users, and the level.
    EXPECT_NE(r.find("5 files checked, 5 with errors"), std::string::npos) << r;
}

TEST(Check, SceneRulesReportWhatTheFileFormatAllows) {
    RegisterTestTypes();
    RegisterContentTypes();
    // A rule gets the roots of a scene that loaded and returns one text per problem; an empty list
    // means the scene passes. It does not name the file, because the check puts the path in front.
    // Both scenes here are valid JSON with known fields, so only the rule can object.
    content::AddSceneRule("test: no object named Forbidden", [](const std::vector<GameObject*>& roots) {
        std::vector<std::string> problems;
        for (GameObject* go : roots)
            if (go->name() == "Forbidden") problems.push_back("object 'Forbidden' is not allowed");
        return problems;
    });
    TempAssets tmp(TempAssets::Files{{"scenes/Main.scene.json", R"({"objects": [{"name": "Forbidden"}]})"},
                                     {"scenes/Ok.scene.json", R"({"objects": [{"name": "Fine"}]})"}});
    std::ostringstream report;
    EXPECT_EQ(content::CheckAll(tmp.root(), report), 1);
    EXPECT_NE(report.str().find("scenes/Main.scene.json: object 'Forbidden' is not allowed"),
              std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("2 files checked, 1 with errors"), std::string::npos) << report.str();
    // Rules belong neither to the temporary folder nor to an engine, so this one could still judge
    // scenes in later tests. The same name is therefore registered again with a rule that finds
    // nothing.
    content::AddSceneRule("test: no object named Forbidden",
                          [](const std::vector<GameObject*>&) { return std::vector<std::string>{}; });
}

}  // namespace
}  // namespace eng::testing
