// The level bar, its sub-goal marks and the sub-level counter, built by code: texts, fills,
// the order marks go from hidden to active to completed, and the tick's spring.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "hud/LevelBar.h"
#include "hud/LevelProgress.h"
#include "hud/SubgoalCircle.h"
#include "hud/SublevelCounter.h"
#include "hud/TextFit.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Shadow.h"
#include "ui/Sprite.h"
#include "ui/Text.h"

using namespace eng;

namespace {

// Builds small HUD hierarchies in code, without a scene file, and checks what a player would see
// of them. Bar::Make hangs a fill image, two level texts and a chosen number of sub-goal marks
// under one root and wires them into the components; the tests call the bar and read the result
// back as a fill amount and one Look per mark. The world has to be stepped where a tween plays,
// since an animated tick changes with the frames. The later tests cover the icon counter and two
// plain calculations, the fraction of a path and the size of a fitted text.
const Color kGreen{0.3f, 0.8f, 0.36f, 1.0f};
const Color kShadowDone{0.1f, 0.4f, 0.1f, 0.6f};

GameObject& Ui(TestWorld& w, const std::string& name, Transform* parent = nullptr) {
    return w.engine().CreateObject(name, parent, &ComponentTypeOf<ui::RectTransform>());
}

enum class Look { Hidden, Active, Completed };

// Holds plain pointers to objects created in the TestWorld, so a Bar is usable only while that
// world lives. The tests declare the world first for this reason.
struct Bar {
    LevelBar* bar = nullptr;
    std::vector<SubgoalCircle*> marks;

    static Bar Make(TestWorld& w, int marks) {
        Bar b;
        GameObject& root = Ui(w, "LevelBar");
        b.bar = root.AddComponent<LevelBar>();
        b.bar->levelBarForeground = Ui(w, "Fill", &root.transform()).AddComponent<ui::Image>();
        b.bar->currentLevelText = Ui(w, "Current", &root.transform()).AddComponent<ui::Text>();
        b.bar->nextLevelText = Ui(w, "Next", &root.transform()).AddComponent<ui::Text>();
        for (int i = 0; i < marks; ++i) {
            GameObject& m = Ui(w, "Subgoal" + std::to_string(i), &root.transform());
            m.AddComponent<ui::Image>();
            m.AddComponent<ui::Shadow>();
            auto* circle = m.AddComponent<SubgoalCircle>();
            circle->defaultColor = kGreen;
            circle->completedShadowColor = kShadowDone;
            GameObject& ring = Ui(w, "Ring", &m.transform());
            circle->activeImage = ring.AddComponent<ui::Image>();
            GameObject& tick = Ui(w, "Tick", &m.transform());
            circle->tickImage = tick.AddComponent<ui::Image>();
            ring.SetActive(false);  // hidden as authored
            tick.SetActive(false);
            b.bar->subgoalCircles.emplace_back(circle);
            b.marks.push_back(circle);
        }
        return b;
    }
    float fill() const { return bar->levelBarForeground->fillAmount; }
    // Reads the state from the two child objects instead of a field of the mark. The tick is
    // tested before the ring, so a mark showing both counts as Completed. A mark whose tick is
    // still waiting for its tween reads as Hidden once the ring is off.
    Look look(int i) const {
        const SubgoalCircle& c = *marks[static_cast<size_t>(i)];
        if (c.tickImage->gameObject().activeSelf()) return Look::Completed;
        if (c.activeImage->gameObject().activeSelf()) return Look::Active;
        return Look::Hidden;
    }
    std::vector<Look> looks() const {
        std::vector<Look> out;
        for (size_t i = 0; i < marks.size(); ++i) out.push_back(look(static_cast<int>(i)));
        return out;
    }
};

}  // namespace

TEST(LevelBar, LevelTextsShowTheNumberAndTheNextCountingFromOne) {
    struct Case {
        // The index counts from zero, so 9 shows "10" and "11". At 2147483647 both texts lie
        // beyond a 32-bit int, which means the additions have to be done in a wider type.
        int index;
        const char* current;
        const char* next;
    } cases[] = {{0, "1", "2"}, {9, "10", "11"}, {99, "100", "101"},
                 {2147483647, "2147483648", "2147483649"}};  // the counter at its limit
    TestWorld w;
    Bar b = Bar::Make(w, 3);
    for (const Case& c : cases) {
        b.bar->SetLevel(c.index);
        EXPECT_EQ(b.bar->currentLevelText->text, c.current) << c.index;
        EXPECT_EQ(b.bar->nextLevelText->text, c.next) << c.index;
    }
}

