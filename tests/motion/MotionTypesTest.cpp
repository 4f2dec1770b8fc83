// Motion from files: an Animator naming a controller file whose states name clip files, a
// ParticleSystem with bursts and a named shape, animation events calling reflected methods, and
// the errors of broken animation files.
#include "motion/MotionTypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "content/ObjectWriter.h"
#include "content/Reflect.h"
#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/Animator.h"
#include "motion/ParticleSystem.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Writes animation and scene files into a temporary folder, installs an asset database on it and
// checks what the loaded components hold and do. Values travel from the JSON through reflection
// into Animator, ParticleSystem and small receiver components, and one test writes a scene back to
// JSON. The fixture registers the types and creates the shared files before each test, and tests
// add files of their own where they need other input. Types must be registered before a scene that
// names them is built. Broken files are checked by their messages, which have to name the file and
// the place inside it.
constexpr float kEps = 1e-3f;

// Records the animation events it receives, as a game component would act on them.
struct EventLog : Component {
    // Calls are kept in order of arrival, so a test can compare sequence and arguments at once.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    // std::to_string prints six decimals, so an argument of 0.5 is recorded as "Fade 0.500000".
    void Fade(float a) { calls.push_back("Fade " + std::to_string(a)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Flag(bool b) { calls.push_back(b ? "Flag on" : "Flag off"); }
};
// A second receiver: an event reaches every component with the method.
struct Echo : Component {
    int pings = 0;
    void Ping() { ++pings; }
};

// A button-like holder of calls written in the file.
struct EventHolder : Component {
    // The file fills this field through reflection, which the one test that uses this component
    // registers itself.
    Event onFire;
};

// Grow scales 1 -> 2 over 1 s; Again names the same clip file (one load serves both states);
// Talk's events cover every argument kind, a mismatched argument and an unknown method.
const char* kGrowClip = R"({"name": "grow", "length": 1, "curves": [
    {"component": "Transform", "property": "localScale",
     "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [2, 2, 2]}]}]})";
// The single transition leads from Idle to Grow on the trigger "go". Again and Talk are entered
// through Play, so no parameter can disturb the tests that use them.
const char* kController = R"({"name": "Hop",
    "parameters": [{"name": "go", "type": "trigger"}],
    "layers": [{"name": "Base", "defaultState": "Idle",
      "states": [{"name": "Idle"},
                 {"name": "Grow", "clip": "animations/grow.clip.json"},
                 {"name": "Again", "clip": "animations/grow.clip.json", "speed": 2},
                 {"name": "Talk", "clip": "animations/talk.clip.json"}],
      "transitions": [{"from": "Idle", "to": "Grow", "conditions": [{"parameter": "go"}]}]}]})";
// The clip has no curves, just events in time order. Flag gets the number 1 for a bool, which is
// accepted, while the second Hit gets a string for an integer, which is not.
const char* kTalkClip = R"({"name": "talk", "length": 1, "events": [
    {"time": 0.1, "method": "Ping"},
    {"time": 0.2, "method": "Hit", "arg": 3},
    {"time": 0.3, "method": "Fade", "arg": 0.5},
    {"time": 0.4, "method": "Say", "arg": "hi"},
    {"time": 0.5, "method": "Flag", "arg": 1},
    {"time": 0.6, "method": "Hit", "arg": "three"},
    {"time": 0.7, "method": "Nobody"}]})";

class MotionTypesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Scene files name components by type, so registration has to come before anything is
        // loaded.
        content::RegisterCoreTypes();
        motion::RegisterMotionTypes();
        content::Reflect<EventLog>()
            .Method("Ping", &EventLog::Ping)
            .Method("Hit", &EventLog::Hit)
            .Method("Fade", &EventLog::Fade)
            .Method("Say", &EventLog::Say)
            .Method("Flag", &EventLog::Flag);
        content::Reflect<Echo>().Method("Ping", &Echo::Ping);
        // The process id separates test runs going on at the same time, and the counter separates
        // tests within one process. The first test gets the suffix 1.
        static int serial = 0;
        root = fs::temp_directory_path() /
               ("mh_motion_assets_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        // An aborted run may have left a folder behind under a reused process id. Its files would
        // mix with the ones written here.
        fs::remove_all(root);
        Write("animations/grow.clip.json", kGrowClip);
        Write("animations/talk.clip.json", kTalkClip);
        Write("animations/hop.controller.json", kController);
        // The values differ from one another and are easy to recognize, so a field that was not
        // read, or was read into the wrong member, shows up in the checks.
        Write("scenes/Stage.scene.json", R"({"objects": [
            {"name": "Hopper", "components": [
                {"type": "Animator", "controller": "animations/hop.controller.json",
                 "applyRootMotion": true, "speed": 0.5},
                {"type": "EventLog"}, {"type": "Echo"}]},
            {"name": "Sparks", "components": [
                {"type": "ParticleSystem", "duration": 2, "looping": false, "rateOverTime": 0,
                 "maxParticles": 50, "startLifetimeMin": 3, "startLifetimeMax": 4,
                 "startColorMin": "#ff000080", "startColorMax": [0, 1, 0],
                 "bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 7}],
                 "shape": "Sphere", "shapeRadius": 0.25, "shapeBoxSize": [1, 2, 3],
                 "randomSeed": 42}]}]})");
        // Some tests provoke log messages on purpose. Switching the echo off keeps them out of the
        // test output, while LogCount can still find them; TearDown switches it on again.
        log::SetEcho(false);
    }
    void TearDown() override {
        log::SetEcho(true);
        fs::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) {
        // An ofstream does not create folders, so the parent has to exist first or the write would
        // fail silently.
        fs::create_directories((root / path).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test loads the file.
        std::ofstream(root / path) << text;
    }

    fs::path root;
};

