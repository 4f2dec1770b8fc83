// The code-built ragdoll: its parts are where the controller and the camera expect them, it
// hangs together while swung about, and it plays a stick, a launch and a time-out.
#include "MagnetFixture.h"
#include "support/JointProbe.h"
#include "physics/Joint.h"
#include "player/RagdollBuilder.h"
#include "render/MeshRenderer.h"

using namespace eng;
using namespace magnettest;
using testmain::JointProbe;

namespace {

class Ragdoll : public MagnetWorld {
  protected:
    GameObject* level = nullptr;
    Transform* root = nullptr;
    GameObject* body = nullptr;
    PlayerController* pc = nullptr;

    void Build(const Vec3& at) {
        level = &CreateGameObject("Course");
        BuildRagdoll(&level->transform());
        root = level->transform().Find("Ragdoll");
        root->SetPosition(at);
        body = &root->Find("Body")->gameObject();
        pc = body->GetComponent<PlayerController>();
    }
};

}  // namespace

TEST_F(Ragdoll, HasTheBodyMagnetsAndJointedPartsTheGameLooksFor) {
    Build({0, 0, 0});
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->Find("Head"), nullptr);  // the camera's target path
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(body->CompareTag("Player"));
    EXPECT_NE(body->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(body->GetComponent<vcam::ImpulseSource>(), nullptr);
    EXPECT_GT(pc->force, 0.0f);
    // Every part is a rigid body (the kill freezes them all); all but the body are jointed.
    int jointed = 0;
    for (Transform* part : root->children()) {
        EXPECT_NE(part->gameObject().GetComponent<Rigidbody>(), nullptr)
            << part->gameObject().name();
        jointed += part->gameObject().GetComponent<Joint>() != nullptr;
    }
    EXPECT_GE(root->childCount(), 7);
    EXPECT_EQ(jointed, root->childCount() - 1);
    // Red on the right hand (the body's -X side), blue on the left, 1.3 units out at their edge.
    ASSERT_TRUE(pc->magnetRight && pc->magnetLeft);
    EXPECT_TRUE(pc->magnetRight->gameObject().CompareTag("MagnetRight"));
    EXPECT_TRUE(pc->magnetLeft->gameObject().CompareTag("MagnetLeft"));
    EXPECT_EQ(pc->magnetRight->parent(), &body->transform());
    auto edge = [](Transform& m) {
        return std::fabs(m.localPosition().x) +
               m.gameObject().GetComponent<SphereCollider>()->radius;
    };
    EXPECT_LT(pc->magnetRight->localPosition().x, 0.0f);
    EXPECT_GT(pc->magnetLeft->localPosition().x, 0.0f);
    EXPECT_NEAR(edge(*pc->magnetRight), 1.3f, 1e-6f);
    EXPECT_NEAR(edge(*pc->magnetLeft), 1.3f, 1e-6f);
    auto colour = [](Transform& m) {
        return m.Find("Mesh")->gameObject().GetComponent<MeshRenderer>()->sharedMaterial()->color;
    };
    EXPECT_GT(colour(*pc->magnetRight).r, 0.8f);
    EXPECT_GT(colour(*pc->magnetLeft).b, 0.8f);
}

TEST_F(Ragdoll, HangsTogetherWhileItsPieceSwingsItAbout) {
    Build({0, 5, 0});
    Rigidbody* rb = body->GetComponent<Rigidbody>();
    rb->SetKinematic(true);
    // Held, the ragdoll rides as a child of its piece, as a stick leaves it.
    Transform& piece = w.Create("Piece").transform();
    piece.SetPosition({0, 5, 0});
    root->SetParent(&piece, true);
    w.Step(1);
    JointProbe probe(*root);
    ASSERT_EQ(probe.ends.size(), 7u);
    Transform& head = *root->Find("Head");
    const Quat headRest = glm::inverse(body->transform().rotation()) * head.rotation();
    float worst = 0.0f, headSwing = 0.0f;
    for (int i = 0; i < 300; ++i) {
        // As a rotator and a saw-like shove would move the piece it hangs on.
        const float t = static_cast<float>(i) * kStep;
        piece.SetPosition({std::sin(t * 2.5f) * 1.5f, 5, 0});
        piece.SetRotation(math::Euler(0, 0, std::sin(t * 1.7f) * 70.0f));
        w.Step(1);
        worst = std::max(worst, probe.WorstSeparation());
        const Quat headNow = glm::inverse(body->transform().rotation()) * head.rotation();
        headSwing = std::max(headSwing, math::Angle(headRest, headNow));
    }
    EXPECT_LT(worst, 0.1f);
    EXPECT_GT(headSwing, 5.0f);  // the parts swing, they are not welded on
    EXPECT_LE(headSwing, 60.0f);
    // The legs hang below the held body.
    EXPECT_LT(root->Find("RightShin")->position().y, 5.0f);
    EXPECT_LT(root->Find("LeftShin")->position().y, 5.0f);
}

TEST_F(Ragdoll, FallsOntoAPieceSticksLaunchesAndTimesOutInOnePiece) {
    // A red piece under the right hand; its connector's right axis points up.
    Piece red = MakePiece("StickableRed", {-1.1f, -0.8f, 0}, {{{0, 0.5f, 0}, 90.0f}}, 1.0f);
    // A piece far below and out of reach keeps the course's floor under the whole fall.
    MakePiece("StickableBlue", {30.0f, -40.0f, 0}, {{{0, 0.5f, 0}, 0.0f}});
    Build({0, 0, 0});
    w.Step(1);
    JointProbe probe(*root);
    TapNow();  // starts the level; nothing holds on yet
    float worst = 0.0f;
    int stickAt = -1, launchAt = -1, deadAt = -1;
    for (int i = 0; i < 300 && deadAt < 0; ++i) {
        w.Step(1);
        if (root->gameObject().activeSelf()) worst = std::max(worst, probe.WorstSeparation());
        if (stickAt < 0 && pc->activeMagnet) stickAt = i;
        if (stickAt >= 0 && launchAt < 0 && i == stickAt + 60) {
            Transform& point = *red.connectors[0];
            EXPECT_LT(glm::distance(body->transform().position(),
                                    point.position() + 1.3f * point.right()),
                      1e-4f);
            TapNow();
            launchAt = i;
            red.go->SetActive(false);  // nothing to come back to: the flight must time out
        }
        if (!root->gameObject().activeSelf()) deadAt = i;
    }
    ASSERT_GE(stickAt, 0);
    EXPECT_LT(stickAt, 30);
    EXPECT_EQ(root->parent(), nullptr);
    ASSERT_GE(launchAt, 0);
    ASSERT_GE(deadAt, 0);
    EXPECT_EQ(deadAt - launchAt, 100);  // two seconds of flight at 0.02 s per step
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAIL);
    EXPECT_LT(worst, 0.1f);
}
