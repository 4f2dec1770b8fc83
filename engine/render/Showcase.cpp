// The showcase scene, built by code.
#include "render/Showcase.h"

#include <memory>
#include <random>
#include <vector>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "core/Transform.h"
#include "motion/ParticleSystem.h"
#include "render/Camera.h"
#include "render/Graphics.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/Texture.h"

namespace eng::render {
namespace {

// Draws one two-part mesh at many placements, one instanced call per material.
class ShowcaseProps : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<Mat4> matrices;

    void LateUpdate(float) override {
        for (int i = 0; i < static_cast<int>(materials.size()); ++i)
            DrawMeshInstanced(*mesh, i, *materials[i], matrices.data(), matrices.size(), true);
    }
};

std::shared_ptr<Material> MakeMaterial(const char* name, Color c, float smoothness = 0.25f) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = c;
    m->smoothness = smoothness;
    return m;
}

GameObject& Primitive(const char* name, PrimitiveType type, Vec3 pos, Vec3 scale,
                      std::shared_ptr<Material> mat, Vec3 euler = Vec3(0.0f)) {
    GameObject& go = CreateGameObject(name);
    go.transform().SetPosition(pos);
    go.transform().SetLocalScale(scale);
    go.transform().SetRotation(math::Euler(euler));
    go.AddComponent<MeshFilter>()->sharedMesh = Mesh::Shared(type);
    go.AddComponent<MeshRenderer>()->sharedMaterials = {std::move(mat)};
    return go;
}

}  // namespace

