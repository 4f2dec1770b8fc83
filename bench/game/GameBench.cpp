// A whole level played headless (every component, physics, tweens, UI), against bare Bullet
// stepping the same bodies for the same number of physics steps.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "app/Session.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"

namespace {

using clock_type = std::chrono::steady_clock;

/// The latest-numbered shipped replay up to level 5: a mid-difficulty level once there are ten.
std::string MidLevelReplay() {
    std::string best;
    for (int n = 1; n <= 5; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/levels/replays/level%02d.replay.json", n);
        std::string path = app::DefaultAssetRoot() + name;
        if (std::filesystem::exists(path)) best = path;
    }
    return best;
}

GameController* Controller() {
    auto all = eng::FindObjectsOfType<GameController>();
    return all.empty() ? nullptr : all.front();
}

/// Bare Bullet holding one body per collider of the loaded scene, posed and weighted alike.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 10;
        for (eng::Collider* c : eng::FindObjectsOfType<eng::Collider>()) {
            eng::Transform& t = c->transform();
            eng::physics::ShapeDesc d = c->WorldShape(t.lossyScale());
            std::unique_ptr<btCollisionShape> shape;
            switch (d.type) {
                case eng::physics::ShapeType::Sphere: shape = std::make_unique<btSphereShape>(d.radius); break;
                case eng::physics::ShapeType::Capsule:
                    shape = std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2 * d.radius));
                    break;
                default:
                    shape = std::make_unique<btBoxShape>(btVector3(d.halfExtents.x, d.halfExtents.y, d.halfExtents.z));
            }
            eng::Rigidbody* rb = c->attachedRigidbody();
            float mass = rb && !rb->isKinematic ? rb->mass : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (mass > 0) shape->calculateLocalInertia(mass, inertia);
            eng::Vec3 p = t.TransformPoint(c->center);
            eng::Quat q = t.rotation();
            btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
            auto state = std::make_unique<btDefaultMotionState>(pose);
            auto body = std::make_unique<btRigidBody>(mass, state.get(), shape.get(), inertia);
            if (c->isTrigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            states.push_back(std::move(state));
            bodies.push_back(std::move(body));
        }
    }
    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void Step(int steps, float fixed) {
        for (int i = 0; i < steps; ++i) world.stepSimulation(fixed, 2, fixed / 2);
    }
};

void PlayMidLevel(benchmark::State& state) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    app::Replay replay;
    std::string error, path = MidLevelReplay();
    if (path.empty() || !replay.Load(path, error)) {
        state.SkipWithError(("no level replay: " + error).c_str());
        return;
    }
    int64_t frames = 0, steps = 0;
    double gameSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        app::Options options;
        options.headless = true;
        eng::EngineConfig config;
        config.seed = replay.seed;
        eng::Engine engine(config);
        app::InstallServices(engine, options);
        eng::prefs::SetInt("level", replay.level);
        eng::prefs::SetInt("failedLevel", replay.failedLevel);
        engine.RequestLoad("Boot");
        engine.PerformPendingLoad();
        while (!Controller()) engine.Frame(replay.frameDelta);
        eng::input::PointerInput::Get().Play(replay.input, true);

        BareWorld bare;  // the level's bodies as they start
        auto start = clock_type::now();
        int64_t f = 0;
        for (; f < 7200; ++f) {
            engine.Frame(replay.frameDelta);
            GAME_STATE s = Controller()->gameState;
            if (s == GAME_STATE::LEVEL_COMPLETE_PANEL || s == GAME_STATE::LEVEL_FAILED_PANEL) break;
        }
        gameSeconds += std::chrono::duration<double>(clock_type::now() - start).count();
        int64_t levelSteps = static_cast<int64_t>(f * replay.frameDelta / engine.config().fixedDelta);
        auto bareStart = clock_type::now();
        bare.Step(static_cast<int>(levelSteps), engine.config().fixedDelta);
        bareSeconds += std::chrono::duration<double>(clock_type::now() - bareStart).count();
        frames += f;
        steps += levelSteps;
    }
    state.counters["game_fps"] = static_cast<double>(frames) / gameSeconds;
    state.counters["bare_bullet_fps"] =
        static_cast<double>(frames) / std::max(bareSeconds, 1e-9);
    state.counters["game_to_bare_ratio"] = gameSeconds / std::max(bareSeconds, 1e-9);
    state.counters["frames_per_level"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.SetLabel(std::filesystem::path(path).filename().string());
}
BENCHMARK(PlayMidLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

/// Level 10's replay drawn offscreen (Mesa's software renderer) as a window run draws it: the
/// desktop side of the browser build's frame time (scripts/web-test --bench times the same
/// frames in headless Chromium).
void PlayLevelTenOffscreen(benchmark::State& state) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    app::Replay replay;
    std::string error, path = app::DefaultAssetRoot() + "/levels/replays/level10.replay.json";
    if (!replay.Load(path, error)) {
        state.SkipWithError(("no level 10 replay: " + error).c_str());
        return;
    }
    std::vector<double> work, whole;
    for (auto _ : state) {
        app::Options options;
        options.offscreen = true;
        eng::EngineConfig config;
        config.seed = replay.seed;
        eng::Engine engine(config);
        app::InstallServices(engine, options);
        eng::prefs::SetInt("level", replay.level);
        eng::prefs::SetInt("failedLevel", replay.failedLevel);
        eng::prefs::SetInt("lastLevel", replay.lastLevel);
        // Drawn at the offscreen 540x960, as a window of that size draws it (the browser's
        // canvas in the benchmark): the frame follows the drawable, not the recorded screen.
        engine.RequestLoad("Boot");
        engine.PerformPendingLoad();
        while (!Controller()) engine.Frame(replay.frameDelta);
        eng::input::PointerInput::Get().Play(replay.input, true);
        for (int64_t f = 0; f < 7200; ++f) {
            auto start = clock_type::now();
            engine.Frame(replay.frameDelta);
            auto submitted = clock_type::now();
            glFinish();
            auto drawn = clock_type::now();
            work.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
            whole.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
            GAME_STATE s = Controller()->gameState;
            if (s == GAME_STATE::LEVEL_COMPLETE_PANEL || s == GAME_STATE::LEVEL_FAILED_PANEL) break;
        }
    }
    auto report = [&](const char* name, std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        const std::string n(name);
        state.counters[n + "_ms_mean"] = ms.empty() ? 0 : sum / ms.size();
        state.counters[n + "_ms_p50"] = ms.empty() ? 0 : ms[ms.size() / 2];
        state.counters[n + "_ms_p95"] = ms.empty() ? 0 : ms[ms.size() * 95 / 100];
    };
    // work: the frame on the main thread; frame: with the software rasteriser's work finished.
    report("work", work);
    report("frame", whole);
    state.counters["frames"] = static_cast<double>(work.size()) / state.iterations();
}
BENCHMARK(PlayLevelTenOffscreen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
