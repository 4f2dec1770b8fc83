// The renderer subsystem: per-frame gathering of the scene, queues and the debug overlay.
#include "render/Renderer.h"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <chrono>

#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "motion/ParticleSystem.h"
#include "platform/PointerInput.h"
#include "render/Camera.h"
#include "render/Display.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/StaticBatch.h"
#include "render/detail/Backend.h"
#include "render/detail/Batcher.h"
#include "render/detail/DebugLines.h"
#include "render/detail/MergedParts.h"
#include "render/detail/ShadowBox.h"
#include "render/detail/TextureStore.h"

namespace eng::render {
namespace {

// Collects what a frame needs from the live scene and from direct draw requests, then hands it to
// the backend, or only counts it when there is no device. Code submits instanced meshes and 2D or
// 3D triangles between frames or from overlay passes. Render runs those passes first, then gathers
// cameras, lights, meshes and particles into the shared frame_, adds the debug overlay, draws, and
// empties the queues. That order matters, because gathering wipes the scene part of frame_ but
// leaves the submitted triangles alone. The free functions at the end forward to the renderer of
// the current engine.
double NowMs() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so differences between two
    // readings hold as durations. The value itself has no meaning as a date.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Visits every component of a live scene's active objects, depth first.
template <class F>
void VisitComponents(Transform& t, F&& f) {
    GameObject& go = t.gameObject();
    // Returning here skips the whole subtree, not just this object. Whether a component is itself
    // enabled is not tested, so the callback has to do that.
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components()) f(*c);
    for (Transform* child : t.children()) VisitComponents(*child, f);
}

}  // namespace

// The 2D and 3D vertices, indices and batches are left out on purpose: overlay passes submit them
// before GatherScene calls this, so clearing them here would lose them. ClearQueues empties them
// once the frame is over.
void detail::FrameData::Clear() {
    camera = {};
    light = {};
    matrices.clear();
    styles.clear();
    opaque.clear();
    transparent.clear();
    shadow.clear();
    particles.clear();
    particleBatches.clear();
    lines.clear();
    spheres.clear();
}

// Predicts the number of draw calls without a device, counting one per non-empty batch however
// many instances it holds. All particles together are one call, and so are all debug lines. With a
// camera, three drawable opaque batches, some particles and two 2D batches, main is 1 + 3 + 1 + 2
// = 7. Without a camera only the 2D batches count towards main.
void detail::CountDrawCalls(const FrameData& frame, int& main, int& shadow) {
    main = shadow = 0;
    auto drawn = [](const DrawBatch& b) {
        return b.count > 0 && b.mesh->GetSubMesh(b.subMesh).indexCount > 0;
    };
    if (frame.DrawsShadows())
        for (const ShadowBatch& b : frame.shadow) shadow += b.indexCount > 0 && b.count > 0;
    if (frame.camera.valid) {
        main += 1;  // the sky
        for (const DrawBatch& b : frame.opaque) main += drawn(b);
        for (const DrawBatch& b : frame.transparent) main += drawn(b);
        main += !frame.particles.empty();
        main += static_cast<int>(frame.batches3D.size());
        main += !frame.spheres.empty();
        main += !frame.lines.empty();
    }
    main += static_cast<int>(frame.batches2D.size());
}

Renderer::Renderer()
    : textures_(std::make_unique<detail::TextureStore>()),
      debugLines_(std::make_unique<detail::DebugLines>()),
      batcher_(std::make_unique<detail::Batcher>()),
      merger_(std::make_unique<detail::PartMerger>()) {
    // The renderer knows whether frames are drawn, unless the app said so before it.
    if (Engine* e = Engine::TryCurrent(); e && !e->framesDrawnQuery())
        e->SetFramesDrawnQuery(&FramesAreDrawn);
}

Renderer::~Renderer() {
    // The query is withdrawn only if it is still this renderer's own, so one set by the app
    // survives. Left in place, FramesAreDrawn would go through Get() and add a new renderer to the
    // engine.
    if (Engine* e = Engine::TryCurrent(); e && e->framesDrawnQuery() == &FramesAreDrawn)
        e->SetFramesDrawnQuery(nullptr);
}