void BuildShowcase() {
    components::Register<ShowcaseProps>();

    GameObject& camObj = CreateGameObject("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.transform().SetPosition(Vec3(0.0f, 6.5f, -12.0f));
    camObj.transform().LookAt(Vec3(0.0f, 1.0f, 5.0f));
    Camera* cam = camObj.AddComponent<Camera>();
    cam->fieldOfView = 55.0f;
    cam->farClipPlane = 200.0f;
    cam->skyTopColor = Color(0.22f, 0.46f, 0.84f, 1.0f);
    cam->skyHorizonColor = Color(0.86f, 0.90f, 0.94f, 1.0f);
    cam->skyBottomColor = Color(0.78f, 0.80f, 0.82f, 1.0f);

    GameObject& sun = CreateGameObject("Sun");
    sun.transform().SetRotation(math::Euler(48.0f, -35.0f, 0.0f));
    Light* light = sun.AddComponent<Light>();
    light->intensity = 1.05f;
    light->shadowStrength = 0.7f;

    RenderSettings& s = Settings();
    s.ambientSkyColor = Color(0.56f, 0.64f, 0.78f, 1.0f);
    s.ambientGroundColor = Color(0.44f, 0.40f, 0.36f, 1.0f);
    s.ambientIntensity = 0.7f;
    s.fog = true;
    s.fogMode = FogMode::Exponential;
    s.fogDensity = 0.013f;
    s.fogColor = cam->skyHorizonColor;
    s.shadowDistance = 60.0f;

    // A faint checker on the floor gives the eye distances to read.
    std::vector<uint8_t> checker(16 * 16 * 4, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x < 8) != (y < 8))
                for (int c = 0; c < 3; ++c) checker[(y * 16 + x) * 4 + c] = 244;
    auto floor = MakeMaterial("Floor", Color(0.86f, 0.80f, 0.72f, 1.0f), 0.05f);
    floor->mainTexture = CreateTexture(16, 16, checker.data(), true);
    floor->mainTextureScale = Vec2(40.0f, 40.0f);
    Primitive("Floor", PrimitiveType::Plane, Vec3(0.0f), Vec3(12.0f, 1.0f, 12.0f), floor);

    Primitive("Red Cube", PrimitiveType::Cube, Vec3(-2.6f, 0.75f, 1.0f), Vec3(1.5f),
              MakeMaterial("Coral", Color(0.95f, 0.36f, 0.33f, 1.0f)), Vec3(0, 25, 0));
    Primitive("Blue Sphere", PrimitiveType::Sphere, Vec3(0.2f, 1.0f, 2.2f), Vec3(2.0f),
              MakeMaterial("Sky", Color(0.26f, 0.55f, 0.92f, 1.0f), 0.6f));
    Primitive("Yellow Capsule", PrimitiveType::Capsule, Vec3(2.7f, 1.0f, 0.4f), Vec3(1.0f),
              MakeMaterial("Sunflower", Color(0.99f, 0.77f, 0.22f, 1.0f)));
    Primitive("Green Cylinder", PrimitiveType::Cylinder, Vec3(-1.2f, 0.6f, -2.2f),
              Vec3(1.1f, 0.6f, 1.1f), MakeMaterial("Mint", Color(0.32f, 0.80f, 0.58f, 1.0f)));
    Primitive("Purple Block", PrimitiveType::Cube, Vec3(3.6f, 0.5f, 4.6f), Vec3(1.0f, 1.0f, 3.0f),
              MakeMaterial("Lavender", Color(0.62f, 0.47f, 0.88f, 1.0f)), Vec3(0, -20, 0));
    auto gold = MakeMaterial("Gold", Color(1.0f, 0.76f, 0.20f, 1.0f), 0.8f);
    gold->emissionColor = Color(0.35f, 0.22f, 0.02f, 1.0f);
    Primitive("Coin", PrimitiveType::Cylinder, Vec3(1.4f, 0.9f, -2.6f), Vec3(0.9f, 0.08f, 0.9f),
              gold, Vec3(80, 0, 20));
    auto glass = MakeMaterial("Glass", Color(0.55f, 0.85f, 1.0f, 0.45f), 0.9f);
    glass->transparent = true;
    Primitive("Glass Cube", PrimitiveType::Cube, Vec3(-3.8f, 0.9f, 4.8f), Vec3(1.8f), glass,
              Vec3(0, 40, 0));
    auto glow = MakeMaterial("Glow", Color(1.0f, 0.45f, 0.35f, 1.0f));
    glow->unlit = true;
    Primitive("Lamp", PrimitiveType::Sphere, Vec3(-0.4f, 0.35f, -3.4f), Vec3(0.7f), glow);

    // The field: low-poly trees on a jittered grid beyond the primitives.
    GameObject& field = CreateGameObject("Instanced Field");
    auto* props = field.AddComponent<ShowcaseProps>();
    auto tree = std::make_shared<Mesh>();
    tree->name = "Tree";
    tree->AppendSubMesh(*Mesh::Cylinder(6), glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 0.3f, 0)),
                                                       Vec3(0.16f, 0.3f, 0.16f)));
    tree->AppendSubMesh(
        *Mesh::Sphere(8, 5),
        glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 0.95f, 0)), Vec3(0.7f, 0.9f, 0.7f)));
    props->mesh = tree;
    props->materials = {MakeMaterial("Bark", Color(0.52f, 0.37f, 0.26f, 1.0f), 0.05f),
                        MakeMaterial("Leaves", Color(0.40f, 0.70f, 0.36f, 1.0f), 0.1f)};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), scale(0.7f, 1.3f), turn(0, 360);
    constexpr int kSide = 100;
    static_assert(kSide * kSide == kShowcaseProps);
    props->matrices.reserve(kShowcaseProps);
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            Vec3 p(-45.0f + x * 0.9f + jitter(rng), 0.0f, 9.0f + z * 0.9f + jitter(rng));
            float k = scale(rng);
            props->matrices.push_back(
                math::TRS(p, math::Euler(0, turn(rng), 0), Vec3(k, k * scale(rng), k)));
        }

    GameObject& burst = CreateGameObject("Burst");
    burst.transform().SetPosition(Vec3(1.6f, 1.4f, -1.8f));
    burst.transform().SetRotation(math::Euler(-90, 0, 0));
    auto* ps = burst.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 2.0f;
    ps->rateOverTime = 0.0f;
    ps->bursts = {ParticleBurst{0.0f, 60}};
    ps->startSpeedMin = 2.0f;
    ps->startSpeedMax = 5.0f;
    ps->startSizeMin = 0.12f;
    ps->startSizeMax = 0.28f;
    ps->startLifetimeMin = 1.5f;
    ps->startLifetimeMax = 2.0f;
    ps->startColorMin = Color(1.0f, 0.85f, 0.3f, 1.0f);
    ps->startColorMax = Color(1.0f, 0.45f, 0.55f, 1.0f);
    ps->gravityModifier = 0.5f;
    ps->shapeAngle = 35.0f;
    ps->shapeRadius = 0.3f;
    ps->randomSeed = 11;
}

void RegisterShowcaseScene() {
    scenes::Register("Showcase", [] { BuildShowcase(); });
}

}  // namespace eng::render
