// Routines: timed waits, frame waits, and their end with the component.
#include <gtest/gtest.h>

#include "core/TestWorld.h"

using namespace eng;

namespace {

// Routines that log the frame count into marks, so a test can tell both how often and in which
// frame each one ran.
struct Timer : Component {
    std::vector<int64_t> marks;
    Routine WaitThenMark(float seconds, int times) {
        for (int i = 0; i < times; ++i) {
            co_await Wait(seconds);
            marks.push_back(time::FrameCount());
        }
    }
    // Marks before it suspends, so starting it already adds one mark and each later resume adds
    // another.
    Routine EveryFrame() {
        for (;;) {
            marks.push_back(time::FrameCount());
            co_await NextFrame();
        }
    }
    // Suspends first, so the throw happens when a frame resumes the routine and not inside
    // StartRoutine.
    Routine Faulty() {
        co_await NextFrame();
        throw std::runtime_error("bad step");
    }
};

}  // namespace

TEST(Routine, WaitResumesAfterItsGameTime) {
    struct Case {
        float seconds;
        int64_t frame;  // frames of 1/60 s after the start frame
    } cases[] = {{2.0f, 120}, {0.8f, 48}, {0.5f, 30}, {0.0f, 1}, {0.001f, 1}, {0.02f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        TestWorld w;
        Timer* t = w.Create("T").AddComponent<Timer>();
        w.Step();
        int64_t start = time::FrameCount();
        t->StartRoutine(t->WaitThenMark(c.seconds, 1));
        // 150 frames outlast the longest case, which needs 120.
        w.Step(150);
        ASSERT_EQ(t->marks.size(), 1u);
        EXPECT_EQ(t->marks[0] - start, c.frame);
    }
}

TEST(Routine, RunsAtOnceUntilItsFirstWaitThenEveryFrame) {
    TestWorld w;
    Timer* t = w.Create("T").AddComponent<Timer>();
    t->StartRoutine(t->EveryFrame());
    // The one mark here comes from StartRoutine itself, before any frame has run; three frames
    // then make four.
    EXPECT_EQ(t->marks.size(), 1u);
    w.Step(3);
    EXPECT_EQ(t->marks.size(), 4u);
}

TEST(Routine, EndsWithItsComponentAndWithDeactivation) {
    TestWorld w;
    GameObject& go = w.Create("T");
    Timer* t = go.AddComponent<Timer>();
    t->StartRoutine(t->EveryFrame());
    w.Step(2);
    go.SetActive(false);
    // Counted after the deactivation, so any later mark means the routine was resumed.
    size_t n = t->marks.size();
    w.Step(3);
    EXPECT_EQ(t->marks.size(), n);
    go.SetActive(true);
    w.Step(3);
    EXPECT_EQ(t->marks.size(), n) << "a stopped routine does not come back";

    t->StartRoutine(t->EveryFrame());
    Destroy(go);
    w.Step(3);  // the frame would be resumed here if it outlived the component
    SUCCEED();
}

TEST(Routine, StopOneOrAll) {
    TestWorld w;
    Timer* t = w.Create("T").AddComponent<Timer>();
    RoutineId a = t->StartRoutine(t->WaitThenMark(0.1f, 5));
    t->StartRoutine(t->WaitThenMark(0.1f, 5));
    // Both routines write to the same marks, so the total tells them apart: five means one was
    // stopped and the other ran on. Its five 0.1 s waits take 0.5 s, well within the second
    // advanced.
    t->StopRoutine(a);
    w.Advance(1.0f);
    EXPECT_EQ(t->marks.size(), 5u);
    t->StartRoutine(t->EveryFrame());
    t->StopAllRoutines();
    // Includes the mark EveryFrame made on starting; only marks after the stop would be wrong.
    size_t n = t->marks.size();
    w.Step(5);
    EXPECT_EQ(t->marks.size(), n);
}

TEST(Routine, AFaultEndsOnlyThatRoutine) {
    TestWorld w;
    Timer* t = w.Create("Box").AddComponent<Timer>();
    t->StartRoutine(t->Faulty());
    t->StartRoutine(t->EveryFrame());
    w.Step(3);
    EXPECT_EQ(w.LogCount("Error in Timer.routine on 'Box': bad step"), 1);
    // One mark at the start and one for each of three frames: the neighbour on the same component
    // missed none when the other routine threw.
    EXPECT_EQ(t->marks.size(), 4u);
}

TEST(Routine, FramesComeFromThePool) {
    TestWorld w;
    Timer* t = w.Create("T").AddComponent<Timer>();
    // Warms the pool. A 0.01 s wait is shorter than a frame, so each routine finishes within its
    // two steps and gives its frame back before the next one starts.
    for (int i = 0; i < 3; ++i) {
        t->StartRoutine(t->WaitThenMark(0.01f, 1));
        w.Step(2);
    }
    RoutinePoolStats before = GetRoutinePoolStats();
    for (int i = 0; i < 10; ++i) {
        t->StartRoutine(t->WaitThenMark(0.01f, 1));
        w.Step(2);
    }
    RoutinePoolStats after = GetRoutinePoolStats();
    EXPECT_EQ(after.allocated, before.allocated);
    // Ten starts, one after another, must each take a returned frame and allocate none.
    EXPECT_EQ(after.reused - before.reused, 10u);
}
