// Animator: transitions on triggers, bools and exit time, Play at a normalized time, events,
// keyed properties (built in and registered), root motion, and the asset parsers' errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/AnimatableProperty.h"
#include "motion/Animator.h"

namespace eng {
namespace {

using json = nlohmann::json;
// Builds an animator from JSON text in a small two-object world, steps frames and checks the state
// names, the animated values and the events that come out. The fixture registers a custom property
// and an event hook, so clips can write to a test component and events land in a vector. Later
// tests call the parsers directly, comparing error prefixes and clip references, and evaluate a
// curve without any world. Expected values follow from key times and frame lengths, so changing a
// clip in the shared controller changes the numbers in several tests.
constexpr float kEps = 1e-3f;

class Group : public Component {
  public:
    float alpha = 1.0f;
};

/// A prompt-like controller: Idle <-> Pulse on the bool "pulse", any state -> FadeOut on the
/// trigger "fade_out", FadeOut -> Gone at its end; "Grow" scales 1 -> 2 over 1 s.
const char* kController = R"({
  "name": "Prompt",
  "parameters": [{"name": "pulse", "type": "bool"}, {"name": "fade_out", "type": "trigger"}],
  "layers": [{
    "name": "Base",
    "defaultState": "Idle",
    "states": [
      {"name": "Idle"},
      {"name": "Pulse", "clip": {"name": "pulse", "loop": true, "length": 1, "curves": [
        {"component": "Transform", "property": "localScale", "interpolation": "smooth",
         "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [1.5, 1.5, 1.5]},
                  {"time": 1, "value": [1, 1, 1]}]}]}},
      {"name": "FadeOut", "clip": {"name": "fade_out", "length": 0.5, "curves": [
        {"component": "Group", "property": "alpha",
         "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}]},
        {"path": "Child", "component": "GameObject", "property": "active",
         "keys": [{"time": 0, "value": true}, {"time": 0.25, "value": false}]}],
        "events": [{"time": 0.5, "method": "OnFadeEnd", "arg": 7}]}},
      {"name": "Gone"},
      {"name": "Grow", "clip": {"name": "grow", "length": 1, "curves": [
        {"component": "Transform", "property": "localScale",
         "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [2, 2, 2]}]}]}}
    ],
    "transitions": [
      {"from": "Idle", "to": "Pulse", "conditions": [{"parameter": "pulse"}]},
      {"from": "Pulse", "to": "Idle", "conditions": [{"parameter": "pulse", "value": false}]},
      {"from": "*", "to": "FadeOut", "conditions": [{"parameter": "fade_out"}]},
      {"from": "FadeOut", "to": "Gone", "hasExitTime": true, "exitTime": 1}
    ]
  }, {
    "name": "Overlay",
    "states": [{"name": "Still"}, {"name": "GoldPulse", "clip": {"name": "gold", "length": 2,
      "curves": [{"component": "Transform", "property": "localPosition",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 4, 0]}]}]}}]
  }]
})";

// The references and pointers below are initialized in declaration order before the constructor
// body runs, so w has to stay the first member: go and child are created from it.
struct AnimatorTest : ::testing::Test {
    AnimatorTest() {
        // Curves name the component and property as strings. The setter can cast without a check
        // because the name "Group" is meant for this component type alone.
        RegisterAnimatableProperty("Group", "alpha",
                                   [](Component& c, float a) { static_cast<Group&>(c).alpha = a; });
        // The hook captures this and is set through a static function, so it would outlive the
        // fixture unless the destructor cleared it. Its return value says whether a receiver took
        // the event.
        Animator::SetEventHook([this](GameObject& obj, const std::string& method,
                                      const EventArg& arg) {
            events.push_back(obj.name() + "." + method + "(" + std::to_string(arg.intValue) + ")");
            return method == "OnFadeEnd";
        });
        // The FadeOut clip addresses this object by the path "Child", relative to the animator's
        // object, so the parent link is needed for the active flag to be keyed.
        child.transform().SetParent(&go.transform());
        group = go.AddComponent<Group>();
        anim = go.AddComponent<Animator>();
        // The clips are written inline in the JSON, so no resolver is needed and null is passed.
        anim->SetController(std::make_shared<AnimatorController>(
            ParseAnimatorController(json::parse(kController), nullptr)));
    }
    ~AnimatorTest() override { Animator::SetEventHook(nullptr); }

