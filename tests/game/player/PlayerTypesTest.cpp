// The magnet game's components as files write them: a prefab with the player and its pieces
// reads into working components, and copies point at their own magnets.
#include <gtest/gtest.h>

#include "MagnetFixture.h"
#include "app/GameTypes.h"
#include "collectibles/AudioController.h"
#include "collectibles/EffectController.h"
#include "content/Content.h"
#include "content/ContentError.h"
#include "content/Json.h"
#include "content/ObjectReader.h"
#include "content/ReadContext.h"
#include "content/Reflection.h"
#include "core/TestWorld.h"
#include "player/MovingSaw.h"
#include "player/PlayerController.h"
#include "player/PlayerTypes.h"
#include "player/Rotator180.h"
#include "support/SourcePath.h"

using namespace eng;

namespace {

// Each test gets its own world with the shipped assets installed and the component types
// registered, so JSON text written in the test can be read as a real prefab file would be.
// ReadPrefab builds the objects in the engine's template scene; a test that wants live objects
// then instantiates what it returns.
class PlayerTypes : public testing::Test {
  protected:
    // The world is a member, so it is already built when this body runs and can hand over its
    // engine. The types are registered before any test body reads a prefab, because the "type"
    // strings in the JSON are looked up by name. All of this runs again for each test, since gtest
    // makes a new fixture every time.
    PlayerTypes() {
        db = &content::Install(w.engine(), mh::SourcePath("assets"));
        app::RegisterGameTypes();
        RegisterPlayerTypes();
    }
    // The document, context and reader end with this call, while the returned object lives on in
    // the template scene. It is a template to copy from, not an object in play.
    GameObject& ReadPrefab(const std::string& text) {
        content::Json doc = content::ParseJson(text, "test.prefab.json");
        content::ReadContext c("test.prefab.json", db);
        Engine& e = w.engine();
        return content::ObjectReader(e, c, &e.templateScene()).ReadPrefab(doc);
    }
    TestWorld w;
    content::AssetDatabase* db;
};

}  // namespace

// References in the text are paths that start at the root's own name, such as
// "Level/Ragdoll/Body/Right". That magnet is written after the component that names it, so a
// reference has to resolve whatever the order in the file.
TEST_F(PlayerTypes, ThePlayerAndThePiecesReadFromAFileByTheirFieldNames) {
    GameObject& level = ReadPrefab(R"({"root": {"name": "Level", "children": [
      {"name": "Ragdoll", "children": [
        {"name": "Body", "tag": "Player", "components": [
          {"type": "PlayerController", "force": 6.5, "cameraIndex": 2, "easeType": "OutBack",
           "magnetRight": "Level/Ragdoll/Body/Right", "magnetLeft": "Level/Ragdoll/Body/Left"}],
         "children": [{"name": "Right", "tag": "MagnetRight"}, {"name": "Left", "tag": "MagnetLeft"}]}]},
      {"name": "Turner", "layer": "StickableBlue",
       "components": [{"type": "Rotator180", "duration": 1.5, "rotation": 180}]},
      {"name": "Saw", "components": [{"type": "MovingSaw", "loop": true}, {"type": "Obstacle"}]},
      {"name": "Catcher", "components": [{"type": "ObjectCatcher"}]},
      {"name": "Effects", "components": [{"type": "EffectController", "deathParticles": "Level/Saw"},
                                         {"type": "AudioController"}]}]}})");
    // The checks below run on a copy, because a reference still pointing into the template would
    // look right until the copy moved. Find starts below the copy's root, so its paths leave out
    // "Level".
    GameObject& copy = Instantiate(level);
    auto* pc = copy.transform().Find("Ragdoll/Body")->gameObject().GetComponent<PlayerController>();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->force, 6.5f);
    EXPECT_EQ(pc->cameraIndex, 2);
    EXPECT_EQ(pc->easeType, Ease::OutBack);
    // The JSON doesn't set timeLimit, so this is the component's own default coming through the
    // read and the copy.
    EXPECT_EQ(pc->timeLimit, 2.0f);
    // The copy's magnets are its own, not the template's.
    EXPECT_EQ(pc->magnetRight, copy.transform().Find("Ragdoll/Body/Right"));
    EXPECT_EQ(pc->magnetLeft, copy.transform().Find("Ragdoll/Body/Left"));

    auto* turner = copy.transform().Find("Turner")->gameObject().GetComponent<Rotator180>();
    ASSERT_NE(turner, nullptr);
    EXPECT_EQ(turner->duration, 1.5f);
    EXPECT_EQ(turner->rotation, 180.0f);
    EXPECT_TRUE(copy.transform().Find("Saw")->gameObject().GetComponent<MovingSaw>()->loop);
    auto* fx = copy.transform().Find("Effects")->gameObject().GetComponent<EffectController>();
    // This path leads to a GameObject rather than a Transform, and it too must land on the copy's
    // own Saw.
    EXPECT_EQ(fx->deathParticles, &copy.transform().Find("Saw")->gameObject());
}

// A field can be set from a file only if it is reflected. Rule values are left out of reflection,
// so a level can't change them.
TEST_F(PlayerTypes, RuleValuesAreNotSceneFields) {
    const content::TypeReflection* pc = content::reflection::Of<PlayerController>();
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->FindField("timeLimit"), nullptr);
    EXPECT_NE(pc->FindField("magnetRight"), nullptr);
    const content::TypeReflection* piece = content::reflection::Of<Rotator180>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->FindField("originalLayer"), nullptr);
    // Methods are reflected by name apart from fields: SwitchLayer can be found although
    // originalLayer, on the same type, can't.
    EXPECT_NE(piece->FindMethod("SwitchLayer"), nullptr);
    // A field that isn't reflected makes the read throw instead of being skipped, so a stray or
    // misspelt name in a file is noticed.
    EXPECT_THROW(
        ReadPrefab(R"({"root": {"components": [{"type": "PlayerController", "timeLimit": 5}]}})"),
        content::ContentError);
}
