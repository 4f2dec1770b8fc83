// UiSystem: layout, pointer events and drawing of the canvases.
#include "ui/UiSystem.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "platform/PointerInput.h"
#include "render/Graphics.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "render/Texture.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/FontAtlas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/Shadow.h"
#include "ui/Sprite.h"
#include "ui/Text3D.h"

#ifndef MH_UI_ASSET_DIR
// Used only when the build supplies no folder of its own; LoadDefaultAtlas then looks in "assets"
// twice, at the cost of one more exists() call.
#define MH_UI_ASSET_DIR "assets"
#endif

namespace eng::ui {

namespace {

// The two statics allow one attempt per process: after a first call that found nothing or failed
// to load, later calls return null without touching the disk or logging again. The atlas belongs
// to the process, not to an engine, so it outlives any one UiSystem.
const SpriteAtlas* LoadDefaultAtlas() {
    static std::unique_ptr<SpriteAtlas> atlas;
    static bool tried = false;
    if (tried) return atlas.get();
    tried = true;
    // The folder relative to the working directory comes first, then the build's. The first index
    // that exists decides: if it fails to load, the error is logged and null is returned without
    // trying the other folder.
    for (std::string dir : {std::string("assets"), std::string(MH_UI_ASSET_DIR)}) {
        std::string path = dir + "/sprites/ui.atlas.json";
        if (!std::filesystem::exists(path)) continue;
        try {
            atlas = SpriteAtlas::Load(path);
        } catch (const std::exception& e) {
            log::Error(e.what());
        }
        return atlas.get();
    }
    log::Error("sprite atlas 'sprites/ui.atlas.json' not found under the asset folder");
    return nullptr;
}

/// The first object from `go` upwards with an active component implementing H.
template <class H>
GameObject* FindHandler(GameObject* go) {
    // Starts with `go` itself, and a null `go` gives null, so a raycast that hit nothing can be
    // passed straight in. A disabled handler does not end the search; the object is passed over
    // and its parent is tried.
    for (; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        for (const auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return go;
    return nullptr;
}

/// Calls `fn` on every active handler H of `go` (guarded).
template <class H, class F>
void Send(GameObject* go, const char* hook, F fn) {
    if (!go) return;
    // The size and the element are read afresh on each turn because a handler may change the
    // component list while it runs; an iterator would not survive that.
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (auto* h = dynamic_cast<H*>(c); h && c->isActiveAndEnabled())
            Guarded(c, hook, [&] { fn(*h); });
    }
}

// Callers pass a live object, so an entry whose object is gone (it reads as null) cannot match.
bool InChain(const std::vector<Ref<GameObject>>& chain, GameObject* go) {
    for (const auto& r : chain)
        if (r.get() == go) return true;
    return false;
}

}  // namespace

UiSystem::UiSystem() = default;
// Defined here, where FontAtlas is a complete type: the header only forward-declares it, and
// deleting through the unique_ptr needs the full definition.
UiSystem::~UiSystem() = default;

// Never creates the system: null means that no engine is current or that its UI system has not
// been added yet.
UiSystem* UiSystem::TryGet() {
    Engine* e = Engine::TryCurrent();
    return e ? e->Get<UiSystem>() : nullptr;
}

UiSystem& UiSystem::Get() {
    Engine& e = Engine::Current();
    if (auto* s = e.Get<UiSystem>()) return *s;
    input::PointerInput::Get();  // so the pointer polls before the UI reads it
    render::Renderer::Get();
    auto& s = e.AddSubsystem<UiSystem>();
    // The pass keeps a reference to the system, so it may only run while the system lives. It is
    // added in the branch that creates the system, hence once for each.
    render::AddOverlayPass([&s] { s.DrawOverlay(); });
    s.overlayAdded_ = true;
    return s;
}

// The atlas is kept after the first call, so a later change to `fontPath` has no effect.
FontAtlas& UiSystem::font() {
    if (!font_) {
        try {
            font_ = std::make_unique<FontAtlas>(fontPath.empty() ? FontAtlas::DefaultFontPath()
                                                                 : fontPath);
        } catch (const std::exception& e) {
            // Said once; the texts then lay out as blanks instead of failing every frame.
            log::Error(fmt::format("{}; texts are drawn without glyphs", e.what()));
            // Storing the blank atlas also stops retries: `font_` is no longer null, so the next
            // call skips this block.
            font_ = std::make_unique<FontAtlas>(std::string());
        }
    }
    return *font_;
}

const SpriteAtlas* UiSystem::defaultSprites() {
    return LoadDefaultAtlas();
}

// Null stands for both a missing atlas and an unknown name, so callers need a single test.
const Sprite* UiSystem::DefaultSprite(const char* name) {
    const SpriteAtlas* a = LoadDefaultAtlas();
    return a ? a->Find(name) : nullptr;
}

// The cache is keyed by the atlas's address and an entry is never refreshed, so an atlas's image
// must not change after its first use here. A null atlas maps to the white texture and is not
// cached.
render::TextureId UiSystem::TextureOf(const SpriteAtlas* atlas) {
    if (!atlas) return render::kWhiteTexture;
    auto it = textures_.find(atlas);
    if (it != textures_.end()) return it->second;
    // An atlas still holding its file hands the file on: the texture decodes it for its
    // upload and lets the pixels go after it.
    render::TextureId id = render::kWhiteTexture;
    std::string error;
    // Raw pixels are uploaded in two cases: the atlas holds no encoded file, or that file could
    // not be loaded. Otherwise TryLoadTextureFromMemory has already filled `id`. The emptiness
    // test must stay first, since it keeps empty data from reaching the loader.
    if (atlas->encodedImage().empty() ||
        !render::TryLoadTextureFromMemory(atlas->encodedImage(), true, id, error,
                                          atlas->imageName()))
        id = render::CreateTexture(atlas->width(), atlas->height(), atlas->pixels().data(), true);
    textures_.emplace(atlas, id);
    return id;
}

render::TextureId UiSystem::FontTexture() {
    FontAtlas& f = font();
    int y0 = 0, y1 = 0;
    // A partial update only fits a texture of the same size, so a first use or a resized atlas
    // makes a new texture from the whole image.
    if (!fontTextureMade_ || fontTexW_ != f.width() || fontTexH_ != f.height()) {
        if (fontTextureMade_) render::DestroyTexture(fontTexture_);
        fontTexture_ = render::CreateTexture(f.width(), f.height(), f.pixels().data(), true);
        fontTextureMade_ = true;
        fontTexW_ = f.width();
        fontTexH_ = f.height();
        // The whole image has just been uploaded, so the pending rows are taken and dropped; left
        // in place, they would be uploaded again on the next call.
        f.TakeDirtyRows(y0, y1);
    } else if (f.TakeDirtyRows(y0, y1)) {
        // Only the rows new glyphs landed on: rows are whole, so the block is contiguous.
        render::UpdateTexture(fontTexture_, 0, y0, f.width(), y1 - y0,
                              f.pixels().data() + static_cast<size_t>(y0) * f.width() * 4);
    }
    return fontTexture_;
}

void UiSystem::CollectCanvases() {
    Engine::Current().FindObjectsOfType(canvases_);
    // Only root canvases lay out and draw; a canvas inside another is part of its tree.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [](Canvas* c) {
                                       // Layout and BuildDrawList dereference rectTransform()
                                       // without a test, so canvases lacking one must be dropped
                                       // here.
                                       if (!c->rectTransform()) return true;
                                       // Looks at every ancestor, not just the parent, so a canvas
                                       // nested at any depth is left to its root's Walk. Its own
                                       // sortingOrder then plays no part.
                                       for (Transform* t = c->transform().parent(); t;
                                            t = t->parent())
                                           if (t->gameObject().GetComponent<Canvas>()) return true;
                                       return false;
                                   }),
                    canvases_.end());
    // Insertion sort: stable, and no temporary buffer (std::stable_sort allocates one).
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t k = i; k > 0 && canvases_[k - 1]->sortingOrder > canvases_[k]->sortingOrder;
             --k)
            std::swap(canvases_[k - 1], canvases_[k]);
}

