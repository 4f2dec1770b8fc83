// The single-instance base and the application start.
#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/Boot.h"
#include "core/TestWorld.h"
#include "util/SingletonBehaviour.h"

using namespace eng;

namespace {

// Registers three small scenes and drives them through a TestWorld, counting logged warnings to
// show when a single-instance lookup searches, warns and caches. Each load of Main stamps its Solo
// with the running load count and samples the frame rate, so a test can tell one scene's instance
// from the next and see what boot had set by then. The load count is a global, which SetUp puts
// back to zero before each test.
struct Solo : Quorin::SingletonBehaviour<Solo> {
    int id = 0;
};

int gMainLoads = 0;
// Sampled inside Main's builder, because a reading taken after the load could not tell whether the
// rate was set before or after it.
int gRateAtMainLoad = 0;

void RegisterScenes() {
    app::RegisterBootScene();
    scenes::Register("Main", [] {
        ++gMainLoads;
        gRateAtMainLoad = time::TargetFrameRate();
        CreateGameObject("Game").AddComponent<Solo>()->id = gMainLoads;
    });
    scenes::Register("TwoSolos", [] {
        CreateGameObject("A").AddComponent<Solo>()->id = 1;
        CreateGameObject("B").AddComponent<Solo>()->id = 2;
    });
    scenes::Register("NoSolo", [] {});
}

class App : public testing::Test {
protected:
    void SetUp() override {
        RegisterScenes();
        gMainLoads = 0;
    }
    TestWorld w;
};

const char* kNone = "There is no Solo in the scene.";
const char* kMany = "There are more than one Solo in the scene.";

}  // namespace

TEST_F(App, MissingInstanceWarnsOnEveryAccessAndSearchesAgain) {
    w.Load("NoSolo");
    EXPECT_EQ(Solo::instance(), nullptr);
    EXPECT_EQ(Solo::instance(), nullptr);
    EXPECT_EQ(w.LogCount(kNone), 2);
    Solo* late = w.Create("Late").AddComponent<Solo>();
    EXPECT_EQ(Solo::instance(), late);
}

TEST_F(App, TwoInstancesWarnOnceAndTheCachedOneIsKept) {
    w.Load("TwoSolos");
    Solo* first = Solo::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(Solo::instance(), first);
    EXPECT_EQ(w.LogCount(kMany), 1);
}

TEST_F(App, AfterAReloadTheNewScenesInstanceIsFound) {
    w.Load("Main");
    Solo* old = Solo::instance();
    ASSERT_NE(old, nullptr);
    w.Load("Main");
    Solo* fresh = Solo::instance();
    ASSERT_NE(fresh, nullptr);
    // Compares ids, not addresses: `old` may dangle by now, and a new object may reuse its memory.
    // The first load gave id 1, the second gives 2.
    EXPECT_EQ(fresh->id, 2);
    EXPECT_EQ(w.LogCount(kNone) + w.LogCount(kMany), 0);
}

TEST_F(App, AppQuitClearsTheCache) {
    w.Load("TwoSolos");
    Solo::instance();
    w.engine().NotifyAppQuit();
    Solo::instance();
    // One warning comes from the search before the quit and one from the search after it; a cache
    // that survived would leave the count at 1.
    EXPECT_EQ(w.LogCount(kMany), 2) << "the access after quit searched afresh";
}

TEST_F(App, BootSetsTheFrameRateBeforeLoadingMainAndSurvives) {
    w.Load("Boot");
    EXPECT_EQ(time::TargetFrameRate(), 60);
    Ref<AppController> controller = AppController::instance;
    ASSERT_TRUE(controller);
    w.Step();  // "Main" is loaded between frames
    EXPECT_EQ(gMainLoads, 1);
    EXPECT_EQ(gRateAtMainLoad, 60);
    EXPECT_EQ(w.engine().activeScene().name(), "Main");
    w.Load("Main");
    EXPECT_TRUE(controller) << "the application controller outlives reloads of Main";
    EXPECT_EQ(gMainLoads, 2);
}

TEST_F(App, ASecondAppControllerDestroysItsOwnObject) {
    w.Load("Boot");
    Ref<AppController> first = AppController::instance;
    w.Step();
    GameObject& second = w.Create("SecondBoot");
    second.AddComponent<AppController>();
    // Must be taken before the step: afterwards the plain reference `second` may dangle, while
    // this one can still be asked.
    Ref<GameObject> secondRef(&second);
    w.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(first);
    EXPECT_EQ(AppController::instance.get(), first.get());
    EXPECT_EQ(gMainLoads, 1) << "the duplicate did not load Main again";
}
