// Errors name the file and, for syntax, line and column; for content, the JSON path and what
// was expected. One table row per kind of mistake.
#include <gtest/gtest.h>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/ContentTypes.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Compares the errors of broken content, word for word, with a table. Each case writes its files
// to a temporary root and loads one thing: a scene through the world, whose error is read from the
// captured log, or an asset through the database, which returns the error as text. Scene and
// ProbeObj wrap a faulty fragment in valid JSON, so that the fragment is the only mistake and its
// JSON path is known. A last test checks that a scene failing halfway leaves no objects behind.
struct ErrorCase {
    // Also becomes the name of the test, with everything but letters and digits turned into
    // underscores, so two names must still differ after that.
    const char* name;
    // Text by path under the root. It may be empty, as for the missing scene.
    std::map<std::string, std::string> files;
    const char* load;     // "scene:Name" or an asset path
    const char* message;  // the whole message after "<root>/"
};

// Takes whatever belongs between the brackets, so a case can pass several objects separated by
// commas; the first one is /objects/0.
std::string Scene(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}
// The fields are spliced in after the type of a single Probe on object A. The comma is added only
// when there are fields, because a trailing one would be a syntax error of its own. The text ends
// after the object, so a case can append further objects such as B.
std::string ProbeObj(const std::string& fields) {
    return R"({"name": "A", "components": [{"type": "Probe")" +
           (fields.empty() ? "" : ", " + fields) + "}]}";
}

// Has to stand above the table: objects in one source file are initialized from top to bottom, and
// the table copies this string while it is being built. The root has one child, Sparkle, and no
// Probe, which the two override cases rely on.
const std::string kCoin = R"({"root": {"name": "Coin", "children": [{"name": "Sparkle"}]}})";

