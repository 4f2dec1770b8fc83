// UiSystem: the engine subsystem behind every canvas. Each frame it
//   - in the input slot (right after the pointer's poll, before any Update): lays the canvases
//     out and sends pointer enter, exit, down, up and click to UI elements; it only reads the
//     pointer, so the game's own input sees every press as well. Without drawn frames (headless)
//     it lays out only when an event needs hits, after a scene load or a change of screen size;
//   - in the renderer's overlay pass, when frames are drawn (a device, or the renderer asked to
//     gather without one): lays out again (Updates may have moved things), fills the frame's
//     draw list in hierarchy order and submits it, then the world-space texts. Headless runs
//     make no UI geometry at all.
// It owns the glyph atlas and the UI textures of its engine. Created on first use.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Engine.h"
#include "ui/DrawList.h"
#include "ui/PointerEvents.h"
#include "ui/RectTransform.h"

namespace eng::ui {

class Canvas;
class FontAtlas;
class Graphic;
class RectTransform;
class SpriteAtlas;
struct Sprite;

class UiSystem : public Subsystem {
  public:
    UiSystem();
    ~UiSystem() override;

    /// The current engine's UI system, added (after the pointer input) on first use. Not from
    /// inside another subsystem's callback.
    static UiSystem& Get();
    static UiSystem* TryGet();

    /// The font texts are drawn with, opened on first use. A font that cannot be opened is
    /// reported once and replaced by a blank one.
    FontAtlas& font();
    /// The font file to open (empty: FontAtlas::DefaultFontPath()); set before the first text.
    std::string fontPath;
    /// The HUD atlas (assets/sprites/ui.atlas.json), loaded once per process; null (after an
    /// error in the log) when it cannot be read.
    const SpriteAtlas* defaultSprites();
    /// A sprite of the default atlas by name, or nullptr.
    static const Sprite* DefaultSprite(const char* name);

    /// The renderer texture of an atlas (uploaded on first use).
    render::TextureId TextureOf(const SpriteAtlas* atlas);
    /// The glyph atlas texture, brought up to date with the glyphs made so far.
    render::TextureId FontTexture();

    /// Fits every canvas to the screen and resolves every rectangle (top-down).
    void Layout();
    /// Lays out and fills `out` with this frame's UI, in drawing order.
    void BuildDrawList(DrawList& out);
    /// The top-most graphic under a screen point that takes pointer hits, or nullptr. A click
    /// target (a graphic whose object takes clicks: a button) smaller than `minTouchTarget`
    /// also takes the points around it up to that size, unless something it lies under is hit
    /// or another target is nearer. Valid until objects change; call after Layout().
    Graphic* Raycast(Vec2 screen);
    /// The smallest touch target, in screen pixels on each side (0: targets are their own
    /// size). A fingertip is larger than a mouse pointer: the browser sets 48 CSS pixels.
    float minTouchTarget = 0.0f;
    /// The click targets a press may reach now, top-most last, and their rectangles (screen
    /// pixels, before widening to the smallest touch target). Call after Layout().
    std::vector<std::pair<Graphic*, Rect>> ClickTargets();
    /// The draw list of the last overlay pass.
    const DrawList& lastDrawList() const { return frame_; }

    void PollInput() override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

  private:
    struct Hit {
        Graphic* graphic;
        RectTransform* rect;
    };
    struct GroupState {
        float alpha = 1.0f;
        bool blocks = true;
    };
    void CollectCanvases();
    static bool IsClickTarget(const Hit& hit);
    static Rect ScreenRect(const Hit& hit);
    void Walk(RectTransform& rt, const Rect& parentRect, GroupState gs, DrawList* out, bool root);
    void UpdateHover(GameObject* over);
    void DrawOverlay();

    std::unique_ptr<FontAtlas> font_;
    render::TextureId fontTexture_ = 0;
    bool fontTextureMade_ = false;
    int fontTexW_ = 0, fontTexH_ = 0;
    std::unordered_map<const SpriteAtlas*, render::TextureId> textures_;

    std::vector<Canvas*> canvases_;
    std::vector<Hit> hits_;
    DrawList frame_, scratch_;
    std::vector<Ref<GameObject>> hoverChain_, nextHover_;
    Ref<GameObject> press_;
    Vec2 pressPosition_{0.0f};
    bool overlayAdded_ = false;
    // Headless layouts: the screen size of the last one, and whether the scene changed since.
    int laidOutWidth_ = -1, laidOutHeight_ = -1;
    bool layoutStale_ = true;
};

}  // namespace eng::ui