// Creates the renderer on first use, so it needs a current engine. Code that merely asks a
// question or cleans up should use TryGet, which adds nothing and gives null when there is no
// engine or no renderer.
Renderer& Renderer::Get() {
    Engine& engine = Engine::Current();
    if (auto* r = engine.Get<Renderer>()) return *r;
    return engine.AddSubsystem<Renderer>();
}

Renderer* Renderer::TryGet() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->Get<Renderer>() : nullptr;
}

bool Renderer::hasDevice() const {
    return backend_ != nullptr;
}

std::string Renderer::deviceDescription() const {
    return backend_ ? backend_->description() : std::string();
}

void Renderer::SetScreenSize(int width, int height) {
    // At least one pixel each way, so that the aspect ratio and other divisions by the size never
    // meet a zero.
    screen_.width = std::max(1, width);
    screen_.height = std::max(1, height);
}

// Queues the draw for the next gather. The matrices are copied, but for the mesh and material only
// the addresses are kept, so both must live until that frame is rendered, and longer if Redraw may
// replay it. Null matrices, a zero count or a sub-mesh out of range queue nothing.
void Renderer::DrawMeshInstanced(const Mesh& mesh, int subMesh, const Material& material,
                                 const Mat4* matrices, size_t count, bool castShadows,
                                 bool receiveShadows) {
    if (count == 0 || !matrices) return;
    if (subMesh < 0 || subMesh >= mesh.subMeshCount()) return;
    detail::DrawBatch b;
    b.mesh = &mesh;
    b.subMesh = subMesh;
    b.material = &material;
    // An offset into queuedMatrices_ for now. GatherScene shifts it once it knows where these
    // matrices land in the frame.
    b.firstMatrix = static_cast<uint32_t>(queuedMatrices_.size());
    b.count = static_cast<uint32_t>(count);
    b.castShadows = castShadows && !material.transparent;
    b.receiveShadows = receiveShadows;
    b.sortDistance = 0.0f;
    queuedMatrices_.insert(queuedMatrices_.end(), matrices, matrices + count);
    queued_.push_back(b);
}

void Renderer::Submit2D(const Vertex2D* verts, size_t n, const uint32_t* indices, size_t m,
                        TextureId tex) {
    if (!verts || !indices || n == 0 || m == 0) return;
    const uint32_t base = static_cast<uint32_t>(frame_.verts2D.size());
    const uint32_t first = static_cast<uint32_t>(frame_.indices2D.size());
    frame_.verts2D.insert(frame_.verts2D.end(), verts, verts + n);
    // The caller's indices start at 0 for its own vertices, so they are moved past those already
    // stored. Each is first clamped to the last vertex: with 4 vertices and a base of 8, index 2
    // becomes 10 and a stray index 9 becomes 11, never reaching another caller's vertices.
    for (size_t i = 0; i < m; ++i)
        frame_.indices2D.push_back(base +
                                   std::min<uint32_t>(indices[i], static_cast<uint32_t>(n - 1)));
    // Only the last batch may be extended. Joining an earlier one with the same texture would save
    // a call but change the order in which overlapping shapes are painted.
    if (!frame_.batches2D.empty() && frame_.batches2D.back().texture == tex)
        frame_.batches2D.back().indexCount += static_cast<uint32_t>(m);
    else
        frame_.batches2D.push_back({tex, first, static_cast<uint32_t>(m), false});
}

void Renderer::Submit3D(const Vertex3D* verts, size_t n, const uint32_t* indices, size_t m,
                        TextureId tex, bool depthTest) {
    if (!verts || !indices || n == 0 || m == 0) return;
    const uint32_t base = static_cast<uint32_t>(frame_.verts3D.size());
    const uint32_t first = static_cast<uint32_t>(frame_.indices3D.size());
    frame_.verts3D.insert(frame_.verts3D.end(), verts, verts + n);
    for (size_t i = 0; i < m; ++i)
        frame_.indices3D.push_back(base +
                                   std::min<uint32_t>(indices[i], static_cast<uint32_t>(n - 1)));
    // Here the depth test must match as well as the texture, since one batch is drawn with a
    // single depth state.
    if (!frame_.batches3D.empty() && frame_.batches3D.back().texture == tex &&
        frame_.batches3D.back().depthTest == depthTest)
        frame_.batches3D.back().indexCount += static_cast<uint32_t>(m);
    else
        frame_.batches3D.push_back({tex, first, static_cast<uint32_t>(m), depthTest});
}

