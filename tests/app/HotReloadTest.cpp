// Hot reload: the level's files are read afresh and the attempt starts over with them; a file
// that fails keeps the running level and shows the error with its file and JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/HeadlessAttempt.h"
#include "app/HotReload.h"
#include "core/Engine.h"
#include "game/GameController.h"
#include "support/SourcePath.h"
#include "support/TempDir.h"
#include "ui/Text.h"

namespace fs = std::filesystem;

namespace {

/// A copy of the shipped assets to edit.
class AssetCopy {
public:
    AssetCopy() : dir_("mh_reload"), root_(fs::path(dir_.path()) / "assets") {
        fs::copy(mh::SourcePath("assets"), root_, fs::copy_options::recursive);
    }
    std::string root() const { return root_.string(); }
    std::string Read(const std::string& path) const {
        std::ifstream in(root_ / path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream(root_ / path, std::ios::binary) << text;
    }
    /// Replaces the first `from` in the file.
    void Edit(const std::string& path, const std::string& from, const std::string& to) const {
        std::string text = Read(path);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        Write(path, text.replace(at, from.size(), to));
    }

private:
    mh::TempDir dir_;
    fs::path root_;
};

float PieceX(const std::string& path) {
    const size_t slash = path.find('/');
    for (eng::Transform* root : eng::Engine::Current().activeScene().roots())
        if (root->gameObject().name() == path.substr(0, slash))
            if (eng::Transform* t = root->Find(path.substr(slash + 1))) return t->position().x;
    ADD_FAILURE() << "no " << path;
    return 0.0f;
}

/// Frames until the attempt's game controller is a new one.
eng::Ref<GameController> NextAttempt(app::HeadlessAttempt& attempt, app::HotReload& reload,
                                     eng::Ref<GameController> old) {
    for (int i = 0; i < 10 && old; ++i) {
        attempt.Frame();
        reload.AfterFrame();
    }
    return eng::FindObjectOfType<GameController>();
}

std::string NoticeText() {
    for (eng::Transform* root : eng::Engine::Current().persistentScene().roots())
        if (root->gameObject().name() == "ReloadNotice") {
            eng::Transform* panel = root->Find("Panel");
            if (!panel || !panel->gameObject().activeInHierarchy()) return "";
            return panel->Find("Text")->gameObject().GetComponent<eng::ui::Text>()->text;
        }
    return "";
}

}  // namespace

TEST(HotReload, EditedFilesComeInAndABrokenFileKeepsTheRunningLevel) {
    AssetCopy assets;
    app::Options options;
    options.level = 0;
    options.assetRoot = assets.root();
    app::HeadlessAttempt attempt(options);
    ASSERT_TRUE(attempt.Start());
    app::HotReload reload(false);
    reload.AfterFrame();
    EXPECT_NEAR(PieceX("Level01/Course/Red1"), -1.5f, 1e-4f);

    // An edit of the level's template: the attempt starts over with the piece moved.
    assets.Edit("prefabs/levels/level01.prefab.json", "        -1.5,\n", "        -1.0,\n");
    eng::Ref<GameController> first = eng::FindObjectOfType<GameController>();
    ASSERT_TRUE(reload.Reload()) << reload.error();
    eng::Ref<GameController> second = NextAttempt(attempt, reload, first);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->normLevelIndex, 0);
    EXPECT_NEAR(PieceX("Level01/Course/Red1"), -1.0f, 1e-4f);
    EXPECT_EQ(NoticeText(), "");

    // A broken level record: nothing is reloaded, the error is logged and on screen.
    const std::string good = assets.Read("levels/level01.json");
    assets.Write("levels/level01.json", R"({"colorSet": "colorsets/meadow.json", "levelPrefb": "x"})");
    EXPECT_FALSE(reload.Reload());
    EXPECT_NE(reload.error().find("levels/level01.json: /levelPrefb"), std::string::npos) << reload.error();
    for (int i = 0; i < 5; ++i) attempt.Frame();
    EXPECT_TRUE(second);  // the running attempt goes on
    EXPECT_NE(NoticeText().find("levels/level01.json: /levelPrefb"), std::string::npos) << NoticeText();

    // Mended, it comes in and the notice goes.
    assets.Write("levels/level01.json", good);
    ASSERT_TRUE(reload.Reload()) << reload.error();
    eng::Ref<GameController> third = NextAttempt(attempt, reload, second);
    EXPECT_FALSE(second);
    EXPECT_TRUE(third);
    EXPECT_EQ(NoticeText(), "");
}

TEST(HotReload, WatchingReloadsWhenAFileChanges) {
    AssetCopy assets;
    app::Options options;
    options.level = 0;
    options.assetRoot = assets.root();
    app::HeadlessAttempt attempt(options);
    ASSERT_TRUE(attempt.Start());
    app::HotReload reload(true);
    eng::Ref<GameController> first = eng::FindObjectOfType<GameController>();
    assets.Edit("prefabs/levels/level01.prefab.json", "        -1.5,\n", "        -0.5,\n");
    // The folder is looked at twice a second of wall time.
    for (int i = 0; i < 200 && first; ++i) {
        usleep(10000);
        attempt.Frame();
        reload.AfterFrame();
    }
    EXPECT_FALSE(first);
    attempt.Frame();
    EXPECT_NEAR(PieceX("Level01/Course/Red1"), -0.5f, 1e-4f);
}
