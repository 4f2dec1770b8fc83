// Audio from files: a scene names an AudioSource's fields and clip assets by path.
#include "audio/AudioTypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/Content.h"
#include "content/Reflect.h"
#include "core/TestWorld.h"
#include "support/SourcePath.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A game-side component holding clips the way scene components do.
struct Jingle : Component {
    // Raw pointers that do not own their clips; they stay null until a scene file names an asset
    // for the field.
    const AudioClip* clip = nullptr;
    const AudioClip* other = nullptr;
};

// Builds a small asset folder with one recipe, one Ogg file and one broken recipe, so the tests
// load from real files without touching the project's own assets.
class AudioTypesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        audio::RegisterAudioTypes();
        // The strings are the keys a scene file uses for these fields. Types have to be registered
        // before a scene that names them is loaded.
        content::Reflect<Jingle>().Field("clip", &Jingle::clip).Field("other", &Jingle::other);
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("mh_audio_assets_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sounds");
        fs::create_directories(root / "scenes");
        fs::copy_file(mh::SourcePath("assets/sounds/coin.json"), root / "sounds/coin.json");
        fs::copy_file(mh::SourcePath("tests/audio/data/tone440.ogg"), root / "sounds/tone.ogg");
        Write("sounds/broken.json", R"({"layers": [{"wave": "bell"}]})");
        // The echo setting outlasts the test, so TearDown has to switch it back on.
        log::SetEcho(false);
    }
    void TearDown() override {
        log::SetEcho(true);
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // next line reads it. The folder must exist already, since opening a stream does not create
    // one.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(root / path) << text;
    }

    fs::path root;
};

TEST_F(AudioTypesTest, SceneFilesSetSourceFieldsAndNameClips) {
    Write("scenes/Speaker.scene.json", R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "volume": 0.5, "spatialBlend": 1, "maxDistance": 20},
        {"type": "Jingle", "clip": "sounds/coin.json", "other": "sounds/tone.ogg"}]}]})");
    TestWorld w;
    auto backend = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* rec = backend.get();
    audio::Install(w.engine(), std::move(backend));
    content::Install(w.engine(), root.string());
    // The scene name leads to scenes/Speaker.scene.json under the root given to content::Install,
    // so the file has to be written first.
    w.Load("Speaker");

    GameObject* go = w.engine().activeScene().Find("Speaker");
    ASSERT_NE(go, nullptr);
    auto* src = go->GetComponent<AudioSource>();
    auto* jingle = go->GetComponent<Jingle>();
    ASSERT_TRUE(src && jingle);
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
    EXPECT_FLOAT_EQ(src->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(src->maxDistance, 20.0f);
    EXPECT_FLOAT_EQ(src->minDistance, 1.0f);  // not in the file: the initialiser's value
    ASSERT_NE(jingle->clip, nullptr);
    ASSERT_NE(jingle->other, nullptr);
    EXPECT_GT(jingle->clip->frames(), 1000u);
    EXPECT_EQ(jingle->other->channels(), 1);
    EXPECT_NEAR(jingle->other->length(), 0.25f, 0.002f);

    src->PlayOneShot(jingle->clip);
    src->PlayOneShot(jingle->other, 0.5f);
    ASSERT_EQ(rec->played().size(), 2u);
    EXPECT_EQ(rec->played()[0].clip, jingle->clip);
    // The volume from the scene file takes part in the play: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(rec->played()[1].volume, 0.25f);
}

// A failed load returns null and fills in the error instead of throwing. The message gives the
// asset's path and then the place as a JSON pointer, where 0 is the first layer.
TEST_F(AudioTypesTest, ABrokenRecipeNamesTheAssetAndThePlaceInIt) {
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    std::string error;
    EXPECT_EQ(db.Load("sounds/broken.json", &error), nullptr);
    EXPECT_NE(error.find("sounds/broken.json: /layers/0/wave: expected one of sine"),
              std::string::npos)
        << error;
}

}  // namespace
