// The asset database: loads once, remembers failures, typed access, and paths confined to the
// asset root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <new>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/AssetPath.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Covers the way from an asset path to a loaded asset, using temporary folders. A path is brought
// to one normal form or refused, links leading out of the root are refused too, and so is anything
// but a regular file. The load function of the kind that fits the path then builds the asset,
// which the database keeps and hands out again. Load reports a failure as null with an error text
// and remembers it, whereas ReadText and ReadBytes throw a ContentError.
TEST(AssetPath, NormalFormsAndRefusals) {
    struct Row {
        const char* in;
        const char* out;  // null: refused
    };
    // Backslashes count as separators, so the network form with two of them is refused like an
    // absolute path, as is a drive letter. A ".." is refused even where the result would stay
    // inside the root, as in prefabs/../a.json. "./" has nothing left once normalized and is
    // refused like the empty string.
    const Row rows[] = {
        {"prefabs/a.json", "prefabs/a.json"},
        {"prefabs/./a.json", "prefabs/a.json"},
        {"prefabs//a.json", "prefabs/a.json"},
        {"prefabs\\a.json", "prefabs/a.json"},
        {"../a.json", nullptr},
        {"prefabs/../../a.json", nullptr},
        {"prefabs/../a.json", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\x", nullptr},
        {"C:/x.json", nullptr},
        {"", nullptr},
        {"./", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        if (r.out) {
            EXPECT_EQ(content::NormalizeAssetPath(r.in), r.out);
        } else {
            EXPECT_THROW(content::NormalizeAssetPath(r.in), content::ContentError);
        }
    }
}

TEST(AssetPath, LinksLeadingOutAreRefusedLinksInsideAreFollowed) {
    // The target outside really exists, so a refusal cannot be mistaken for a missing file.
    TempAssets outside(TempAssets::Files{{"secret.clip.json", R"({"length": 9})"}});
    TempAssets tmp(TempAssets::Files{{"clips/real.clip.json", R"({"length": 2})"}});
    std::filesystem::create_symlink(outside.path() / "secret.clip.json",
                                    tmp.path() / "clips/leak.clip.json");
    // Here the link is a folder in the middle of the path and the last part is an ordinary file,
    // so looking at the last part alone would not find it.
    std::filesystem::create_directory_symlink(outside.path(), tmp.path() / "clips/out");
    // This link ends inside the root and is followed: the alias loads with the length 2 of the
    // real file.
    std::filesystem::create_symlink(tmp.path() / "clips/real.clip.json",
                                    tmp.path() / "clips/alias.clip.json");

    RegisterTestTypes();
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    std::string error;
    EXPECT_EQ(db.Load("clips/leak.clip.json", &error), nullptr);
    EXPECT_EQ(error,
              "asset path 'clips/leak.clip.json' leads out of the asset root through a link");
    EXPECT_EQ(db.Load("clips/out/secret.clip.json", &error), nullptr);
    EXPECT_NE(error.find("leads out of the asset root"), std::string::npos);
    auto* alias = db.Load<content::ValueAsset<Clip>>("clips/alias.clip.json", &error);
    ASSERT_NE(alias, nullptr) << error;
    EXPECT_EQ(alias->value.length, 2.0f);
    // The path leaves the root and comes back to a file that exists; the ".." alone is enough for
    // the refusal.
    EXPECT_THROW(db.ReadText("../" + tmp.path().filename().string() + "/clips/real.clip.json"),
                 content::ContentError);
}

TEST(AssetDatabase, LoadsOnceRemembersFailuresAndChecksTypes) {
    RegisterTestTypes();
    TempAssets tmp(TempAssets::Files{{"clips/a.clip.json", R"({"length": 3})"}});
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    const content::Asset* a = db.Load("clips/a.clip.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path(), "clips/a.clip.json");
    EXPECT_EQ(a->kind(), "Clip");
    EXPECT_EQ(db.Load("clips/./a.clip.json"), a);  // same path, same asset
    // PathOf takes the address of the value inside the asset, so code that holds only a Clip
    // pointer can still learn its file.
    EXPECT_EQ(*db.PathOf(&static_cast<const content::ValueAsset<Clip>*>(a)->value),
              "clips/a.clip.json");

    std::string error;
    EXPECT_EQ(db.Load<content::PrefabAsset>("clips/a.clip.json", &error), nullptr);
    EXPECT_EQ(error, "asset 'clips/a.clip.json' is a Clip, not a PrefabAsset");

    EXPECT_EQ(db.Load("clips/b.clip.json", &error), nullptr);
    EXPECT_EQ(error, "no asset 'clips/b.clip.json'");
    // The file exists from here on, yet Load keeps answering null until ForgetFailures drops the
    // remembered miss.
    tmp.Write("clips/b.clip.json", R"({"length": 1})");
    EXPECT_EQ(db.Load("clips/b.clip.json"), nullptr);  // the miss is remembered
    db.ForgetFailures();
    EXPECT_NE(db.Load("clips/b.clip.json"), nullptr);

    // This file does not exist either, but the message speaks of the kind: the kind is settled
    // before the file is looked for.
    EXPECT_EQ(db.Load("notes/readme.txt", &error), nullptr);
    EXPECT_EQ(error, "no asset kind loads 'notes/readme.txt'");
}

TEST(AssetDatabase, WhatALoaderLetsThroughBecomesAContentErrorWithFileAndPath) {
    RegisterTestTypes();
    // A loader that trusts its document: reads strings without looking, or asks for too much.
    content::AssetKind kind;
    kind.name = "Trusting";
    kind.folder = "trusting/";
    kind.suffix = ".json";
    kind.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        const content::Json& doc = *load.document;
        // Each PathStep adds one level to the JSON path of the error while it is in scope; the two
        // together give /items/1 for the second entry.
        content::PathStep items(load.read, "items");
        for (size_t i = 0; i < doc["items"].size(); ++i) {
            content::PathStep step(load.read, i);
            // Throwing by hand stands in for an oversized request without using up memory. The
            // 1e300 of huge.json takes this branch, while the 7 of type.json is too small for it
            // and fails in the string conversion below.
            if (doc["items"][i].is_number() && doc["items"][i].get<double>() > 1e12)
                throw std::bad_alloc();
            (void)doc["items"][i].get<std::string>();
        }
        return std::make_unique<content::Asset>();
    };
    content::RegisterAssetKind(kind);
    // In type.json "a" passes and 7 fails at index 1; in huge.json two strings pass and index 2
    // fails. deep.json opens 300 arrays, and the 257th bracket is the first beyond 256 levels,
    // hence column 257; it fails as syntax, before the load function sees a document.
    TempAssets tmp(TempAssets::Files{{"trusting/type.json", R"({"items": ["a", 7]})"},
                                     {"trusting/huge.json", R"({"items": ["a", "b", 1e300]})"},
                                     {"trusting/deep.json", std::string(300, '[') + std::string(300, ']')}});
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    std::string error;
    EXPECT_EQ(db.Load("trusting/type.json", &error), nullptr);
    EXPECT_EQ(error, tmp.root() + "/trusting/type.json: /items/1: type must be string, but is number");
    EXPECT_EQ(db.Load("trusting/huge.json", &error), nullptr);
    EXPECT_EQ(error, tmp.root() + "/trusting/huge.json: /items/2: out of memory while reading "
                                  "(the file asks for more than can be made)");
    EXPECT_EQ(db.Load("trusting/deep.json", &error), nullptr);
    EXPECT_EQ(error, tmp.root() + "/trusting/deep.json:1:257: nested deeper than 256 levels");
}

TEST(AssetDatabase, OnlyRegularFilesAreReadAndAFifoDoesNotBlock) {
    RegisterTestTypes();
    TempAssets tmp;
    std::filesystem::create_directories(tmp.path() / "clips");
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test. The names of the FIFO and the folder end in the Clip suffix, so they
    // are refused for what they are and not for lack of a kind.
    ASSERT_EQ(mkfifo((tmp.path() / "clips/fifo.clip.json").c_str(), 0644), 0);
    std::filesystem::create_directory(tmp.path() / "clips/dir.clip.json");
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), tmp.root());
    std::string error;
    EXPECT_EQ(db.Load("clips/fifo.clip.json", &error), nullptr);
    EXPECT_NE(error.find("it is a FIFO, not a regular file"), std::string::npos) << error;
    EXPECT_EQ(db.Load("clips/dir.clip.json", &error), nullptr);
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_THROW(db.ReadBytes("clips/../../etc/passwd", 100), content::ContentError);
}

TEST(AssetDatabase, FilesListsByFolderAndSuffix) {
    TempAssets tmp(TempAssets::Files{{"prefabs/a.prefab.json", "{}"},
                                     {"prefabs/deep/b.prefab.json", "{}"},
                                     {"prefabs/c.json", "{}"}});
    // Listing needs no engine and no installed database, only the root.
    content::AssetDatabase db(tmp.root());
    // The search goes down into subfolders and compares the whole suffix, so c.json is left out
    // although it ends in .json. A folder that does not exist gives an empty list, not an error.
    EXPECT_EQ(db.Files("prefabs/", ".prefab.json"),
              (std::vector<std::string>{"prefabs/a.prefab.json", "prefabs/deep/b.prefab.json"}));
    EXPECT_TRUE(db.Files("nothing/", ".json").empty());
}

}  // namespace
}  // namespace eng::testing
