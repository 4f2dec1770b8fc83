// The preference store as the game reaches it: eng::prefs::GetInt and friends.
#include "platform/PrefsService.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "core/TestWorld.h"

namespace {

TEST(PrefsService, GameCallsReachTheInstalledStoreAndItsFile) {
    mh::TempDir dir;
    eng::PrefsStore store(dir / "prefs.json");  // opened before the engine, as the app does
    eng::TestWorld w;
    // Install takes this store by reference, so the test keeps ownership and Store() returns the
    // very same object.
    eng::prefs::Install(w.engine(), store);
    EXPECT_EQ(eng::prefs::GetInt("failedLevel", -1), -1);
    eng::prefs::SetInt("level", 4);
    eng::prefs::SetInt("coins", 250);
    eng::prefs::DeleteKey("coins");
    EXPECT_TRUE(eng::prefs::HasKey("level"));
    EXPECT_FALSE(eng::prefs::HasKey("coins"));
    EXPECT_EQ(&eng::prefs::Store(), &store);
    // A second store opened on the same file sees the changes while the first is still open, so
    // they were written without a Flush call.
    EXPECT_EQ(eng::PrefsStore(dir / "prefs.json").values(),
              (std::map<std::string, int32_t>{{"level", 4}}));
    eng::prefs::DeleteAll();
    EXPECT_TRUE(eng::PrefsStore(dir / "prefs.json").values().empty());
    // An engine accepts one store; a second Install throws, even when it is handed ownership.
    EXPECT_THROW(eng::prefs::Install(w.engine(), std::make_unique<eng::PrefsStore>("")),
                 std::logic_error);
}

TEST(PrefsService, WithoutAnInstalledStoreValuesLiveInMemoryForOneEngine) {
    {
        eng::TestWorld w;
        eng::prefs::SetInt("level", 9);
        EXPECT_EQ(eng::prefs::GetInt("level"), 9);
        EXPECT_TRUE(eng::prefs::Store().path().empty());
    }
    // The first engine ended with the scope above, and its values went with it.
    eng::TestWorld fresh;
    EXPECT_FALSE(eng::prefs::HasKey("level"));
}

}  // namespace