OverlayPassId Renderer::AddOverlayPass(std::function<void()> pass) {
    passes_.push_back({nextPassId_, std::move(pass)});
    // Ids count upwards and are not reused, so an id kept after its pass was removed cannot hit a
    // newer pass.
    return nextPassId_++;
}

void Renderer::RemoveOverlayPass(OverlayPassId id) {
    passes_.erase(
        std::remove_if(passes_.begin(), passes_.end(), [id](const Pass& p) { return p.id == id; }),
        passes_.end());
}

void Renderer::RunOverlayPasses() {
    // By id: a pass may add or remove passes (added ones run from the next frame).
    passIds_.clear();
    for (const Pass& p : passes_) passIds_.push_back(p.id);
    for (OverlayPassId id : passIds_) {
        auto it = std::find_if(passes_.begin(), passes_.end(),
                               [id](const Pass& p) { return p.id == id; });
        // A pass removed by one that ran earlier in this round is no longer found and is skipped.
        if (it == passes_.end()) continue;
        std::function<void()>& fn = it->fn;
        Guarded(nullptr, "overlay pass", [&] { fn(); });
    }
}

void Renderer::GatherScene() {
    Engine& engine = Engine::Current();
    frame_.Clear();
    frame_.settings = settings;

    // Camera and light are copied by value, so the backend works from frame_ and not from the
    // components. With no main camera, valid stays false: nothing is culled below, and distances
    // are measured from the default position.
    if (Camera* cam = Camera::main()) {
        auto& v = frame_.camera;
        v.valid = true;
        v.aspect = screen_.height > 0 ? static_cast<float>(screen_.width) / screen_.height : 1.0f;
        v.view = cam->worldToCameraMatrix();
        v.projection = cam->projectionMatrix(v.aspect);
        v.position = cam->transform().position();
        v.forward = cam->transform().forward();
        v.fieldOfView = cam->fieldOfView;
        v.orthographic = cam->orthographic;
        v.orthographicSize = cam->orthographicSize;
        v.nearClip = cam->nearClipPlane;
        v.farClip = cam->farClipPlane;
        v.clearFlags = cam->clearFlags;
        v.backgroundColor = cam->backgroundColor;
        v.skyTop = cam->skyTopColor;
        v.skyHorizon = cam->skyHorizonColor;
        v.skyBottom = cam->skyBottomColor;
        v.depthTexture = (cam->depthTextureMode & kDepthTextureDepth) != 0;
    }
    if (Light* light = Light::main()) {
        auto& l = frame_.light;
        l.valid = true;
        l.direction = light->transform().forward();
        l.color = light->color;
        l.intensity = light->intensity;
        l.shadows = light->shadows;
        l.shadowStrength = light->shadowStrength;
        l.shadowBias = light->shadowBias;
    }

    // Mesh renderers: instances of one mesh part and shading state become one batch, whatever
    // their colours; casters go to the shadow map one run of indices per mesh.
    static std::vector<MeshRenderer*> renderers;
    engine.FindObjectsOfType(renderers);
    batcher_->Begin();
    // Culling by bounding sphere: outside the view an object can still cast a shadow into it,
    // so casters near enough for the shadow map are kept for that pass alone.
    Vec4 planes[6];
    const bool cull = frame_.camera.valid;
    if (cull) {
        // The six planes come from sums and differences of the rows of projection times view. glm
        // indexes by column first, so row 0 is gathered from vp[0][0], vp[1][0] and so on.
        const Mat4 vp = frame_.camera.projection * frame_.camera.view;
        const Vec4 row0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
        const Vec4 row1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
        const Vec4 row2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
        const Vec4 row3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        const Vec4 raw[6] = {row3 + row0, row3 - row0, row3 + row1,
                             row3 - row1, row3 + row2, row3 - row2};
        // Dividing by the length of the normal turns the plane equation into a distance in world
        // units, which the test can compare directly with a sphere's radius. Positive is inside.
        for (int i = 0; i < 6; ++i) planes[i] = raw[i] / glm::length(Vec3(raw[i]));
    }
    const bool shadowsOn = frame_.light.valid && frame_.light.shadows;
    // Outside the view, only what can reach into the shadow map is kept.
    detail::ShadowBox shadowBox;
    // Without a camera or shadows the box keeps its default value and is not read: `seen` returns
    // before it, or stops at shadowsOn.
    if (cull && shadowsOn)
        shadowBox =
            detail::FitShadowBox(frame_.camera, frame_.light.direction, settings.shadowDistance);
    // Whether a mesh at `world` is in the view; `needed`: whether it is drawn at all (in the
    // view, or a caster that can reach into the shadow map).
    auto seen = [&](const Mesh& mesh, const Mat4& world, bool castShadows, bool& needed) {
        needed = true;
        if (!cull) return true;
        const Vec3 centre(world * Vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.0f));
        // The largest axis scale is used, so a stretched mesh still fits in its sphere. A unit
        // cube scaled by (1, 1, 2) gets a radius of 0.866 * 2 = 1.73, larger than needed but never
        // too small.
        const float scale = std::max({glm::length(Vec3(world[0])), glm::length(Vec3(world[1])),
                                      glm::length(Vec3(world[2]))});
        const float radius = glm::length(mesh.boundsMax - mesh.boundsMin) * 0.5f * scale;
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) {
                needed =
                    castShadows && shadowsOn && detail::ShadowBoxReaches(shadowBox, centre, radius);
                return false;
            }
        return true;
    };
    // What never moves: a few merged meshes per batch, their colours in the vertices.
    static std::vector<StaticBatch*> statics;
    engine.FindObjectsOfType(statics);
    for (StaticBatch* sb : statics)
        for (const auto& m : sb->Prepare())
            for (const Mat4& world : *m.instances) {
                bool needed = false;
                const bool visible = seen(*m.mesh, world, m.cast, needed);
                if (!needed) continue;
                if (visible)
                    batcher_->AddOpaque(*m.mesh, 0, *m.material, m.cast, m.receive, world,
                                        detail::BakedStyle());
                // Not tied to `visible`: a caster outside the view still has to reach the shadow
                // map. The merged mesh goes in as one run over all its indices.
                if (m.cast && shadowsOn)
                    batcher_->AddShadow(*m.mesh, 0, static_cast<uint32_t>(m.mesh->indices.size()),
                                        world);
            }
    for (MeshRenderer* r : renderers) {
        // These are already drawn through their StaticBatch above, and would otherwise appear
        // twice.
        if (r->staticBatched_) continue;
        auto* mf = r->GetComponent<MeshFilter>();
        const Mesh* source = mf ? mf->sharedMesh.get() : nullptr;
        if (!source) continue;
        const Mat4& world = r->transform().localToWorldMatrix();
        bool needed = false;
        const bool visible = seen(*source, world, r->castShadows, needed);
        if (!needed) continue;
        if (!r->parts_) r->parts_ = std::make_unique<detail::PartPlan>();
        detail::PartPlan& plan = *r->parts_;
        // The plan must be brought up to date before its mesh, slots or baked flags are read. From
        // here on part numbers refer to plan.mesh, which may differ from the source mesh, and
        // plan.slots leads from a part to its material.
        merger_->Update(plan, *source, r->sharedMaterials);
        const Mesh& mesh = *plan.mesh;
        if (visible)
            for (size_t part = 0; part < plan.slots.size(); ++part) {
                const Material* mat = r->sharedMaterials[plan.slots[part]].get();
                if (!mat) continue;
                const int sub = static_cast<int>(part);
                // Transparent parts bypass the batcher, because each needs its own distance for
                // sorting. One matrix and one style are appended together, so both lists stay in
                // step until the batcher adds its own in Finish.
                if (mat->transparent) {
                    detail::DrawBatch b{&mesh,
                                        sub,
                                        mat,
                                        static_cast<uint32_t>(frame_.matrices.size()),
                                        1,
                                        false,
                                        r->receiveShadows,
                                        glm::length(Vec3(world[3]) - frame_.camera.position)};
                    frame_.matrices.push_back(world);
                    frame_.styles.push_back(detail::StyleOf(*mat));
                    frame_.transparent.push_back(b);
                    continue;
                }
                batcher_->AddOpaque(
                    mesh, sub, *mat, r->castShadows, r->receiveShadows, world,
                    plan.baked[part] ? detail::BakedStyle() : detail::StyleOf(*mat));
            }
        if (r->castShadows && shadowsOn)
            detail::ForEachOpaqueRun(plan, mesh, r->sharedMaterials,
                                     [&](uint32_t start, uint32_t count) {
                                         batcher_->AddShadow(mesh, start, count, world);
                                     });
    }
    batcher_->Finish(frame_);

    // Explicit instanced draws: every instance has its material's colours, one style for all.
    const uint32_t queuedBase = static_cast<uint32_t>(frame_.matrices.size());
    // Runs after the batcher has written its matrices, so the queued ones land behind them. If the
    // frame holds 50 by then, a queued draw that began at 4 now begins at 54. These draws are not
    // culled.
    frame_.matrices.insert(frame_.matrices.end(), queuedMatrices_.begin(), queuedMatrices_.end());
    for (detail::DrawBatch b : queued_) {
        b.firstMatrix += queuedBase;
        b.style = static_cast<uint32_t>(frame_.styles.size());
        frame_.styles.push_back(detail::StyleOf(*b.material));
        if (b.material->transparent) {
            // The whole batch is sorted by the position of its first instance, so instances within
            // it are not ordered among themselves.
            b.sortDistance =
                glm::length(Vec3(frame_.matrices[b.firstMatrix][3]) - frame_.camera.position);
            frame_.transparent.push_back(b);
        } else {
            frame_.opaque.push_back(b);
            if (b.castShadows && shadowsOn) {
                const SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
                // The shadow pass reuses the matrices already stored for the main pass; only the
                // index range is written anew.
                frame_.shadow.push_back(
                    {b.mesh, sm.indexStart, sm.indexCount, b.firstMatrix, b.count});
            }
        }
    }
    // Farthest first; ties keep submission order. (std::sort: stable_sort would allocate.)
    std::sort(frame_.transparent.begin(), frame_.transparent.end(),
              [](const auto& a, const auto& b) {
                  // Matrices are appended in submission order, so the first matrix index serves as
                  // the tie-breaker that std::sort lacks.
                  return a.sortDistance != b.sortDistance ? a.sortDistance > b.sortDistance
                                                          : a.firstMatrix < b.firstMatrix;
              });

    // Particles, system by system from the farthest (ties in scene order), laid out in that
    // order so that all of them are drawn in one call.
    static std::vector<ParticleSystem*> systems;
    struct Placed {
        float distance;
        uint32_t index;
        ParticleSystem* system;
    };
    static std::vector<Placed> order;
    engine.FindObjectsOfType(systems);
    order.clear();
    // Empty systems are left out, so no particle batch has a count of zero. `index` is the place
    // among the remaining systems, in the order they were found.
    for (ParticleSystem* ps : systems)
        if (!ps->particles().empty())
            order.push_back({glm::length(ps->transform().position() - frame_.camera.position),
                             static_cast<uint32_t>(order.size()), ps});
    // (std::sort with the scene order for ties: stable_sort would allocate.)
    std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.index < b.index;
    });
    for (const auto& [distance, index, ps] : order) {
        const auto& ps_particles = ps->particles();
        const Mat4& toWorld = ps->transform().localToWorldMatrix();
        detail::ParticleBatch b;
        b.first = static_cast<uint32_t>(frame_.particles.size());
        b.count = static_cast<uint32_t>(ps_particles.size());
        b.sortDistance = distance;
        for (const Particle& p : ps_particles) {
            // Particles simulated in world space are already placed; the others are moved by their
            // system's transform. Size is passed on unscaled in both cases.
            Vec3 pos = ps->simulateInWorldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1));
            frame_.particles.push_back({Vec4(pos, p.size), p.color});
        }
        frame_.particleBatches.push_back(b);
    }

    stats_.batches = static_cast<int>(frame_.opaque.size() + frame_.transparent.size() +
                                      frame_.particleBatches.size());
}

