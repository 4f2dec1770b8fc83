// Recorded pointer input replayed headless gives the same pointer state frame by frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/TestWorld.h"
#include "platform/Input.h"
#include "support/TempDir.h"

namespace eng::input {
namespace {

// The defaulted comparison tests the floats with plain ==, without tolerance, so a position or
// axis that lost digits on its way through the file would fail the replay.
struct Sample {
    bool down, up, held, back, focusLost;
    Vec3 position;
    float axisX, axisY;
    bool operator==(const Sample&) const = default;
};

// What a game component would read each frame.
class Sampler : public Component {
  public:
    // Not owned. Update writes through it unchecked, so it must be set before the world is
    // stepped, and the vector must outlive the stepping.
    std::vector<Sample>* out = nullptr;
    void Update(float) override {
        out->push_back({GetMouseButtonDown(0), GetMouseButtonUp(0), GetMouseButton(0),
                        GetBackDown(), FocusLost(), mousePosition(), GetAxis("Mouse X"), GetAxis("Mouse Y")});
    }
};

// The live session and the replay both run this many frames, so their samples can be compared one
// to one.
constexpr int kFrames = 240;

// A session of live input: a drag, taps, hovering, and events landing in the same frame.
std::vector<Sample> LiveSession(InputScript& recording) {
    TestWorld world;
    PointerInput& p = PointerInput::Get();
    std::vector<Sample> samples;
    world.Create("Sampler").AddComponent<Sampler>()->out = &samples;
    // Recording starts before the first step, so it spans all kFrames frames, as its length is
    // checked to show.
    p.StartRecording(1080, 1920);
    // The fixed seed makes every run draw the same numbers. Of the ten values of r, 4 and 9 push
    // nothing, which leaves idle frames in the session.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> step(-20, 20);
    Vec2 pos(540, 960);
    bool held = false;
    for (int f = 0; f < kFrames; ++f) {
        int r = static_cast<int>(rng() % 10);
        if (r < 4) {
            Vec2 d(step(rng), step(rng));
            pos += d;
            p.PushMouseMove(pos, d);
        }
        if (r == 5) {
            held ? p.PushMouseUp(pos) : p.PushMouseDown(pos);
            held = !held;
        }
        // If the button is already held, a second down comes before the up. The flag ends false
        // either way, since the up is pushed last.
        if (r == 6) {  // a quick tap inside one frame
            p.PushMouseDown(pos);
            p.PushMouseUp(pos);
            held = false;
        }
        if (r == 7) p.PushBack();
        if (r == 8 && f % 3 == 0) p.PushFocusLost();
        world.Step();
    }
    recording = p.recording();
    return samples;
}

std::vector<Sample> Replay(const InputScript& script) {
    TestWorld world;
    PointerInput& p = PointerInput::Get();
    p.Play(script);
    std::vector<Sample> samples;
    world.Create("Sampler").AddComponent<Sampler>()->out = &samples;
    // Live events during a replay are ignored.
    p.PushMouseDown(Vec2(1, 1));
    // One call runs all the frames, but the sampler still adds one sample per frame.
    world.Step(kFrames);
    return samples;
}

TEST(Replay, RecordedInputReplaysIdenticallyThroughTheFile) {
    InputScript recording;
    std::vector<Sample> live = LiveSession(recording);
    EXPECT_EQ(recording.length, kFrames);
    mh::TempDir dir("mh_replay");
    const std::string path = dir / "session.input";
    std::string error;
    ASSERT_TRUE(recording.Save(path, error)) << error;
    InputScript loaded;
    ASSERT_TRUE(loaded.Load(path, error)) << error;

    std::vector<Sample> replayed = Replay(loaded);
    // This must stop the test on a mismatch, because the loop below indexes both vectors by the
    // same frame.
    ASSERT_EQ(replayed.size(), live.size());
    int downs = 0, backs = 0, focusLosses = 0;
    for (size_t f = 0; f < live.size(); ++f) {
        EXPECT_EQ(replayed[f], live[f]) << "frame " << f;
        downs += live[f].down;
        backs += live[f].back;
        focusLosses += live[f].focusLost;
    }
    // Two idle sessions would also compare equal; these counts rule that out.
    EXPECT_GT(downs, 5);  // the session did exercise the button
    EXPECT_GT(backs, 5);
    EXPECT_GT(focusLosses, 0);
}

TEST(Replay, PlayingFromNowCountsFramesFromTheNextPoll) {
    TestWorld world;
    PointerInput& p = PointerInput::Get();
    world.Step(10);
    InputScript s;
    s.Down(2, Vec2(3, 4));
    p.Play(s, true);
    // Ten frames have already run, so the script's frame 2 must be counted from here. These two
    // steps play its frames 0 and 1, and the next one plays frame 2 with the press.
    world.Step(2);
    EXPECT_FALSE(GetMouseButton(0));
    world.Step();
    EXPECT_TRUE(GetMouseButtonDown(0));
    p.StopPlaying();
    // A release gives an up edge only while the button is held, so this also shows that the
    // scripted press outlasts StopPlaying.
    p.PushMouseUp(Vec2(3, 4));  // live input counts again
    world.Step();
    EXPECT_TRUE(GetMouseButtonUp(0));
}

}  // namespace
}  // namespace eng::input