TEST_F(MotionTypesTest, SceneFileAnimatorPlaysClipFilesAndParticlesBurst) {
    TestWorld w;
    // The database must be installed before the scene is loaded, since the scene and the
    // controller it names are found under this root.
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    w.Load("Stage");
    Scene& scene = w.engine().activeScene();
    GameObject* hopper = scene.Find("Hopper");
    GameObject* sparks = scene.Find("Sparks");
    ASSERT_TRUE(hopper && sparks);

    auto* anim = hopper->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->applyRootMotion);
    EXPECT_FLOAT_EQ(anim->speed, 0.5f);
    auto* ctl = db.Load<content::ValueAsset<AnimatorController>>("animations/hop.controller.json");
    ASSERT_NE(ctl, nullptr);
    // Same address, not merely equal content: the component points at the database's own
    // controller, so loading the path again gives no second copy.
    EXPECT_EQ(anim->controller.get(), &ctl->value);
    ASSERT_EQ(ctl->value.layers.size(), 1u);
    const auto& states = ctl->value.layers[0].states;
    ASSERT_EQ(states.size(), 4u);
    // Idle names no clip, and a state without one is valid and keeps a null pointer.
    EXPECT_EQ(states[0].clip, nullptr);
    // Both states name one file: one clip, owned by the database.
    auto* grow = db.Load<content::ValueAsset<AnimationClip>>("animations/grow.clip.json");
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(states[1].clip.get(), &grow->value);
    EXPECT_EQ(states[2].clip.get(), &grow->value);

    // Root motion only concerns position and rotation: the scale is set outright. At speed 0.5
    // one second of frames is half a second into the clip.
    anim->applyRootMotion = false;
    anim->Play("Grow");
    // One second at animator speed 0.5 is 0.5 s of the clip, so the scale is 1 + 0.5 = 1.5.
    w.Advance(1.0f);
    EXPECT_EQ(anim->CurrentStateName(), "Grow");
    EXPECT_NEAR(hopper->transform().localScale().x, 1.5f, 0.02f);
    anim->Play("Again", -1, 0.25f);  // state speed 2 x animator speed 0.5
    // Half a second at 2 x 0.5 = 1 moves the one-second clip on by 0.5. Starting from 0.25 this
    // gives 0.75, and the scale is 1.75.
    w.Advance(0.5f);
    EXPECT_NEAR(anim->NormalizedTime(), 0.75f, 0.02f);
    EXPECT_NEAR(hopper->transform().localScale().y, 1.75f, 0.02f);

    auto* ps = sparks->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->duration, 2.0f);
    EXPECT_FALSE(ps->looping);
    EXPECT_EQ(ps->maxParticles, 50);
    // The component stores the shape as an int, while the file gives the name of the enum value.
    EXPECT_EQ(ps->shape, static_cast<int>(EmitterShape::Sphere));
    EXPECT_FLOAT_EQ(ps->shapeRadius, 0.25f);
    EXPECT_EQ(ps->shapeBoxSize, Vec3(1, 2, 3));
    EXPECT_EQ(ps->randomSeed, 42u);
    // The alpha byte 80 in hexadecimal is 128, and 255 stands for fully opaque.
    EXPECT_NEAR(ps->startColorMin.a, 128.0f / 255.0f, kEps);
    // The array in the file has three numbers, and the missing alpha becomes 1.
    EXPECT_EQ(ps->startColorMax, Color(0, 1, 0, 1));
    ASSERT_EQ(ps->bursts.size(), 2u);
    EXPECT_FLOAT_EQ(ps->bursts[1].time, 0.5f);
    EXPECT_EQ(ps->bursts[1].count, 7);
    // playOnCreate: the system started with the scene. The loop above ran 1.5 s: both bursts.
    EXPECT_TRUE(ps->isPlaying());
    // The bursts at 0 and 0.5 s give 5 + 7 = 12 particles. The rate is 0, the limit of 50 is not
    // reached, and the shortest lifetime of 3 s is longer than the 1.5 s run, so none has died.
    EXPECT_EQ(ps->particles().size(), 12u);
    for (const Particle& p : ps->particles()) EXPECT_GE(p.lifetime, 3.0f);
}