    TestWorld w;
    GameObject& go = w.Create("Prompt");
    GameObject& child = w.Create("Child");
    Group* group = nullptr;
    Animator* anim = nullptr;
    std::vector<std::string> events;
};

TEST_F(AnimatorTest, BoolTransitionsBothWays) {
    w.Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetBool("pulse", true);
    w.Step();
    EXPECT_EQ(anim->CurrentStateName(), "Pulse");
    // Half a second reaches the middle key of the one-second clip, where the scale is 1.5.
    w.Advance(0.5f);
    EXPECT_NEAR(go.transform().localScale().x, 1.5f, 0.01f);  // the smooth curve's key
    anim->SetBool("pulse", false);
    w.Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerTransitionFiresOnceAndIsUsedUp) {
    anim->SetBool("pulse", true);
    w.Step(3);
    anim->SetTrigger("fade_out");
    EXPECT_TRUE(anim->IsTriggerSet("fade_out"));
    w.Step();
    EXPECT_EQ(anim->CurrentStateName(), "FadeOut");
    // Taking the transition clears the trigger. If it stayed set, the any-state transition could
    // start FadeOut over and over.
    EXPECT_FALSE(anim->IsTriggerSet("fade_out"));
    w.Step(3);
    EXPECT_EQ(anim->CurrentStateName(), "FadeOut");  // not restarted without a new trigger
    EXPECT_GT(anim->NormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, ClipsKeyRegisteredPropertiesAndTheActiveFlag) {
    anim->SetTrigger("fade_out");
    w.Step();
    EXPECT_TRUE(child.activeSelf());
    // The alpha curve falls from 1 to 0 in 0.5 s, so 0.3 s gives 1 - 0.3 / 0.5 = 0.4. The child's
    // false key at 0.25 s has been passed by then.
    w.Advance(0.3f);
    EXPECT_NEAR(group->alpha, 0.4f, kEps);
    EXPECT_FALSE(child.activeSelf());
}

TEST_F(AnimatorTest, AnEventCallsItsMethodAndExitTimeMovesOn) {
    anim->SetTrigger("fade_out");
    w.Step();
    w.Advance(0.4f);
    EXPECT_TRUE(events.empty());
    // 0.4 + 0.15 s passes the clip's end at 0.5 s, where both the event and the exit time of 1
    // lie. The event must still be delivered although the state is left.
    w.Advance(0.15f);
    EXPECT_EQ(events, std::vector<std::string>{"Prompt.OnFadeEnd(7)"});
    EXPECT_EQ(anim->CurrentStateName(), "Gone");
    // Time overshoots the last key before the state changes, so this checks that the final value
    // is written and alpha does not stay slightly above zero.
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    w.Advance(1.0f);
    // Gone has no clip, so a further second must not deliver the event again.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverIsLogged) {
    Animator::SetEventHook(nullptr);
    anim->SetTrigger("fade_out");
    // The advance covers the frame that takes the trigger as well as the 0.5 s clip, so the event
    // is reached without a separate step.
    w.Advance(0.6f);
    EXPECT_EQ(w.LogCount("Animation event 'OnFadeEnd' on 'Prompt'"), 1);
}

TEST_F(AnimatorTest, PlayAtNormalizedTimeAndOnTheFirstLayerHoldingTheState) {
    // Layer -1 searches the layers for the state. Normalized time 0.5 of a one-second clip is
    // scale 1.5, and the scale grows by 1 per second, so the next frame adds exactly one frame
    // length.
    anim->Play("Grow", -1, 0.5f);
    EXPECT_EQ(anim->CurrentStateName(0), "Grow");
    w.Step();
    EXPECT_NEAR(go.transform().localScale().x, 1.5f + w.frameDelta(), 1e-4f);
    anim->Play("GoldPulse", -1, 0.5f);  // only the second layer holds it
    EXPECT_EQ(anim->CurrentStateName(1), "GoldPulse");
    EXPECT_EQ(anim->CurrentStateName(0), "Grow");
    w.Step();
    // Half of the two-second clip is 1 s, where y is 2. The slope is 4 / 2 = 2 units per second,
    // so one frame adds twice its length.
    EXPECT_NEAR(go.transform().localPosition().y, 2.0f + 2.0f * w.frameDelta(), 1e-4f);
    // Playing again restarts from the given time (a pulse on every coin).
    w.Advance(0.5f);
    anim->Play("GoldPulse", -1, 0.5f);
    w.Step();
    // The same value as after the first Play shows a restart. Had the clip simply run on, y would
    // include the half second in between.
    EXPECT_NEAR(go.transform().localPosition().y, 2.0f + 2.0f * w.frameDelta(), 1e-4f);
    anim->Play("Nowhere");
    EXPECT_EQ(w.LogCount("has no state 'Nowhere'"), 1);
}

TEST_F(AnimatorTest, RootMotionMovesFromWhereTheObjectIs) {
    go.transform().SetLocalPosition(Vec3(5, 0, 0));
    go.transform().SetLocalEulerAngles(Vec3(0, 0, 90));  // the clip's +Y becomes world -X
    anim->applyRootMotion = true;
    anim->Play("GoldPulse", 1, 0.0f);
    // One second of the clip moves 2 units along its own +Y. Turned by 90 degrees about Z this is
    // -X, so x goes from 5 to 3 and y stays at 0.
    w.Advance(1.0f);
    EXPECT_NEAR(go.transform().localPosition().x, 5.0f - 2.0f, kEps);
    EXPECT_NEAR(go.transform().localPosition().y, 0.0f, kEps);
    anim->applyRootMotion = false;
    w.Step();
    // Without root motion the curve sets the local position outright, so y jumps to the clip's
    // value at 1 s plus one frame and the start offset no longer counts.
    EXPECT_NEAR(go.transform().localPosition().y, 2.0f + 2.0f * w.frameDelta(), 0.01f);
}

TEST(AnimatorParse, ErrorsNameTheJsonPath) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each expected text begins with the JSON path of the faulty element, with array positions
    // counted from 0.
    const Case cases[] = {
        {R"({"layers": []})", "/layers: expected a non-empty array"},
        {R"({"parameters": [{"name": "a", "type": "float"}], "layers": [{"states": [{"name": "S"}]}]})",
         "/parameters/0/type: expected \"bool\" or \"trigger\""},
        {R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"to": "T", "hasExitTime": true}]}]})",
         "/layers/0/transitions/0/to: no state named 'T'"},
        {R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"to": "S"}]}]})",
         "/layers/0/transitions/0: a transition without exit time needs a condition"},
        {R"({"layers": [{"states": [{"name": "S", "clip": {"curves": [{"component": "Transform",
            "property": "localScale", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 2}]}]}}]}]})",
         "/layers/0/states/0/clip/curves/0/keys/1/time: expected keys in time order"},
        {R"({"layers": [{"states": [{"name": "S", "clip": {"curves": [{"component": "Transform",
            "property": "localScale", "keys": [{"time": 0, "value": [1, 1]}]}]}}]}]})",
         "/layers/0/states/0/clip/curves/0/keys/0/value: expected a number"},
        {R"({"layers": [{"states": [{"name": "S", "clip": "animations/missing.clip.json"}]}]})",
         "/layers/0/states/0/clip: no clip 'animations/missing.clip.json'"},
    };
    // The resolver finds nothing, which the last case relies on. The other cases fail before or
    // without a clip reference.
    for (const Case& c : cases) {
        try {
            ParseAnimatorController(json::parse(c.json),
                                    [](const std::string&) { return nullptr; });
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const AnimationFormatError& e) {
            // rfind with position 0 matches only at the start, so the parser may add detail after
            // the expected text but nothing in front of it.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

TEST(AnimatorParse, ClipReferencesGoThroughTheResolver) {
    auto clip = std::make_shared<AnimationClip>(ParseAnimationClip(json::parse(
        R"({"name": "idle", "loop": true, "curves": [{"component": "Transform",
            "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]},
            {"time": 2, "value": [0, 1, 0]}]}]})")));
    // The JSON gives no length, so it is taken from the last key at 2 s.
    EXPECT_FLOAT_EQ(clip->length, 2.0f);  // the last key
    AnimatorController c = ParseAnimatorController(
        json::parse(
            R"({"layers": [{"states": [{"name": "Idle", "clip": "animations/idle.clip.json"}]}]})"),
        [&](const std::string& ref) {
            // Comparing the string shows that the reference reaches the resolver exactly as
            // written.
            return ref == "animations/idle.clip.json" ? clip : nullptr;
        });
    // Pointer equality proves that the state shares the resolver's clip and holds no copy.
    EXPECT_EQ(c.layers[0].states[0].clip, clip);
}