// Gathers without drawing. Queued instanced draws stay queued, so a following Render still
// includes them.
void Renderer::BuildFrame() {
    if (!Engine::TryCurrent()) return;
    GatherScene();
}

// Has to follow GatherScene, which would clear the lines and spheres set here, and come before the
// draw. Its text is submitted after the overlay passes have run, so it lies last in the 2D list.
void Renderer::GatherDebug() {
    debugLines_->Clear();
    if (!debugOverlay) return;
    Engine& engine = Engine::Current();
    for (Scene* scene : {&engine.persistentScene(), &engine.activeScene()})
        for (Transform* root : scene->roots())
            VisitComponents(*root, [&](Component& c) {
                if (!(c.type().hooks & kHookDebugDraw) || !c.isActiveAndEnabled()) return;
                Guarded(&c, "OnDebugDraw", [&] { c.OnDebugDraw(*debugLines_); });
            });
    frame_.lines = debugLines_->lines;
    frame_.spheres = debugLines_->spheres;

    // Frame time and draw calls, top left, in the built-in bitmap font.
    const std::string text =
        fmt::format("{:.1f} ms  {} draws  {} shadow  {} inst", stats_.frameMs, stats_.drawCalls,
                    stats_.shadowDrawCalls, stats_.instances);
    // Each glyph quad takes four vertices of 16 bytes, so the buffer has room for 1024 quads.
    static char buffer[64 * 1024];
    // Text grows with the screen width: at 1080 pixels the scale is 3, and below 360 it stays at
    // 1.
    const float scale = std::max(1.0f, screen_.width / 360.0f);
    char* str = const_cast<char*>(text.c_str());
    int quads = stb_easy_font_print(0, 0, str, nullptr, buffer, sizeof(buffer));
    // A dark band behind the text keeps it readable over any scene.
    const float bandW = stb_easy_font_width(str) * scale + 12;
    const float bandH = stb_easy_font_height(str) * scale + 10;
    const Color band(0, 0, 0, 0.55f);
    const float top = static_cast<float>(screen_.height);
    std::vector<Vertex2D> verts = {{{0, top - bandH}, {0, 0}, band},
                                   {{bandW, top - bandH}, {1, 0}, band},
                                   {{bandW, top}, {1, 1}, band},
                                   {{0, top}, {0, 1}, band}};
    std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
    const float* f = reinterpret_cast<const float*>(buffer);
    for (int q = 0; q < quads; ++q) {
        uint32_t base = static_cast<uint32_t>(verts.size());
        for (int k = 0; k < 4; ++k) {
            const float* v = f + (q * 4 + k) * 4;  // x, y, z, packed colour
            // The font's y runs downwards while the screen's runs upwards from the bottom, hence
            // the subtraction from the top. The offsets of 6 and 5 are half of the 12 and 10 added
            // to the band, which centres the text in it.
            Vec2 p(6 + v[0] * scale, top - 5 - v[1] * scale);
            verts.push_back({p, Vec2(0.5f), Color(1, 1, 0.4f, 1)});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Submit2D(verts.data(), verts.size(), idx.data(), idx.size(), kWhiteTexture);
}

void Renderer::ClearQueues() {
    // Swapping keeps this frame's instanced draws for Redraw and reuses the older buffers' memory.
    // The 2D and 3D lists are not kept.
    queued_.swap(lastQueued_);
    queuedMatrices_.swap(lastQueuedMatrices_);
    queued_.clear();
    queuedMatrices_.clear();
    frame_.verts2D.clear();
    frame_.indices2D.clear();
    frame_.batches2D.clear();
    frame_.verts3D.clear();
    frame_.indices3D.clear();
    frame_.batches3D.clear();
}

void Renderer::Render() {
    const double start = NowMs();
    // The first frame has no predecessor, so frameMs is left as it was and the quality control
    // below waits a frame.
    if (lastFrameTime_ > 0) stats_.frameMs = start - lastFrameTime_;
    lastFrameTime_ = start;
    if (adaptiveQuality && stats_.frameMs > 0) {
        Engine* engine = Engine::TryCurrent();
        const int fps = engine ? engine->time().pacedFrameRate() : -1;
        // The target is the time one frame may take: 60 frames per second give 16.7 ms, which is
        // also used when the engine is absent or reports no positive rate.
        if (adaptive_.Feed(stats_.frameMs, 1000.0 / (fps > 0 ? fps : 60))) quality = adaptive_.quality();
    }
    // Before GatherScene, so that instanced meshes queued by a pass are still drawn in this frame.
    RunOverlayPasses();
    const bool draw = backend_ && !backend_->paused();
    if (draw || gatherWithoutDevice) GatherScene();
    GatherDebug();
    if (draw) {
        // Reset only now, because GatherDebug has just printed the old values.
        stats_.drawCalls = stats_.shadowDrawCalls = stats_.instances = 0;
        frame_.quality = quality;
        backend_->Draw(frame_, *textures_, screen_, stats_);
    } else if (gatherWithoutDevice) {
        detail::CountDrawCalls(frame_, stats_.drawCalls, stats_.shadowDrawCalls);
    }
    if (!backend_) {
        // No device, so no GPU copies to free: without this the list of destroyed meshes would
        // grow for as long as a headless run goes on.
        (void)TakeDestroyedMeshIds();
    }
    stats_.cpuMs = NowMs() - start;
    ClearQueues();
}

// Repeats the last frame's instanced draws, replacing any queued since. They are copied, not
// moved, and Render then saves them again, so this can be called repeatedly. Overlay passes run
// anew and submit their own triangles.
void Renderer::Redraw() {
    queued_ = lastQueued_;
    queuedMatrices_ = lastQueuedMatrices_;
    Render();
}

bool Renderer::Open(const DisplayConfig& config) {
    if (config.mode == DisplayMode::Headless) {
        backend_.reset();
        // Width and height fall back separately, so giving only a width of 500 results in 500 by
        // 1920.
        SetScreenSize(config.width > 0 ? config.width : 1080,
                      config.height > 0 ? config.height : 1920);
        return true;
    }
    std::string error;
    // The backend gets a copy that it may adjust. On failure, both the previous backend and the
    // screen size stay as they were.
    ScreenSize size = screen_;
    auto backend = detail::OpenBackend(config, size, error);
    if (!backend) {
        log::Error(fmt::format("Cannot open the display: {}", error));
        return false;
    }
    backend_ = std::move(backend);
    screen_ = size;
    log::Info(fmt::format("Display: {}x{} on {}", screen_.width, screen_.height,
                          backend_->description()));
    return true;
}

bool Renderer::PumpEvents() {
    // Without a device there are no events, and true is returned.
    return backend_ ? backend_->Pump(*this) : true;
}

bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    return backend_ && backend_->Read(rgba, width, height);
}

// Free functions.

ScreenSize Screen() {
    Renderer* r = Renderer::TryGet();
    return r ? r->screen() : ScreenSize{};
}

void SetScreenSize(int width, int height) {
    Renderer::Get().SetScreenSize(width, height);
}

void DrawMeshInstanced(const Mesh& mesh, int subMesh, const Material& material,
                       const Mat4* matrices, size_t count, bool castShadows, bool receiveShadows) {
    Renderer::Get().DrawMeshInstanced(mesh, subMesh, material, matrices, count, castShadows,
                                      receiveShadows);
}

bool FramesAreDrawn() {
    // Gathering without a device counts as drawing, so headless runs that ask for it get the same
    // answer as a real display. Asking creates the renderer if there is none yet.
    const Renderer& r = Renderer::Get();
    return r.hasDevice() || r.gatherWithoutDevice;
}

const FrameStats& LastFrameStats() {
    return Renderer::Get().stats();
}
void SetDebugOverlay(bool on) {
    Renderer::Get().debugOverlay = on;
}
bool DebugOverlay() {
    Renderer* r = Renderer::TryGet();
    return r && r->debugOverlay;
}

void Submit2D(const Vertex2D* verts, size_t n, const uint32_t* indices, size_t m, TextureId tex) {
    Renderer::Get().Submit2D(verts, n, indices, m, tex);
}

void Submit3D(const Vertex3D* verts, size_t n, const uint32_t* indices, size_t m, TextureId tex,
              bool depthTest) {
    Renderer::Get().Submit3D(verts, n, indices, m, tex, depthTest);
}

OverlayPassId AddOverlayPass(std::function<void()> pass) {
    return Renderer::Get().AddOverlayPass(std::move(pass));
}

void RemoveOverlayPass(OverlayPassId id) {
    // Uses TryGet so that an owner cleaning up after the renderer is gone does nothing, where Get
    // would create a new one.
    if (Renderer* r = Renderer::TryGet()) r->RemoveOverlayPass(id);
}

}  // namespace eng::render

namespace eng {
namespace render {
RenderSettings& Settings() {
    return Renderer::Get().settings;
}
void SetShadowDistance(float distance) {
    // Negative distances become 0. The new value is picked up by the next gather, which copies the
    // settings into the frame.
    Settings().shadowDistance = std::max(0.0f, distance);
}
float ShadowDistance() {
    return Settings().shadowDistance;
}
}  // namespace render
}  // namespace eng
