// The camera on the shipped levels, played in this process: it follows the ragdoll from the
// level's first frame (level 12 used to lose it there), frames the piece the ragdoll goes to,
// and reads the course as it is played.
#include <gtest/gtest.h>

#include "camera/CameraController.h"
#include "camera/ScreenFraming.h"
#include "hud/HudBand.h"
#include "platform/PointerInput.h"
#include "player/FallWatch.h"
#include "player/PlayerController.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "support/ShippedLevel.h"
#include "util/Course.h"
#include "vcam/VirtualCamera.h"

using namespace eng;
using namespace testmain;

namespace {

std::string ReplayOf(const char* name) {
    for (const std::string& r : ShippedReplays())
        if (ReplayName(r) == name) return r;
    throw std::runtime_error(std::string("no replay ") + name);
}

Transform& Head() {
    auto* player = FindObjectOfType<PlayerController>();
    if (!player || !player->transform().parent()) throw std::runtime_error("no player");
    Transform* head = player->transform().parent()->Find("Head");
    if (!head) throw std::runtime_error("no head");
    return *head;
}

/// True when what `t` draws lies wholly on the screen, below the HUD's top band.
bool InPlay(Transform& t, uint32_t skip = 0) {
    const render::ScreenSize s = render::Screen();
    std::vector<framing::MeshBox> boxes;
    framing::CollectMeshBoxes(t.gameObject(), boxes, skip);
    const vcam::SafeArea area =
        framing::PlayArea(HudBand::CoveredFraction(HudBand::Edge::Top, s.height), 0.0f);
    return !boxes.empty() && framing::WhollyInArea(*Camera::main(), Vec2(s.width, s.height), boxes, area);
}

}  // namespace

// Level 12 starts with the ragdoll hanging low under its first piece, below the height at which
// the catcher takes the camera off a falling ragdoll: the camera stayed on the start while the
// ragdoll flew off the top, and the fall was heard at the start.
TEST(ShippedFraming, TheCameraFollowsTheRagdollOfLevel12FromItsFirstFrame) {
    ShippedLevel run(ReplayOf("level12"), /*withTaps=*/false);
    auto watches = FindObjectsOfType<FallWatch>();
    ASSERT_EQ(watches.size(), 1u);
    CameraController* cams = run.controller()->GetComponent<CameraController>();
    ASSERT_NE(cams, nullptr);
    ASSERT_FALSE(cams->cams.empty());
    run.Frames(120);  // two seconds waiting for the first tap
    EXPECT_FALSE(watches.front()->fallen);
    EXPECT_EQ(cams->cams.front()->follow.get(), &Head()) << "the camera still follows the head";
    EXPECT_TRUE(InPlay(Head()));

    // The first hop goes up and over: the camera goes with it.
    input::InputScript tap;
    tap.Tap(0, {540, 960}, 1);
    input::PointerInput::Get().Play(tap, true);
    const float before = Camera::main()->transform().position().y;
    bool headSeen = true;
    run.Frames(90, [&](int) { headSeen = headSeen && InPlay(Head()); });
    EXPECT_TRUE(headSeen) << "the head never left the view";
    EXPECT_FALSE(watches.front()->fallen) << "a hop up is no fall";
    EXPECT_GT(Camera::main()->transform().position().y, before + 1.0f) << "the camera rose with it";
}

TEST(ShippedFraming, WhileTheRagdollHangsThePieceItGoesToIsOnScreenAtEverySize) {
    struct Size {
        int w, h;
    } sizes[] = {{540, 960}, {1080, 2400}, {1080, 2520}, {1920, 1080}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        ShippedLevel run(ReplayOf("level01"), /*withTaps=*/false);
        render::SetScreenSize(size.w, size.h);
        run.Frames(90);  // settled on the start piece
        const auto course = util::CoursePieces(*run.controller()->currLevelGO);
        ASSERT_GE(course.size(), 2u);
        EXPECT_TRUE(InPlay(*course[1], framing::RagdollLayers())) << course[1]->gameObject().name();
        EXPECT_TRUE(InPlay(Head()));
    }
}

TEST(ShippedFraming, TheCourseIsThePiecesAMagnetHoldsThenTheFinish) {
    // Level 7 has two saws, whose spinning blades are Stickables too: they are no piece to go to.
    ShippedLevel run(ReplayOf("level07"), /*withTaps=*/false);
    const auto course = util::CoursePieces(*run.controller()->currLevelGO);
    std::vector<std::string> names;
    for (Transform* t : course) names.push_back(t->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Red1", "Blue2", "Red3", "Finish"}));
    EXPECT_EQ(util::NextOnCourse(course, course[0]), course[1]);
    EXPECT_EQ(util::NextOnCourse(course, course[2]), course[3]);
    EXPECT_EQ(util::NextOnCourse(course, course[3]), nullptr) << "nothing after the finish";
    EXPECT_EQ(util::NextOnCourse(course, nullptr), course[1]) << "before the first hold: the first hop's";
}