const ErrorCase kCases[] = {
    {"syntax",
     {{"scenes/S.scene.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
     "scene:S",
     "scenes/S.scene.json:3:18: syntax error while parsing object key - unexpected '}'; expected "
     "string literal"},
    {"truncated",
     {{"scenes/S.scene.json", "{\"objects\": [\n"}},
     "scene:S",
     "scenes/S.scene.json:2:1: syntax error while parsing value - unexpected end of input; "
     "expected '[', '{', or a literal"},
    {"missing prefab of a level",
     {{"levels/level03.json", R"({"levelPrefab": "prefabs/lvl3.prefab.json"})"}},
     "levels/level03.json",
     "levels/level03.json: /levelPrefab: no asset 'prefabs/lvl3.prefab.json'"},
    {"unknown field",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("labl": "x")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/labl: unknown field 'labl' on Probe (did you "
     "mean 'label'?)"},
    {"wrong type",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("count": "three")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/count: expected an integer, got a string"},
    {"fraction for an integer",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("count": 1.5)"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/count: expected an integer, got 1.5"},
    {"short vector",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("offset": [1, 2])"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/offset: expected an array of 3 numbers, got an "
     "array"},
    {"bad colour",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("tint": "#12345g")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/tint: expected a colour \"#rrggbb\" or "
     "\"#rrggbbaa\", got '#12345g'"},
    {"dangling reference",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("target": "Canvas/TopBar/Coins")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/target: no object 'Canvas/TopBar/Coins' in this "
     "file"},
    {"misspelt reference",
     {{"scenes/S.scene.json",
       Scene(ProbeObj(R"("list": ["B", "Canvs"])") + R"(, {"name": "Canvas"}, {"name": "B"})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/list/1: no object 'Canvs' in this file (did you "
     "mean 'Canvas'?)"},
    {"component missing on the target",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("peer": "B")") + R"(, {"name": "B"})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/peer: object 'B' has no Probe"},
    {"unknown component type",
     {{"scenes/S.scene.json", Scene(R"({"name": "A", "components": [{"type": "Prob"}]})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/type: unknown component type 'Prob' (did you "
     "mean 'Probe'?)"},
    {"fields on a type without any",
     {{"scenes/S.scene.json",
       Scene(R"({"name": "A", "components": [{"type": "Plain", "x": 1}]})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/x: unknown field 'x' on Plain (it has no "
     "fields)"},
    {"unknown layer",
     {{"scenes/S.scene.json", Scene(R"({"name": "A", "layer": "StickableRd"})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/layer: unknown layer 'StickableRd' (did you mean "
     "'StickableRed'?)"},
    {"unknown layer in a mask",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("mask": ["Finish", "Finsh"])"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/mask/1: unknown layer 'Finsh' (did you mean "
     "'Finish'?)"},
    {"unknown tag",
     {{"scenes/S.scene.json", Scene(R"({"name": "A", "tag": "Playr"})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/tag: unknown tag 'Playr' (did you mean 'Player'?)"},
    {"unknown enum value",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("mood": "ANGYR")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/mood: unknown value 'ANGYR' of Mood (did you "
     "mean 'ANGRY'?)"},
    {"unknown object key",
     {{"scenes/S.scene.json", Scene(R"({"nmae": "A"})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/nmae: unknown key 'nmae' in an object (did you mean "
     "'name'?)"},
    {"unknown event method",
     {{"scenes/S.scene.json",
       Scene(ProbeObj(R"("onHit": [{"target": "A", "component": "Probe", "method": "Pong"}])"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/onHit/0/method: unknown method 'Pong' on Probe "
     "(did you mean 'Ping'?)"},
    {"wrong event argument",
     {{"scenes/S.scene.json",
       Scene(ProbeObj(
           R"("onHit": [{"target": "A", "component": "Probe", "method": "SetCount", "arg": "x"}])"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/onHit/0/arg: expected an integer, got a string"},
    {"event target without the component",
     {{"scenes/S.scene.json",
       Scene(ProbeObj(R"("onHit": [{"target": "B", "component": "Probe", "method": "Ping"}])") +
             R"(, {"name": "B"})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/onHit/0/target: object 'B' has no Probe"},
    {"override of a missing child",
     {{"prefabs/coin.prefab.json", kCoin},
      {"scenes/S.scene.json",
       Scene(
           R"({"prefab": "prefabs/coin.prefab.json", "overrides": {"Sparkel": {"active": false}}})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/overrides/Sparkel: no object 'Sparkel' in prefab "
     "'prefabs/coin.prefab.json' (did you mean 'Sparkle'?)"},
    {"override of a missing component",
     {{"prefabs/coin.prefab.json", kCoin},
      {"scenes/S.scene.json",
       Scene(
           R"({"prefab": "prefabs/coin.prefab.json", "overrides": {"": {"components": {"Probe": {}}}}})")}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/overrides//components/Probe: object 'Coin' has no Probe"},
    {"prefab cycle",
     {{"prefabs/a.prefab.json",
       R"({"root": {"name": "A", "children": [{"prefab": "prefabs/b.prefab.json"}]}})"},
      {"prefabs/b.prefab.json",
       R"({"root": {"name": "B", "children": [{"prefab": "prefabs/a.prefab.json"}]}})"}},
     "prefabs/a.prefab.json",
     "prefabs/a.prefab.json: /root/children/0/prefab: @prefabs/b.prefab.json: "
     "/root/children/0/prefab: prefab cycle: prefabs/a.prefab.json -> prefabs/b.prefab.json -> "
     "prefabs/a.prefab.json"},
    {"data asset naming a scene object",
     {{"levels/l.json", R"({"levelPrefab": "Canvas"})"}},
     "levels/l.json",
     "levels/l.json: /levelPrefab: 'Canvas' is not an asset path; a data asset cannot name scene "
     "objects"},
    {"asset of the wrong kind",
     {{"levels/l.json", R"({"colorSet": "levels/m.json"})"}, {"levels/m.json", "{}"}},
     "levels/l.json",
     "levels/l.json: /colorSet: asset 'levels/m.json' is a LevelData, expected a ColorSet"},
    {"path escaping the root",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("clip": "clips/../../secret.clip.json")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/clip: asset path 'clips/../../secret.clip.json' "
     "leaves the asset root"},
    {"absolute path",
     {{"scenes/S.scene.json", Scene(ProbeObj(R"("clip": "/etc/x.clip.json")"))}},
     "scene:S",
     "scenes/S.scene.json: /objects/0/components/0/clip: asset path '/etc/x.clip.json' is "
     "absolute; paths are relative to the asset root"},
    {"missing scene", {}, "scene:Nope", "no asset 'scenes/Nope.scene.json'"},
};

// Holds no state: the test body makes a new folder, world and database for each row, so neither
// files nor remembered failures pass from one row to the next.
class ErrorMessageTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorMessageTest, NamesTheFileThePlaceAndWhatWasExpected) {
    const ErrorCase& ec = GetParam();
    // Runs again for every row, so registering the same types repeatedly has to be harmless.
    RegisterTestTypes();
    RegisterContentTypes();
    TempAssets tmp(ec.files);
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    std::string load = ec.load;
    std::string expected = ec.message;
    // The missing scene has no file to blame, so its message starts with "no asset" and carries no
    // root. The others get an '@' in front, which the loop below turns into the root folder.
    if (expected.rfind("no asset", 0) != 0) expected = "@" + expected;
    // Replaces one '@' per round, as the cycle row has a second one in the middle. The search
    // starts from the front each time, so the root folder must not contain an '@': it would be
    // found again and the loop would not end.
    for (size_t at; (at = expected.find('@')) != std::string::npos;)
        expected.replace(at, 1, tmp.root() + "/");
    if (load.rfind("scene:", 0) == 0) {
        // Cuts off the six characters of "scene:". Load is given no error string here, so the
        // message is taken from the log.
        w.Load(load.substr(6));
        // An ASSERT, because the next line reads the first entry and must not do so on an empty
        // log. The error has to be that first entry, with nothing logged before it.
        ASSERT_GE(log::Captured().size(), 1u);
        EXPECT_EQ(log::Captured()[0].message, expected);
        EXPECT_EQ(w.engine().activeScene().objectCount(), 0u);
    } else {
        std::string error;
        EXPECT_EQ(db.Load(load, &error), nullptr);
        EXPECT_EQ(error, expected);
        // Remembered: the same answer without a new attempt.
        std::string again;
        db.Load(load, &again);
        EXPECT_EQ(again, error);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorMessageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "wrong type" becomes wrong_type. The parameter is const, hence
                             // the copy.
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             // The cast in the loop above is needed because isalnum is undefined
                             // for negative values, which a plain char can hold.
                             return n;
                         });

TEST(BrokenScene, LeavesNothingBehindAndRunsNoOnCreate) {
    RegisterTestTypes();
    // Object A is faultless, and B has a child; only the reference in B's Probe cannot be
    // resolved. The load thus fails with good objects in the same file, and these must neither
    // stay in the scene nor have run their OnCreate.
    TempAssets tmp(
        TempAssets::Files{{"scenes/Broken.scene.json",
                           R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                                     {"name": "B", "children": [{"name": "C"}],
                                      "components": [{"type": "Probe", "target": "Nope"}]}]})"}});
    TestWorld w;
    content::Install(w.engine(), tmp.root());
    // The log of created objects is reached through a function and not owned by this world, so it
    // is emptied first; entries from before would spoil the check that nothing was created.
    CreateLog().clear();
    w.Load("Broken");
    EXPECT_EQ(w.engine().activeScene().objectCount(), 0u);
    EXPECT_TRUE(CreateLog().empty());
    // One mistake gives one message, even though the whole scene is given up for it.
    EXPECT_EQ(w.LogCount("no object 'Nope' in this file"), 1);
    w.Step(2);  // and the game goes on
}

}  // namespace
}  // namespace eng::testing
