// Runners on a code-built track, on top of the test "Main" (with a RankController beside the game
// controller): the shipped runner prefab (animator, trail and dust included), floors, walls,
// obstacles and finish volumes made of boxes. One physics step per frame (0.02 s) so that frame
// counts read as times.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "content/Content.h"
#include "core/TestWorld.h"
#include "game/RankController.h"
#include "motion/Animator.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "runners/NPCController.h"
#include "runners/RunnerLayers.h"
#include "runners/Surface.h"
#include "support/TestMain.h"

namespace runnertest {

using namespace eng;

constexpr float kStep = 0.02f;

class RunnerWorld : public testing::Test {
  protected:
    TestWorld w{EngineConfig{}, kStep};
    const GameObject* runnerTemplate = nullptr;

    void SetUp() override {
        log::SetEcho(false);
        app::RegisterAllTypes();
        content::AssetDatabase& db = content::Install(w.engine(), app::DefaultAssetRoot());
        const auto* prefab = db.Load<content::PrefabAsset>("prefabs/runners/runner.prefab.json");
        ASSERT_NE(prefab, nullptr);
        runnerTemplate = prefab->root.get();
        IsolateRunnerLayers();
        testmain::MakeLevels(1);
        testmain::RegisterMain();
        w.Load("Main");
        gc().gameObject().AddComponent<RankController>();
    }

    GameController& gc() { return testmain::Controller(); }
    RankController& ranks() { return *gc().GetComponent<RankController>(); }
    /// Play as after the first tap, without a tap (nothing else draws random numbers then).
    void Play() { gc().gameState = GAME_STATE::LEVEL_PLAYING; }

    /// The shipped runner at `at` (its capsule's centre), turned by `yaw` degrees. When
    /// `defaults` is set, every tunable takes the component's own default instead of the
    /// prefab's, as the numbers of the rules are given for those.
    NPCController& MakeRunner(const Vec3& at, float yaw = 0.0f, bool defaults = false) {
        GameObject& go = Instantiate(*runnerTemplate, at, math::Euler(0, yaw, 0));
        NPCController& npc = *go.GetComponent<NPCController>();
        if (defaults) {
            const NPCController d;
            npc.intelligence = d.intelligence;
            npc.randomJumpChance = d.randomJumpChance;
            npc.randomJumpTime = d.randomJumpTime;
            npc.moveSpeed = d.moveSpeed;
            npc.lerpSpeed = d.lerpSpeed;
            npc.gravity = d.gravity;
            npc.jumpSafetyDistance = d.jumpSafetyDistance;
            npc.jumpLandingSpeedMin = d.jumpLandingSpeedMin;
            npc.jumpLandingSpeedMax = d.jumpLandingSpeedMax;
            npc.headRayOffset = d.headRayOffset;
            npc.obstacleJumpDistance = d.obstacleJumpDistance;
            npc.jumpSpeed = d.jumpSpeed;
            npc.jumpRange = d.jumpRange;
            npc.aiJumpRange = d.aiJumpRange;
        }
        return npc;
    }

    /// A static box (centre, full size) on `layer` with `tag`; with index >= 0 it carries a
    /// Surface of that index.
    GameObject& MakeBox(const std::string& name, const Vec3& centre, const Vec3& size,
                        const std::string& layer, const std::string& tag, int index = -1,
                        bool trigger = false) {
        GameObject& go = CreateGameObject(name);
        go.SetLayer(layers::NameToLayer(layer));
        go.SetTag(tag);
        go.transform().SetPosition(centre);
        auto* box = go.AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        if (index >= 0) go.AddComponent<Surface>()->index = index;
        return go;
    }
    /// A floor whose top is at y = top, under x in [-5, 5] and z in [z0, z1].
    GameObject& MakeFloor(float top, float z0, float z1, int index = 0) {
        return MakeBox("Floor", {0, top - 0.5f, (z0 + z1) * 0.5f}, {10, 1, z1 - z0}, "Surface",
                       "Surface", index);
    }
    /// A wall facing -Z whose face is at z, from y = -5 to 15.
    GameObject& MakeWall(float z, int index) {
        return MakeBox("Wall", {0, 5, z + 0.5f}, {10, 20, 1}, "Surface", "Surface", index);
    }

    /// Runs frames until `done` holds (at most `limit`); the number of frames run, or -1.
    template <class F>
    int StepUntil(F done, int limit = 400) {
        for (int i = 1; i <= limit; ++i) {
            w.Step(1);
            if (done()) return i;
        }
        return -1;
    }

    static std::string StateOf(NPCController& npc) {
        return npc.GetComponent<Animator>()->CurrentStateName();
    }
};

}  // namespace runnertest
