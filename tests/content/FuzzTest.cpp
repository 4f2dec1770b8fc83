// Thousands of broken copies of a real scene file: every one is refused with an error, none
// crashes, and nothing of a refused file stays in the scene.
#include <gtest/gtest.h>

#include <random>

#include "TestTypes.h"
#include "content/ContentError.h"
#include "content/ObjectReader.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

class FuzzTest : public ::testing::Test {
  protected:
    FuzzTest() {
        RegisterTestTypes();
        db = &content::Install(w.engine(), kGoodAssets);
        text = db->ReadText("scenes/Main.scene.json");
    }
    /// The error of building this text as a scene, or "" when it built.
    std::string Build(const std::string& variant) {
        Engine& e = w.engine();
        size_t before = e.activeScene().objectCount();
        std::string error;
        e.BeginBatch();
        try {
            content::Json doc = content::ParseJson(variant, "variant");
            content::ReadContext c("variant", db);
            for (GameObject* go : content::ObjectReader(e, c, nullptr).ReadScene(doc))
                e.DestroyImmediate(*go);
        } catch (const content::ContentError& ex) {
            error = ex.what();
        }
        e.EndBatch();
        EXPECT_EQ(e.activeScene().objectCount(), before);
        return error;
    }
    TestWorld w;
    content::AssetDatabase* db;
    std::string text;
};

TEST_F(FuzzTest, TheUnbrokenFileBuilds) {
    EXPECT_EQ(Build(text), "");
}

TEST_F(FuzzTest, EveryTruncationIsRefused) {
    size_t end = text.find_last_of('}');
    for (size_t n = 0; n < end; ++n) {
        std::string error = Build(text.substr(0, n));
        ASSERT_FALSE(error.empty()) << "length " << n;
        ASSERT_EQ(error.rfind("variant", 0), 0u) << error;
    }
}

TEST_F(FuzzTest, BytesThatJsonNeverAllowsAreRefusedAnywhere) {
    // Control characters are illegal inside and outside strings; 0xc0, 0xfe and 0xff are never
    // valid UTF-8.
    const unsigned char bad[] = {0x00, 0x01, 0x07, 0x0b, 0x1f, 0xc0, 0xfe, 0xff};
    std::mt19937 rng(7);
    for (int i = 0; i < 1500; ++i) {
        std::string v = text;
        size_t at = rng() % v.size();
        v[at] = static_cast<char>(bad[rng() % sizeof(bad)]);
        ASSERT_FALSE(Build(v).empty()) << "byte " << at;
    }
}

TEST_F(FuzzTest, MisspeltKeysAreRefused) {
    // Every key of the format is checked, so one letter more in any key is an error.
    std::vector<size_t> keyEnds;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '"' && text[i + 1] == ':') keyEnds.push_back(i);
    ASSERT_GT(keyEnds.size(), 30u);
    std::mt19937 rng(11);
    for (int i = 0; i < 600; ++i) {
        std::string v = text;
        v.insert(keyEnds[rng() % keyEnds.size()], 1, static_cast<char>('a' + rng() % 26));
        ASSERT_FALSE(Build(v).empty()) << v;
    }
}

TEST_F(FuzzTest, RandomBytesNeverCrash) {
    // Any byte anywhere: the file may still be valid; it must build or be refused, nothing else.
    std::mt19937 rng(3);
    int refused = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string v = text;
        for (int k = 0; k < 3; ++k) v[rng() % v.size()] = static_cast<char>(rng() % 256);
        if (!Build(v).empty()) ++refused;
    }
    EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace eng::testing