// Visits parents before children and siblings in order, appending hits in the same order as
// drawing; Raycast relies on this when it takes the last match as the top-most. `gs` is passed by
// value, so a group affects its own subtree and not its siblings. A null `out` gives a layout with
// hits but no geometry.
void UiSystem::Walk(RectTransform& rt, const Rect& parentRect, GroupState gs, DrawList* out,
                    bool root) {
    GameObject& go = rt.gameObject();
    // Cuts off the whole subtree: nothing below an inactive object is resolved, hit or drawn.
    if (!go.activeSelf()) return;
    if (!root) rt.ResolveIn(parentRect);  // a root canvas was fitted to the screen
    if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled()) {
        // The reset must come before the group's own values are applied. Under a parent alpha of
        // 0.5, a group with alpha 0.8 ends at 0.4, or at 0.8 when it ignores its parents. Without
        // the reset, a child cannot undo an ancestor that stopped blocking raycasts.
        if (g->ignoreParentGroups) gs = GroupState{};
        gs.alpha *= g->alpha;
        gs.blocks = gs.blocks && g->blocksRaycasts;
    }
    if (Graphic* g = go.GetComponent<Graphic>(); g && g->enabled()) {
        // Alpha is not consulted: a fully transparent graphic still takes hits until
        // `raycastTarget` or a group's `blocksRaycasts` is switched off.
        if (g->raycastTarget && gs.blocks) hits_.push_back({g, &rt});
        if (out && gs.alpha > 0.0f) {
            const Mat4& m = rt.localToWorldMatrix();
            scratch_.Clear();
            // The length of the matrix's first column is the world scale along x, which rotation
            // does not change: a canvas scaled by 1.5 gives 1.5.
            DrawContext ctx{*this, glm::length(Vec3(m[0])), m};
            Guarded(g, "Populate", [&] { g->Populate(scratch_, ctx); });
            Color tint = g->tint() * Color(1.0f, 1.0f, 1.0f, gs.alpha);
            // The shadow goes in first so that the graphic is drawn over it. Both copies come from
            // one Populate call, and both must be appended before the recursion below, because
            // each child's graphic clears `scratch_`.
            if (auto* sh = go.GetComponent<Shadow>(); sh && sh->enabled())
                out->Append(scratch_, m, sh->effectDistance, tint, &sh->effectColor,
                            sh->useGraphicAlpha);
            out->Append(scratch_, m, Vec2(0.0f), tint);
        }
    }
    const Rect& mine = rt.lastRect();
    for (Transform* child : rt.children())
        if (auto* crt = child->As<RectTransform>()) Walk(*crt, mine, gs, out, false);
}