TEST(LevelBar, SetSubgoalsLaysTheMarksOutWithoutAnimation) {
    using L = Look;
    struct Case {
        // With n sub-goals passed, marks 0 to n-1 are completed and mark n is the active one. A
        // count of 3 would need a mark after the last of the three, so that row expects no mark to
        // change.
        int subgoals;
        std::vector<Look> looks;
        float fill;
    } cases[] = {
        {0, {L::Active, L::Hidden, L::Hidden}, 0.0f},
        {1, {L::Completed, L::Active, L::Hidden}, 0.5f},
        {2, {L::Completed, L::Completed, L::Active}, 1.0f},
        {3, {L::Hidden, L::Hidden, L::Hidden}, 0.4f},  // no change but the fill shown
    };
    for (const Case& c : cases) {
        TestWorld w;
        Bar b = Bar::Make(w, 3);
        // 0.4 is none of the fixed steps 0, 0.5 and 1, so the last case can tell a fill taken from
        // this field from one the count has set.
        b.bar->currFillAmount = 0.4f;
        b.bar->SetSubgoals(c.subgoals);
        EXPECT_EQ(b.looks(), c.looks) << c.subgoals;
        EXPECT_FLOAT_EQ(b.fill(), c.fill) << c.subgoals;
        for (int i = 0; i < 3; ++i)
            if (c.looks[static_cast<size_t>(i)] == Look::Completed) {
                EXPECT_EQ(b.marks[static_cast<size_t>(i)]->tickImage->transform().localScale(),
                          Vec3(1.0f))
                    << "without animation the tick keeps its authored scale";
                EXPECT_EQ(b.marks[static_cast<size_t>(i)]->GetComponent<ui::Image>()->color, kGreen);
            }
    }
}

TEST(LevelBar, CompletingMarksInOrderMovesTheFillToItsFixedSteps) {
    TestWorld w;
    Bar b = Bar::Make(w, 4);
    // Puts mark 0 in its completed state without a tween, leaving marks 1 to 3 to be completed one
    // by one below.
    b.bar->SetSubgoals(1);
    EXPECT_FLOAT_EQ(b.fill(), 0.5f);
    b.bar->SetSubgoalComplete(1);
    EXPECT_FLOAT_EQ(b.fill(), 0.66f) << "not the 0.5 of SetSubgoals";
    b.bar->SetSubgoalActive(2);
    EXPECT_EQ(b.look(2), Look::Active);
    b.bar->SetSubgoalComplete(2);
    EXPECT_FLOAT_EQ(b.fill(), 1.0f);
    // Moves the fill off the 1.0 left by mark 2; otherwise an untouched fill could not be told
    // from one set to full again.
    b.bar->SetProgress(0.8f);
    b.bar->SetSubgoalComplete(3);  // a fourth mark: completed, the fill left alone
    EXPECT_FLOAT_EQ(b.fill(), 0.8f);
    // An animated tick turns on at its tween's first update, so time has to pass before all four
    // marks read as Completed.
    w.Advance(0.8f);
    EXPECT_EQ(b.looks(), (std::vector<Look>(4, Look::Completed)));
    // The fill follows the index just given, not the number of marks done: with all four
    // completed, index 0 still brings it back to 0.33.
    b.bar->SetSubgoalComplete(0);
    EXPECT_FLOAT_EQ(b.fill(), 0.33f);
}

TEST(LevelBar, AMarkTheBarDoesNotHaveStopsTheOperationThere) {
    TestWorld w;
    // With two marks, a count of 2 completes marks 0 and 1 and then fails on activating index 2.
    // The work done before the exception stays in place.
    Bar b = Bar::Make(w, 2);
    // Thrown for the engine's guard to log (scene events and hooks run inside it).
    EXPECT_THROW(b.bar->SetSubgoals(2), std::out_of_range);  // wants a third mark
    EXPECT_EQ(b.looks(), (std::vector<Look>{Look::Completed, Look::Completed}))
        << "stopped at the missing mark";
}

