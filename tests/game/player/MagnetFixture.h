// A code-built magnet course on top of the test "Main": a player ragdoll with two magnets, pieces
// with connectors, and an effect controller whose death burst can be found afterwards. One
// physics step per frame (0.02 s) so that step counts read as times.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "collectibles/EffectController.h"
#include "core/TestWorld.h"
#include "physics/BoxCollider.h"
#include "physics/ConeTwistJoint.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "platform/InputScript.h"
#include "platform/PointerInput.h"
#include "player/PlayerController.h"
#include "player/StaticStickable.h"
#include "support/TestMain.h"
#include "vcam/ImpulseSource.h"
#include "vcam/VcamSystem.h"

namespace magnettest {

using namespace eng;

constexpr float kStep = 0.02f;

struct Player {
    GameObject* root = nullptr;  ///< the ragdoll root
    GameObject* body = nullptr;
    PlayerController* pc = nullptr;
    Rigidbody* rb = nullptr;
    Transform* right = nullptr;
    Transform* left = nullptr;
    GameObject* head = nullptr;  ///< only with a head
};

struct Piece {
    GameObject* go = nullptr;
    Stickable* stickable = nullptr;
    /// The connector points in child order.
    std::vector<Transform*> connectors;
};

struct ConnectorAt {
    Vec3 local{0.0f};
    float angleZ = 0.0f;  ///< degrees about the piece's local Z
};

inline Quat TurnZ(float degrees) {
    return math::Euler(0, 0, degrees);
}

/// Angle in degrees between two rotations (sign-blind).
inline float AngleBetween(const Quat& a, const Quat& b) {
    return math::Angle(a, b);
}

class MagnetWorld : public testing::Test {
  protected:
    TestWorld w{EngineConfig{}, kStep};
    GameObject* deathTemplate = nullptr;

    void SetUp() override {
        testmain::MakeLevels(1);
        Engine& e = w.engine();
        e.SetBuildScene(&e.templateScene());
        deathTemplate = &e.CreateObject("DeathBurst", nullptr, nullptr);
        deathTemplate->transform().SetRotation(math::Euler(0, 45, 0));
        e.SetBuildScene(nullptr);
        testmain::RegisterMain();
        w.Load("Main");
        auto* fx = testmain::Controller().gameObject().AddComponent<EffectController>();
        fx->deathParticles = deathTemplate;
    }

    GameController& gc() { return testmain::Controller(); }
    GAME_STATE State() { return gc().gameState; }

    /// A ragdoll root at `at` holding the body (sphere r 0.3) with the right magnet at local
    /// (-1, 0, 0) and the left one at (1, 0, 0) (spheres r 0.3). No gravity, rotation frozen,
    /// so that only the controller and contacts move it. Launch force 4, body mass 2.
    Player MakePlayer(const Vec3& at, float angleZ = 0.0f, bool withHead = false) {
        Player p;
        p.root = &CreateGameObject("Ragdoll");
        p.root->transform().SetPosition(at);
        GameObject& body = CreateGameObject("Body", &p.root->transform());
        body.SetTag("Player");
        body.SetLayer(layers::NameToLayer("Player"));
        body.transform().SetLocalRotation(TurnZ(angleZ));
        p.body = &body;
        p.rb = body.AddComponent<Rigidbody>();
        p.rb->mass = 2.0f;
        p.rb->useGravity = false;
        p.rb->constraints = RigidbodyConstraints::FreezeRotation;
        body.AddComponent<SphereCollider>()->radius = 0.3f;
        auto magnet = [&](const char* name, float x) {
            GameObject& m = CreateGameObject(name, &body.transform());
            m.SetTag(name);
            m.SetLayer(body.layer());
            m.transform().SetLocalPosition({x, 0, 0});
            m.AddComponent<SphereCollider>()->radius = 0.3f;
            return &m.transform();
        };
        p.right = magnet("MagnetRight", -1.0f);
        p.left = magnet("MagnetLeft", 1.0f);
        auto* impulse = body.AddComponent<vcam::ImpulseSource>();
        impulse->duration = 100.0f;  // every impulse stays counted for the whole test
        p.pc = body.AddComponent<PlayerController>();
        p.pc->force = 4.0f;
        p.pc->magnetRight = p.right;
        p.pc->magnetLeft = p.left;
        if (withHead) {
            GameObject& head = CreateGameObject("Head", &p.root->transform());
            head.transform().SetLocalPosition({0, 0.6f, 0});
            head.AddComponent<SphereCollider>()->radius = 0.2f;
            auto* hb = head.AddComponent<Rigidbody>();
            hb->useGravity = false;
            auto* neck = head.AddComponent<ConeTwistJoint>();
            neck->connectedBody = p.rb;
            neck->anchor = {0, -0.3f, 0};
            neck->axis = {0, 1, 0};
            p.head = &head;
        }
        return p;
    }

    /// A piece on `layer` with a box collider (edge `size`) and a "Connectors" child.
    template <class T = StaticStickable>
    Piece MakePiece(const std::string& layer, const Vec3& at, std::vector<ConnectorAt> points,
                    float size = 0.4f) {
        Piece piece;
        piece.go = &CreateGameObject(layer + "Piece");
        piece.go->SetLayer(layers::NameToLayer(layer));
        piece.go->transform().SetPosition(at);
        piece.go->AddComponent<BoxCollider>()->size = Vec3(size);
        piece.stickable = piece.go->AddComponent<T>();
        GameObject& holder = CreateGameObject("Connectors", &piece.go->transform());
        int i = 0;
        for (const ConnectorAt& c : points) {
            GameObject& point =
                CreateGameObject("Point" + std::to_string(i++), &holder.transform());
            point.transform().SetLocalPosition(c.local);
            point.transform().SetLocalRotation(TurnZ(c.angleZ));
            piece.connectors.push_back(&point.transform());
        }
        return piece;
    }

    /// Makes the player hang: kinematic and holding on with `magnet`.
    void Hang(Player& p, Transform* magnet) {
        p.rb->SetKinematic(true);
        p.pc->activeMagnet = magnet;
    }

    /// Presses and releases within the next frame: the hub raises pointer down in it.
    void TapNow() {
        input::InputScript s;
        s.Tap(0, {100, 100}, 0);
        input::PointerInput::Get().Play(s, true);
        w.Step(1);
    }

    /// Runs frames until `done` holds (at most `limit`); the number of frames run.
    template <class F>
    int StepUntil(F done, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            w.Step(1);
            if (done()) return i;
        }
        return -1;
    }

    size_t Impulses() { return w.engine().Get<vcam::VcamSystem>()->activeImpulses(); }

    /// Live copies of the death burst template.
    std::vector<GameObject*> DeathBursts() {
        std::vector<GameObject*> out;
        for (Transform* t : w.engine().activeScene().roots())
            if (t->gameObject().name() == "DeathBurst" && !t->gameObject().isDestroyed())
                out.push_back(&t->gameObject());
        return out;
    }
};

}  // namespace magnettest
