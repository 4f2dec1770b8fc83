// The Aids scene, played as `magnethop --scene Aids` plays it: every aid at work where the
// labels say (the overlay on, the box logging 0, the block put back, the spinner turning, the
// button switching the cursor lock, the props drawn).
#include <gtest/gtest.h>

#include <algorithm>

#include "aids/ActiveSwitch.h"
#include "aids/CursorLockHide.h"
#include "aids/PropDrawer.h"
#include "aids/ResetPosition.h"
#include "app/Application.h"
#include "app/GameTypes.h"
#include "content/Content.h"
#include "core/Log.h"
#include "core/TestWorld.h"
#include "platform/Input.h"
#include "platform/PointerInput.h"
#include "render/Camera.h"
#include "render/Graphics.h"
#include "render/Renderer.h"
#include "render/Screen.h"

using namespace eng;

namespace {

// Loads the real Aids scene into a fresh world for each test, with types registered and content
// installed before the load. Tests then look objects up by path, step frames and read the state
// the aids leave behind, in transforms, the captured log or the global cursor state. ActiveSwitch
// is also tested apart from the scene, on two bare objects.
class AidsScene : public testing::Test {
  protected:
    void SetUp() override {
        log::SetEcho(false);
        app::RegisterAllTypes();
        content::Install(w.engine(), app::DefaultAssetRoot());
        render::Renderer::Get().gatherWithoutDevice = true;
        // ScreenOf multiplies by these same numbers, so change both together or the taps will miss
        // the button.
        render::SetScreenSize(1080, 1920);
        w.Load("Aids");
    }
    // Throws on a missing path, so the test fails with that path in the message instead of
    // dereferencing null.
    GameObject& Find(const std::string& path) {
        GameObject* go = w.engine().activeScene().Find(path);
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    // Scales viewport fractions to pixels: (0.5, 0.5) becomes (540, 960). It needs a main camera,
    // so call it only after the scene has loaded.
    Vec2 ScreenOf(Vec3 world) const {
        const Vec3 v = Camera::main()->WorldToViewportPoint(world);
        return {v.x * 1080.0f, v.y * 1920.0f};
    }
    TestWorld w;
};

}  // namespace

TEST_F(AidsScene, EveryAidIsAtWork) {
    EXPECT_TRUE(render::DebugOverlay()) << "the drawing aids draw only with the overlay on";
    // Drops what was logged during loading, so the count of zeros below covers only the stepped
    // frames.
    log::ClearCaptured();
    GameObject& slider = Find("Slider");
    const Vec3 start = slider.transform().position();
    Transform& spinner = Find("SpinStation/Spinner").transform();
    const Quat turned = spinner.rotation();
    float farthest = 0.0f;
    bool putBack = false;
    for (int f = 0; f < 120; ++f) {
        w.Step(1);
        const float d = glm::distance(slider.transform().position(), start);
        // Compared before farthest is updated: a distance that falls more than 0.01 below the
        // maximum means the block jumped back.
        if (d + 0.01f < farthest) putBack = true;
        farthest = std::max(farthest, d);
    }
    // The block drives along its forward axis at 5 units a second and is put back at 5.
    EXPECT_GT(farthest, 4.8f);
    // At 60 frames a second the block moves about 0.083 a frame, so 59 frames reach about 4.92 and
    // the next would reach 5. The 120 frames leave time for more than one trip.
    EXPECT_LT(farthest, 5.0f);
    EXPECT_TRUE(putBack);
    EXPECT_GT(std::abs(glm::dot(spinner.rotation(), turned)), 0.0f);
    // The absolute dot product is 1 for equal orientations, whatever the quaternion's sign; 0.9999
    // is a turn of roughly 1.6 degrees.
    EXPECT_LT(std::abs(glm::dot(spinner.rotation(), turned)), 0.9999f) << "the spinner does not turn";
    // The box on its side logs 0 every frame.
    int zeros = 0;
    for (const log::Entry& e : log::Captured()) zeros += e.message == "0";
    EXPECT_GE(zeros, 100);
    // The balloons are drawn, every one of them.
    auto* balloons = Find("Balloons").GetComponent<PropDrawer>();
    ASSERT_NE(balloons, nullptr);
    EXPECT_EQ(balloons->transform().childCount(), 5u);
}

TEST_F(AidsScene, TheButtonSwitchesTheCursorLockOnAndOff) {
    GameObject& lock = Find("CursorLock");
    EXPECT_FALSE(lock.activeSelf());
    ASSERT_NE(lock.GetComponent<CursorLockHide>(), nullptr);
    const Vec2 at = ScreenOf(Find("LockButton/Cap").transform().position());
    input::InputScript press;
    // The taps are far enough apart for the checks after 20 and 80 frames to see one press and
    // then two.
    press.Tap(2, at, 1);
    press.Tap(60, at, 1);
    input::PointerInput::Get().Play(press, true);
    w.Step(20);
    EXPECT_TRUE(lock.activeSelf()) << "pressed once: locked";
    EXPECT_FALSE(input::cursorVisible());
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::Locked);
    w.Step(60);
    EXPECT_FALSE(lock.activeSelf()) << "pressed again: let go";
    EXPECT_TRUE(input::cursorVisible());
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::None);
}

TEST(ActiveSwitchTest, TogglesItsTargetOrItsOwnObject) {
    TestWorld w;
    GameObject& holder = w.Create("Holder");
    GameObject& other = w.Create("Other");
    auto* s = holder.AddComponent<ActiveSwitch>();
    s->target = &other;
    s->Toggle();
    EXPECT_FALSE(other.activeSelf());
    s->Toggle();
    EXPECT_TRUE(other.activeSelf());
    s->SwitchOff();
    // A second SwitchOff must leave the object off, where a second Toggle would turn it on again.
    s->SwitchOff();
    EXPECT_FALSE(other.activeSelf());
    s->SwitchOn();
    EXPECT_TRUE(other.activeSelf());
    // Emptying the reference makes the next call fall back to holder, the object that carries the
    // switch.
    s->target.reset();
    s->SwitchOff();
    EXPECT_FALSE(holder.activeSelf()) << "without a target it switches its own object";
}