void UiSystem::Layout() {
    CollectCanvases();
    hits_.clear();
    render::ScreenSize screen = render::Screen();
    for (Canvas* c : canvases_) {
        // The fit has to precede Walk, which does not resolve a root and reads its rectangle as it
        // stands.
        c->FitScreen(screen.width, screen.height);
        RectTransform& rt = *c->rectTransform();
        Walk(rt, rt.ParentRect(), GroupState{}, nullptr, true);
    }
}

// Runs the same Walk as Layout, so `hits_` is renewed too and a later Raycast agrees with what was
// drawn.
void UiSystem::BuildDrawList(DrawList& out) {
    out.Clear();
    CollectCanvases();
    hits_.clear();
    render::ScreenSize screen = render::Screen();
    for (Canvas* c : canvases_) {
        c->FitScreen(screen.width, screen.height);
        RectTransform& rt = *c->rectTransform();
        Walk(rt, rt.ParentRect(), GroupState{}, &out, true);
    }
}

// Checks the graphic's own object only. A label inside a button is no click target here, though
// its events still reach the button because FindHandler climbs the parents.
bool UiSystem::IsClickTarget(const Hit& hit) {
    for (const auto& c : hit.graphic->gameObject().components())
        if (dynamic_cast<IPointerClickHandler*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

Rect UiSystem::ScreenRect(const Hit& hit) {
    // The rectangle as laid out this frame, in screen pixels (canvases draw in screen space).
    const Rect& r = hit.rect->lastRect();
    const Mat4& m = hit.rect->localToWorldMatrix();
    // Starts inverted so that the first corner replaces both bounds; lowest() is needed because
    // min() of a float is the smallest positive value.
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // All four corners count because rotation can make any of them the extreme: a 100 by 20
    // rectangle turned by 90 degrees covers 20 by 100.
    for (Vec2 corner : {r.min(), r.max(), Vec2(r.xMin(), r.yMax()), Vec2(r.xMax(), r.yMin())}) {
        const Vec2 c(m * Vec4(corner, 0.0f, 1.0f));
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Graphic* UiSystem::Raycast(Vec2 screen) {
    int top = -1;
    for (int i = static_cast<int>(hits_.size()) - 1; i >= 0; --i)
        if (hits_[i].rect->ContainsScreenPointAsResolved(screen)) {
            top = i;
            break;
        }
    // A direct hit on a click target wins at once, even if a widened neighbour above it would also
    // hold the point.
    if (top >= 0 && IsClickTarget(hits_[top])) return hits_[top].graphic;
    // A fingertip beside a small button: the nearest target drawn above what was hit (so
    // never one hidden under a panel) whose widened rectangle holds the point.
    if (minTouchTarget > 0.0f) {
        Graphic* best = nullptr;
        float bestDistance = 0.0f;
        // With no direct hit `top` is -1, so every entry is considered.
        for (int i = static_cast<int>(hits_.size()) - 1; i > top; --i) {
            if (!IsClickTarget(hits_[i])) continue;
            const Rect r = ScreenRect(hits_[i]);
            // Only the missing size is added, half on each side: with a minimum of 48, a 30 by 60
            // button grows by 18 by 0, which is 9 pixels left and right.
            const Vec2 grow = glm::max(Vec2(minTouchTarget) - Vec2(r.width, r.height), Vec2(0.0f));
            const Vec2 lo = Vec2(r.xMin(), r.yMin()) - grow * 0.5f;
            const Vec2 hi = Vec2(r.xMax(), r.yMax()) + grow * 0.5f;
            if (screen.x < lo.x || screen.y < lo.y || screen.x > hi.x || screen.y > hi.y) continue;
            // Each axis is the distance past the nearer edge, or 0 within the edges. A point 4
            // pixels left of and 3 below the rectangle is 5 away.
            const Vec2 outside = glm::max(glm::max(Vec2(r.xMin(), r.yMin()) - screen,
                                                   screen - Vec2(r.xMax(), r.yMax())),
                                          Vec2(0.0f));
            const float distance = glm::length(outside);
            // The scan runs from the top down, so the strict comparison gives a tie to the
            // top-most target.
            if (!best || distance < bestDistance) {
                best = hits_[i].graphic;
                bestDistance = distance;
            }
        }
        if (best) return best;
    }
    // The direct hit may be a label or a plain panel; it is still returned, so callers can look
    // for a handler among its parents.
    return top >= 0 ? hits_[top].graphic : nullptr;
}

std::vector<std::pair<Graphic*, Rect>> UiSystem::ClickTargets() {
    std::vector<std::pair<Graphic*, Rect>> out;
    for (const Hit& h : hits_)
        if (IsClickTarget(h)) out.emplace_back(h.graphic, ScreenRect(h));
    return out;
}

void UiSystem::UpdateHover(GameObject* over) {
    nextHover_.clear();
    // The chain runs from the hovered object up to its root, so parents count as hovered along
    // with their children.
    for (GameObject* go = over; go;
         go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        nextHover_.push_back(go);
    PointerEventData data;
    data.position = input::PointerInput::Get().position();
    data.pointerCurrentRaycast = over;
    // Exits go out before enters, each innermost first. Ancestors in both chains get neither:
    // moving between two buttons of one panel leaves the panel hovered. The chains hold Refs
    // because a handler may destroy objects that come later in the loop.
    for (const auto& old : hoverChain_)
        if (GameObject* go = old.get(); go && !InChain(nextHover_, go))
            Send<IPointerExitHandler>(go, "OnPointerExit",
                                      [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (const auto& now : nextHover_)
        if (GameObject* go = now.get(); go && !InChain(hoverChain_, go))
            Send<IPointerEnterHandler>(go, "OnPointerEnter",
                                       [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    // Swapping keeps the storage of both vectors for the next call, which clears the old chain
    // first.
    std::swap(hoverChain_, nextHover_);
}

void UiSystem::PollInput() {
    input::PointerInput& in = input::PointerInput::Get();
    // Without drawn frames the layout serves only hits: it is made when a press or release
    // needs one, for a new scene and when the screen changes size. Hover states then catch up
    // at the next event (nobody sees a highlight headless).
    const render::ScreenSize screen = render::Screen();
    const bool resized = screen.width != laidOutWidth_ || screen.height != laidOutHeight_;
    if (!render::FramesAreDrawn() && in.lastEvents().empty() && !resized && !layoutStale_) return;
    layoutStale_ = false;
    laidOutWidth_ = screen.width;
    laidOutHeight_ = screen.height;
    // Must precede Raycast, which searches the hits collected here; this one layout serves all of
    // the frame's events.
    Layout();
    Graphic* hover = Raycast(in.position());
    UpdateHover(hover ? &hover->gameObject() : nullptr);
    for (const input::PointerEvent& e : in.lastEvents()) {
        if (e.type != input::PointerEventType::Down && e.type != input::PointerEventType::Up)
            continue;
        // Tested at the event's own position, since the pointer may have moved on by now.
        Graphic* hit = Raycast(e.position);
        GameObject* over = hit ? &hit->gameObject() : nullptr;
        PointerEventData data;
        data.position = e.position;
        data.pointerCurrentRaycast = over;
        if (e.type == input::PointerEventType::Down) {
            // A down handler anywhere up the chain is preferred to a click handler. The second
            // search lets a control that only handles clicks still be remembered as pressed.
            GameObject* target = FindHandler<IPointerDownHandler>(over);
            if (!target) target = FindHandler<IPointerClickHandler>(over);
            press_ = target;
            // A press on a control is the control's: the game must not act on it as well.
            if (target) in.ClaimPress();
            pressPosition_ = e.position;
            data.pressPosition = e.position;
            data.pointerPress = target;
            Send<IPointerDownHandler>(target, "OnPointerDown",
                                      [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        } else {
            GameObject* pressed = press_.get();
            // The press ends here wherever the release lands; an Up with no live pressed object is
            // ignored.
            press_.reset();
            if (!pressed) continue;
            data.pressPosition = pressPosition_;
            data.pointerPress = pressed;
            Send<IPointerUpHandler>(pressed, "OnPointerUp",
                                    [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            // A click needs the release to resolve to the object that was pressed: letting go over
            // a button's label counts, sliding off the button does not.
            if (FindHandler<IPointerClickHandler>(over) == pressed)
                Send<IPointerClickHandler>(pressed, "OnPointerClick", [&](IPointerClickHandler& h) {
                    h.OnPointerClick(data);
                });
        }
    }
}

// Needed only headless; when frames are drawn, PollInput lays out every frame anyway.
void UiSystem::SceneLoaded(Scene&) {
    // The new scene's layout belongs to its load, not to its first frame.
    if (render::FramesAreDrawn()) return;
    layoutStale_ = false;
    const render::ScreenSize screen = render::Screen();
    laidOutWidth_ = screen.width;
    laidOutHeight_ = screen.height;
    Layout();
}

void UiSystem::SceneUnloading(Scene&) {
    // Makes the next headless PollInput lay out even without an event. The raw pointers in
    // `canvases_` and `hits_` must not outlive the scene's objects, while the font and textures
    // are kept.
    layoutStale_ = true;
    canvases_.clear();
    hits_.clear();
    hoverChain_.clear();
    press_.reset();
}

void UiSystem::DrawOverlay() {
    // Without a device nothing is drawn: no geometry is made, and the layout of this frame's
    // input pass stands (no game code reads text layouts or draw lists).
    const render::Renderer& renderer = render::Renderer::Get();
    if (!renderer.hasDevice() && !renderer.gatherWithoutDevice) return;
    BuildDrawList(frame_);
    frame_.Submit();
    // Kept between calls so that its storage is reused from frame to frame.
    static thread_local std::vector<Text3D*> texts;
    Engine::Current().FindObjectsOfType(texts);
    for (Text3D* t : texts) Guarded(t, "Submit", [&] { t->Submit(*this); });
}

}  // namespace eng::ui
