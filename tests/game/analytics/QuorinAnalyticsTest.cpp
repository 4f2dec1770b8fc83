// The analytics hook: start-up, the event form, and its absence.
#include <gtest/gtest.h>

#include "analytics/QuorinAnalytics.h"
#include "core/TestWorld.h"
#include "sdk/SdkServices.h"

using namespace eng;
using Quorin::Analytics::QuorinAnalytics;

namespace {

// The world is declared before the services because members are initialised in order and the
// services are installed into its engine. The version given here is what the events must carry.
struct AnalyticsFixture : testing::Test {
    TestWorld w;
    sdk::SdkServices& sdk = sdk::Install(w.engine(), {"", "1.4.2"});
};

}  // namespace

TEST_F(AnalyticsFixture, StartsAnalyticsThenSocialAndSurvivesLoads) {
    scenes::Register("Empty", [] {});
    QuorinAnalytics* hook = w.Create("Analytics").AddComponent<QuorinAnalytics>();
    // Checked without stepping a frame: both services start, in this order, while the component is
    // being added.
    EXPECT_EQ(sdk.initOrder, (std::vector<std::string>{"analytics", "social"}));
    w.Load("Empty");
    // The same pointer after the load shows that the hook outlived the scene it was made in and
    // was not replaced.
    EXPECT_EQ(QuorinAnalytics::instance(), hook);
}

TEST_F(AnalyticsFixture, EventsCarryTheVersionAndTheZeroPaddedCounter) {
    QuorinAnalytics* hook = w.Create("Analytics").AddComponent<QuorinAnalytics>();
    // The counter is padded to five digits but never cut: 123 becomes 00123, while 123456 keeps
    // all six.
    struct Case {
        int counter;
        const char* text;
    } cases[] = {{0, "00000"}, {10, "00010"}, {123, "00123"}, {123456, "123456"}};
    for (const Case& c : cases) {
        hook->OnGameStart(c.counter);
        hook->OnGameComplete(c.counter);
    }
    std::vector<sdk::AnalyticsEvent> progression;
    // Other kinds of event are filtered out, leaving a Start and a Complete for each of the four
    // counters. Event k of counter i is therefore at i * 2 + k.
    for (const auto& e : sdk.analytics().events())
        if (e.kind == "progression") progression.push_back(e);
    ASSERT_EQ(progression.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        for (size_t k = 0; k < 2; ++k) {
            const sdk::AnalyticsEvent& e = progression[i * 2 + k];
            EXPECT_EQ(e.status, k == 0 ? sdk::ProgressionStatus::Start : sdk::ProgressionStatus::Complete);
            EXPECT_EQ(e.progression01, "1.4.2");
            EXPECT_EQ(e.progression02, cases[i].text);
        }
    }
}

TEST_F(AnalyticsFixture, BelowTheRootItRefusesToStartButIsStillFound) {
    GameObject& parent = w.Create("Systems");
    QuorinAnalytics* hook = w.Create("Analytics", &parent.transform()).AddComponent<QuorinAnalytics>();
    EXPECT_EQ(w.LogCount("Add QuorinAnalytics prefab to the root level."), 1);
    EXPECT_TRUE(sdk.initOrder.empty());
    // Refusing to start does not unregister the hook, so callers still get an instance.
    EXPECT_EQ(QuorinAnalytics::instance(), hook);
}

TEST_F(AnalyticsFixture, NoHookMeansNoInstanceAndNoWarning) {
    EXPECT_EQ(QuorinAnalytics::instance(), nullptr);
    EXPECT_EQ(log::Captured().size(), 0u);
}