TEST(AnimationCurve, SmoothPassesThroughItsKeysAndLinearIsStraight) {
    AnimationCurve c;
    c.type = AnimValueType::Float;
    // The keys are unevenly spaced on purpose: the slope at the middle key is (1 - 0) / (3 - 0) =
    // 1/3, which depends on the real times and not on the key index.
    c.keys = {{0, Vec4(0)}, {1, Vec4(2, 0, 0, 0)}, {3, Vec4(1, 0, 0, 0)}};
    c.interpolation = CurveInterpolation::Smooth;
    for (const Keyframe& k : c.keys) EXPECT_FLOAT_EQ(c.Evaluate(k.time).x, k.value.x);
    // With slope 0 at the first key and 1/3 at the second, the Hermite midpoint is (0 + 2) / 2 -
    // (1/3) / 8 = 0.9583333.
    EXPECT_NEAR(c.Evaluate(0.5f).x, 0.9583333f, 1e-5f);  // Catmull-Rom slope 1/3 at the middle key
    c.interpolation = CurveInterpolation::Linear;
    // Time 2 is halfway between the keys at 1 and 3, so the value is halfway between 2 and 1.
    // Times outside the keys hold the first or last value.
    EXPECT_FLOAT_EQ(c.Evaluate(2.0f).x, 1.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f).x, 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(9.0f).x, 1.0f);
}

}  // namespace
}  // namespace eng