TEST(SubgoalCircle, TheTickAppearsAsItStartsShrinkingAndSettlesAtHalfSize) {
    TestWorld w;
    Bar b = Bar::Make(w, 1);
    SubgoalCircle& mark = *b.marks[0];
    // Turns the ring on first, so that finding it off below shows that completing the mark hid it.
    mark.SetActive();
    mark.SetCompleted(true);
    Transform& tick = mark.tickImage->transform();
    EXPECT_FALSE(mark.activeImage->gameObject().activeSelf());
    EXPECT_FALSE(tick.gameObject().activeSelf()) << "hidden until the tween's first update";
    EXPECT_EQ(tick.localScale(), Vec3(6.0f));
    EXPECT_EQ(mark.GetComponent<ui::Shadow>()->effectColor, kShadowDone);
    EXPECT_EQ(mark.GetComponent<ui::Image>()->color, kGreen);
    w.Step();
    EXPECT_TRUE(tick.gameObject().activeSelf());
    EXPECT_LT(tick.localScale().x, 6.0f);
    // Tracks the minimum over the whole tween, because the overshoot lies between frames and the
    // final scale alone would not show it.
    float smallest = tick.localScale().x;
    // With the step above this makes 42 frames, which is 0.7 s at 60 frames a second.
    for (int i = 0; i < 41; ++i) {  // 0.7 s in all
        w.Step();
        smallest = std::min(smallest, tick.localScale().x);
    }
    EXPECT_LT(smallest, 0.45f) << "out-back: it springs past its size and back";
    EXPECT_NEAR(tick.localScale().x, 0.5f, 1e-4f);
}

TEST(SublevelCounter, ShowsAsManyIconsAsSublevelsAndMarksThePassedOnes) {
    TestWorld w;
    auto* counter = w.Create("Counter").AddComponent<SublevelCounter>();
    ui::Sprite passed;
    counter->passedSublevelSprite = &passed;
    for (int i = 0; i < 4; ++i)
        counter->sublevelIcons.emplace_back(
            &w.Create("Icon" + std::to_string(i)).AddComponent<ui::Image>()->gameObject());
    auto shown = [&] {
        int n = 0;
        for (const auto& icon : counter->sublevelIcons) n += icon->activeSelf();
        return n;
    };
    // The count is held to the icons there are: 9 shows all four, and -1 shows none.
    struct Case {
        int sublevels, shown;
    } cases[] = {{0, 0}, {2, 2}, {4, 4}, {9, 4}, {-1, 0}};
    for (const Case& c : cases) {
        counter->SetNumSublevels(c.sublevels);
        EXPECT_EQ(shown(), c.shown) << c.sublevels;
    }
    counter->SetNumSublevels(2);
    EXPECT_FALSE(counter->sublevelIcons[2]->activeSelf());
    // The argument is a zero-based icon index, and just that icon changes: 1 marks the second icon
    // and leaves the first without a sprite.
    counter->UpdateSublevelCounter(1);
    EXPECT_EQ(counter->sublevelIcons[1]->GetComponent<ui::Image>()->sprite, &passed);
    EXPECT_EQ(counter->sublevelIcons[0]->GetComponent<ui::Image>()->sprite, nullptr);
    EXPECT_THROW(counter->UpdateSublevelCounter(7), std::out_of_range);  // beyond the row
    EXPECT_EQ(counter->sublevelIcons[3]->GetComponent<ui::Image>()->sprite, nullptr);
}

TEST(LevelProgress, PathFractionMeasuresAlongTheSegmentFromTheLastPieceReached) {
    // An L-shaped course: 3 units up, then 1 unit right (4 in all).
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 3, 0}, {1, 3, 0}};
    // Fractions are the length covered divided by 4. On segment 0 the point (0.5, 1.5) projects to
    // height 1.5, giving 1.5 / 4 = 0.375. On segment 1 the first 3 units count in full, so (0.5,
    // 2) gives 3.5 / 4 = 0.875.
    struct Case {
        int segment;
        Vec3 at;
        float fraction;
    } cases[] = {
        {0, {0, 0, 0}, 0.0f},       {0, {0.5f, 1.5f, 0}, 0.375f},  // off the line: projected
        {0, {0, -2, 0}, 0.0f},      // behind the start
        {0, {0, 9, 0}, 0.75f},      // beyond the next piece: no further than it
        {1, {0.5f, 2, 0}, 0.875f},  {1, {5, 3, 0}, 1.0f},
        {2, {0, 0, 0}, 1.0f},       // the finish reached
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LevelProgress::PathFraction(path, c.segment, c.at), c.fraction)
            << c.segment << " " << c.at.x << "," << c.at.y;
    EXPECT_EQ(LevelProgress::PathFraction({{1, 1, 1}, {1, 1, 1}}, 0, {5, 5, 5}), 0.0f)
        << "a course without length";
}

TEST(TextFit, ShrinksAWideTextInProportionAndNeverBelowTheMinimum) {
    struct Case {
        // A text that fits, even exactly, keeps its size of 60. A wider one is scaled by room over
        // width and a further 0.97: 600 in 300 gives 29.1. For 6000 the result would be 2.91, so
        // the minimum of 24 takes over.
        float natural, room, expected;
    } cases[] = {{200, 300, 60}, {300, 300, 60}, {600, 300, 60 * 0.5f * 0.97f}, {6000, 300, 24}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TextFit::FittedSize(60, c.natural, c.room, 24), c.expected) << c.natural;
}