TEST_F(MotionTypesTest, WrittenBackTheFilesNameTheControllerAndTheShape) {
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    w.Load("Stage");
    content::Json doc = content::WriteScene(w.engine().activeScene(), &db);
    // The searches below contain no spaces after the colons, so they depend on the compact form
    // that dump() gives without an indent.
    std::string text = doc.dump();
    // The controller must come out as the path it was loaded from, not as its contents.
    EXPECT_NE(text.find(R"("controller":"animations/hop.controller.json")"), std::string::npos)
        << text;
    // The int held in memory has to be turned back into its name on writing.
    EXPECT_NE(text.find(R"("shape":"Sphere")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("bursts":[{)"), std::string::npos) << text;
    EXPECT_EQ(text.find("rateOverTimee"), std::string::npos);
}

TEST_F(MotionTypesTest, ShapeNamesAreCheckedAndNumbersAccepted) {
    Write("scenes/Named.scene.json", R"({"objects": [{"name": "P", "components": [
        {"type": "ParticleSystem", "shape": "Box"}]}]})");
    Write("scenes/Number.scene.json", R"({"objects": [{"name": "P", "components": [
        {"type": "ParticleSystem", "shape": 0}]}]})");
    Write("scenes/Typo.scene.json", R"({"objects": [{"name": "P", "components": [
        {"type": "ParticleSystem", "shape": "Cube"}]}]})");
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    struct Case {
        const char* scene;
        int shape;
    } cases[] = {{"Named", 2}, {"Number", 0}};
    // Both spellings end as the same kind of int: the name "Box" becomes 2, and a number in the
    // file is taken as it is.
    for (const Case& c : cases) {
        auto made =
            content::BuildSceneFile(db, std::string("scenes/") + c.scene + ".scene.json", nullptr);
        ASSERT_EQ(made.size(), 1u) << c.scene;
        EXPECT_EQ(made[0]->GetComponent<ParticleSystem>()->shape, c.shape) << c.scene;
    }
    try {
        content::BuildSceneFile(db, "scenes/Typo.scene.json", nullptr);
        FAIL() << "an unknown shape loaded";
    } catch (const content::ContentError& e) {
        // The message is searched, not compared whole, so text around the place and the reason
        // does not matter to the test.
        EXPECT_NE(std::string(e.what()).find(
                      "/objects/0/components/0/shape: unknown value 'Cube' of EmitterShape"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(MotionTypesTest, AnimationEventsCallReflectedMethodsWithTheirArgument) {
    TestWorld w;
    content::Install(w.engine(), root.string());
    w.Load("Stage");
    GameObject* hopper = w.engine().activeScene().Find("Hopper");
    ASSERT_NE(hopper, nullptr);
    auto* anim = hopper->GetComponent<Animator>();
    auto* events = hopper->GetComponent<EventLog>();
    auto* echo = hopper->GetComponent<Echo>();
    // The scene sets speed 0.5, and at that rate one second would end at 0.5 s of the clip, before
    // the last two events at 0.6 and 0.7 s.
    anim->speed = 1.0f;
    anim->Play("Talk");
    w.Advance(1.0f);
    // The refused "three" leaves no entry, so the list ends with the flag, whose argument 1
    // arrives as true.
    std::vector<std::string> expected = {"Ping", "Hit 3", "Fade 0.500000", "Say hi", "Flag on"};
    EXPECT_EQ(events->calls, expected);
    // Both components on the object have a Ping method, and the single event must reach each of
    // them once.
    EXPECT_EQ(echo->pings, 1);
    // A string where a number is wanted is refused naming both; an unknown method is reported.
    EXPECT_EQ(w.LogCount("EventLog.Hit takes an integer, not a string"), 1);
    EXPECT_EQ(w.LogCount("Animation event 'Nobody' on 'Hopper' found no method"), 1);
}

TEST_F(MotionTypesTest, ATriggerFromAFileEventStartsAState) {
    Write("scenes/Button.scene.json", R"({"objects": [
        {"name": "Hopper", "components": [
            {"type": "Animator", "controller": "animations/hop.controller.json"}]},
        {"name": "Trigger", "components": [{"type": "EventHolder", "onFire": [
            {"target": "Hopper", "component": "Animator", "method": "SetTrigger",
             "arg": "go"}]}]}]})");
    // The field has to be known before the scene is built, or "onFire" could not be read from the
    // file.
    content::Reflect<EventHolder>().Field("onFire", &EventHolder::onFire);
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    ASSERT_EQ(content::BuildSceneFile(db, "scenes/Button.scene.json", nullptr).size(), 2u);
    Scene& scene = w.engine().activeScene();
    auto* anim = scene.Find("Hopper")->GetComponent<Animator>();
    // A step without the trigger shows that Idle holds by itself, so the later change is caused by
    // the event.
    w.Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    // Invoke passes the "go" argument from the file to SetTrigger on the other object. The state
    // changes in the step that follows.
    scene.Find("Trigger")->GetComponent<EventHolder>()->onFire.Invoke();
    w.Step();
    EXPECT_EQ(anim->CurrentStateName(), "Grow");
}

TEST_F(MotionTypesTest, BrokenAnimationFilesNameTheFileAndThePlace) {
    // The transition also lacks both a condition and an exit time, yet the message expected below
    // is the one about its unknown target.
    Write("animations/typo.controller.json", R"({"layers": [{"states": [{"name": "Run"}],
        "transitions": [{"to": "Runn", "conditions": []}]}]})");
    Write("animations/missing.controller.json",
          R"({"layers": [{"states": [{"name": "A", "clip": "animations/none.clip.json"}]}]})");
    Write("animations/bad.clip.json", R"({"curves": [{"component": "Transform"}]})");
    Write("animations/nested.controller.json",
          R"({"layers": [{"states": [{"name": "A", "clip": "animations/bad.clip.json"}]}]})");
    Write("animations/wrongkind.controller.json",
          R"({"layers": [{"states": [{"name": "A", "clip": "animations/hop.controller.json"}]}]})");
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    // Messages start with the database's display form of a path, so the expected texts are built
    // from it and do not assume a spelling.
    auto shown = [&](const char* p) { return db.DisplayName(p); };
    struct Case {
        const char* path;
        std::string expected;
    } cases[] = {
        {"animations/typo.controller.json",
         shown("animations/typo.controller.json") +
             ": /layers/0/transitions/0/to: no state named 'Runn'"},
        {"animations/missing.controller.json",
         shown("animations/missing.controller.json") +
             ": /layers/0/states/0/clip: clip 'animations/none.clip.json' failed to load: no "
             "asset 'animations/none.clip.json'"},
        {"animations/bad.clip.json", shown("animations/bad.clip.json") + ": /curves/0: missing"},
        {"animations/nested.controller.json",
         shown("animations/nested.controller.json") +
             ": /layers/0/states/0/clip: clip 'animations/bad.clip.json' failed to load: " +
             shown("animations/bad.clip.json") + ": /curves/0: missing"},
        {"animations/wrongkind.controller.json",
         "asset 'animations/hop.controller.json' is a AnimatorController, not an AnimationClip"},
    };
    for (const Case& c : cases) {
        std::string error;
        // With an error string passed in, a failed load returns null and fills the string, so no
        // exception is expected here.
        EXPECT_EQ(db.Load(c.path, &error), nullptr) << c.path;
        // For the nested controller the message is a chain: its own file and place, then the
        // clip's file and place, then the reason.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.path << "\n" << error;
        // Finding the text at position 0 means that the file asked for is named first, even when
        // the fault lies in another file it refers to.
        EXPECT_EQ(error.rfind(shown(c.path), 0), 0u) << error;  // the file comes first
    }

    // A scene naming a broken controller is refused with the controller's message.
    Write("scenes/Bad.scene.json", R"({"objects": [{"name": "A", "components": [
        {"type": "Animator", "controller": "animations/typo.controller.json"}]}]})");
    try {
        content::BuildSceneFile(db, "scenes/Bad.scene.json", nullptr);
        FAIL() << "a scene with a broken controller loaded";
    } catch (const content::ContentError& e) {
        std::string m = e.what();
        // The scene error has to hold two places: the component's field in the scene, and the
        // transition inside the controller file.
        EXPECT_NE(m.find("/objects/0/components/0/controller"), std::string::npos) << m;
        EXPECT_NE(m.find("transitions/0/to: no state named 'Runn'"), std::string::npos) << m;
    }
}

}  // namespace
