// The HUD showcase scene, in reference canvas units (1080x1920).
#include "ui/HudShowcase.h"

#include <string>

#include "core/Engine.h"
#include "core/Scene.h"
#include "render/Camera.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Shadow.h"
#include "ui/Text.h"
#include "ui/Text3D.h"
#include "ui/UiSystem.h"

namespace eng::ui {

namespace {

// Builds a complete demo screen in code when the registered scene function runs. The function
// makes a Builder, lets it create the camera and a world text, then creates the canvas and adds
// backdrop, top bar, panel and tap prompt under it. Graphics draw in hierarchy order, so the order
// of these calls, and of the elements within them, decides what covers what. Small helpers create
// an element with its layout and attach an image, a text or a shadow; the larger methods only
// combine them.
constexpr Color kNavy{0.11f, 0.16f, 0.33f, 1.0f};
constexpr Color kGold{1.0f, 0.80f, 0.16f, 1.0f};
constexpr Color kGoldDark{0.55f, 0.30f, 0.02f, 1.0f};
constexpr Color kGreen{0.30f, 0.80f, 0.36f, 1.0f};
constexpr Color kGreenDark{0.10f, 0.42f, 0.16f, 1.0f};

// Takes the current engine when constructed, so it is made inside the scene function and not at
// registration.
struct Builder {
    Engine& e = Engine::Current();

    // Uses one point for both anchors, so `size` is the element's real size and `pos` is the
    // offset of its pivot from that point of the parent. A null parent makes a root object.
    GameObject& Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot,
                        Vec2 pos, Vec2 size) {
        GameObject& go = e.CreateObject(name, parent ? &parent->transform() : nullptr,
                                        &ComponentTypeOf<RectTransform>());
        // The cast holds because the object was just created with a RectTransform as its
        // transform.
        static_cast<RectTransform&>(go.transform()).SetLayout(anchor, anchor, pivot, pos, size);
        return go;
    }
    GameObject& Centred(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
        return Element(name, &parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }
    // An element carries either an image or a text here, never both; a label over a sprite goes on
    // a child object, which draws after its parent.
    Image& Sprite(GameObject& go, const char* sprite, Color c = Color(1),
                  ImageType type = ImageType::Simple) {
        Image& img = *go.AddComponent<Image>();
        img.sprite = UiSystem::DefaultSprite(sprite);
        img.color = c;
        img.imageType = type;
        return img;
    }
    // `size` and `outline` are in the canvas's local units. With the default outline of 0 the
    // outline colour has no effect.
    Text& Label(GameObject& go, const char* text, float size, Color c, float outline = 0,
                Color outlineColor = kNavy) {
        Text& t = *go.AddComponent<Text>();
        t.text = text;
        t.fontSize = size;
        t.color = c;
        t.outlineWidth = outline;
        t.outlineColor = outlineColor;
        return t;
    }
    Shadow& DropShadow(GameObject& go, Vec2 distance, float alpha) {
        Shadow& s = *go.AddComponent<Shadow>();
        s.effectDistance = distance;
        s.effectColor = Color(0.05f, 0.08f, 0.2f, alpha);
        return s;
    }

    void TopBar(GameObject& canvas) {
        GameObject& bar = Element("TopBar", &canvas, {0.5f, 1}, {0.5f, 1}, {0, -40}, {1080, 330});
        // Replaces the fixed width of 1080 with anchors at both sides of the canvas. A width of 0
        // then means exactly the span between them, while the height stays 330.
        static_cast<RectTransform&>(bar.transform())
            .SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 330});
        // Puts the whole bar under one group, so its alpha applies to everything inside.
        bar.AddComponent<CanvasGroup>();

        GameObject& level = Element("LevelText", &bar, {0.5f, 1}, {0.5f, 1}, {0, -10}, {600, 100});
        Label(level, "LEVEL 7", 68, Color(1), 6);

        // Coin counter: a dark pill, the coin icon overlapping its left end, the total.
        GameObject& coins = Element("GoldIcon", &bar, {1, 1}, {1, 1}, {-36, -20}, {250, 92});
        Sprite(coins, "pill", Color(0.05f, 0.08f, 0.2f, 0.45f), ImageType::Sliced);
        // The box covers 54 to 224 of the pill's 250 units. Right alignment lets a longer total
        // grow towards the coin while its last digit stays put.
        GameObject& coinText =
            Element("CoinText", &coins, {1, 0.5f}, {1, 0.5f}, {-26, 0}, {170, 92});
        Text& total = Label(coinText, "1250", 54, Color(1), 4);
        total.alignment = TextAlignment::Right;
        // Centred 6 units inside the pill's left end, the coin reaches from -50 to 62, and at 112
        // high it stands out 10 units above and below the pill.
        GameObject& icon = Element("Coin", &coins, {0, 0.5f}, {0.5f, 0.5f}, {6, 0}, {112, 112});
        Sprite(icon, "coin");
        DropShadow(icon, {0, -6}, 0.35f);

        // Back button, top left: a round white button with an arrow.
        GameObject& back = Element("BackButton", &bar, {0, 1}, {0, 1}, {40, -10}, {116, 116});
        Sprite(back, "circle", Color(1));
        DropShadow(back, {0, -7}, 0.3f);
        back.AddComponent<Button>();
        GameObject& arrow = Centred("Arrow", back, {-2, 0}, {64, 64});
        Sprite(arrow, "arrow_left", kNavy);

        // Progress bar between the current and the next level, with three sub-goal marks.
        GameObject& levelBar =
            Element("LevelBar", &bar, {0.5f, 1}, {0.5f, 0.5f}, {0, -180}, {640, 40});
        Sprite(levelBar, "pill", Color(0.05f, 0.08f, 0.2f, 0.4f), ImageType::Sliced);
        // Inset by 6 on every side: 6 + 628 + 6 = 640 across and 6 + 28 + 6 = 40 high.
        GameObject& fillGo = Element("Fill", &levelBar, {0, 0.5f}, {0, 0.5f}, {6, 0}, {628, 28});
        Image& fill = Sprite(fillGo, "pill", kGold, ImageType::Filled);
        fill.fillMethod = FillMethod::Horizontal;
        // Shows about 414 of 628 units, so the fill ends near 420 on the bar: past the second mark
        // at 320 and short of the third at 480.
        fill.fillAmount = 0.66f;
        for (int i = 0; i < 3; ++i) {
            bool done = i < 2;
            // Marks sit at 25, 50 and 75 percent of the bar through their anchors, so they keep
            // these places if the bar's width changes.
            GameObject& mark = Element("Subgoal" + std::to_string(i), &levelBar,
                                       {(i + 1) * 0.25f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
            Sprite(mark, "circle", done ? kGreen : Color(1));
            DropShadow(mark, {0, -5}, 0.3f);
            // A reached goal has a 40-unit tick inside its green disc; an open one has a ring as
            // large as the disc.
            GameObject& inner =
                Centred("Mark", mark, {0, 0}, {done ? 40.0f : 64.0f, done ? 40.0f : 64.0f});
            Sprite(inner, done ? "tick" : "ring", done ? Color(1) : kGold);
        }
        // The end discs are centred 30 units outside the bar. With a radius of 52 each covers the
        // last 22 units, hiding the bar's ends because it is created after the fill.
        for (int side = 0; side < 2; ++side) {
            GameObject& disc =
                Element(side ? "NextLevel" : "CurrentLevel", &levelBar, {side ? 1.0f : 0.0f, 0.5f},
                        {0.5f, 0.5f}, {side ? 30.0f : -30.0f, 0}, {104, 104});
            Sprite(disc, "circle", side ? Color(1) : kGold);
            DropShadow(disc, {0, -6}, 0.35f);
            GameObject& num = Centred("Number", disc, {0, 2}, {104, 104});
            Label(num, side ? "8" : "7", 54, side ? kNavy : Color(1), side ? 0.0f : 4.0f,
                  kGoldDark);
        }
    }

    void Backdrop(GameObject& canvas) {
        GameObject& dim = Element("Backdrop", &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // Overrides the zero size given above, so that the shade covers the whole canvas.
        static_cast<RectTransform&>(dim.transform()).Stretch();
        // No sprite is set, so the image draws as a plain rectangle of its colour.
        Image& shade = *dim.AddComponent<Image>();
        shade.color = Color(0.03f, 0.05f, 0.15f, 0.25f);
        // The shade spans the screen, and as a target it would take part in pointer hits
        // everywhere.
        shade.raycastTarget = false;
    }

    void Panel(GameObject& canvas) {
        GameObject& panel = Centred("LevelClearedPanel", canvas, {0, -60}, {860, 900});
        Sprite(panel, "panel", Color(1), ImageType::Sliced);
        DropShadow(panel, {0, -16}, 0.3f);

        // Centred on the panel's top edge: of its 150 units, 75 stand above the panel and 75 cover
        // it.
        GameObject& ribbon = Element("Header", &panel, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {700, 150});
        Sprite(ribbon, "button", Color(1.0f, 0.55f, 0.2f, 1), ImageType::Sliced);
        DropShadow(ribbon, {0, -8}, 0.3f);
        GameObject& title = Centred("Title", ribbon, {0, 6}, {680, 130});
        Label(title, "LEVEL CLEARED!", 66, Color(1), 5, Color(0.62f, 0.25f, 0.05f, 1));

        GameObject& emoji =
            Element("Emoji", &panel, {0.5f, 1}, {0.5f, 0.5f}, {0, -220}, {210, 210});
        Sprite(emoji, "emoji_love");
        DropShadow(emoji, {0, -8}, 0.2f);
        // A zero-sized parent at the emoji's centre, so the stars' offsets count from there.
        // Moving the emoji means moving this too.
        GameObject& stars = Element("Stars", &panel, {0.5f, 1}, {0.5f, 0.5f}, {0, -220}, {0, 0});
        for (int i = 0; i < 2; ++i) {
            GameObject& s = Centred(i ? "StarRight" : "StarLeft", stars, {i ? 190.0f : -190.0f, 20},
                                    {110, 110});
            Sprite(s, "star");
            // Opposite angles tilt the two stars as mirror images.
            s.transform().SetLocalEulerAngles({0, 0, i ? -14.0f : 14.0f});
        }

        GameObject& line =
            Element("MotivationText", &panel, {0.5f, 1}, {0.5f, 0.5f}, {0, -385}, {760, 90});
        Label(line, "AWESOME!", 64, Color(0.98f, 0.45f, 0.22f, 1));

        GameObject& won =
            Element("CoinWonText", &panel, {0.5f, 1}, {0.5f, 0.5f}, {0, -500}, {760, 130});
        Label(won, "<sprite=0> 15+", 104, kGold, 6, kGoldDark);

        // Positions count up from the panel's bottom edge. At 140 high the buttons cover 165 to
        // 305 and 10 to 150, which leaves 15 units between them; the coin text ends at 335.
        MakeButton(panel, "ContinueButton", "CONTINUE", {0, 235}, kGreen, kGreenDark, true);
        MakeButton(panel, "ClaimButton", "CLAIM x3", {0, 80}, Color(0.25f, 0.6f, 1.0f, 1),
                   Color(0.08f, 0.25f, 0.55f, 1), false);
    }

    // `face` colours the button and `ink` outlines its label. The face colour stays in
    // Image::color, as button transitions act through the separate tint.
    void MakeButton(GameObject& panel, const char* name, const char* label, Vec2 pos, Color face,
                    Color ink, bool interactable) {
        GameObject& go = Element(name, &panel, {0.5f, 0}, {0.5f, 0.5f}, pos, {560, 140});
        Sprite(go, "button", face, ImageType::Sliced);
        DropShadow(go, {0, -8}, 0.3f);
        Button& b = *go.AddComponent<Button>();
        b.interactable = interactable;
        GameObject& text = Centred("Text", go, {0, 6}, {540, 120});
        Label(text, label, 60, Color(1), 5, ink);
    }

    // Centred 250 above the bottom edge and 340 high, the prompt covers 80 to 420. The hand is
    // created after the dot, so it draws over it where they overlap.
    void TapPrompt(GameObject& canvas) {
        GameObject& prompt =
            Element("TouchGesture", &canvas, {0.5f, 0}, {0.5f, 0.5f}, {0, 250}, {700, 340});
        prompt.AddComponent<CanvasGroup>();
        GameObject& dot = Centred("TouchDot", prompt, {-22, 100}, {64, 64});
        Sprite(dot, "dot", Color(1, 1, 1, 0.85f));
        GameObject& hand = Centred("Tip", prompt, {28, 40}, {160, 160});
        Sprite(hand, "hand");
        DropShadow(hand, {0, -8}, 0.25f);
        for (int side = 0; side < 2; ++side) {
            GameObject& a = Centred(side ? "ArrowRight" : "ArrowLeft", prompt,
                                    {side ? 230.0f : -230.0f, 60}, {96, 96});
            Sprite(a, side ? "arrow_right" : "arrow_left", Color(1, 1, 1, 0.9f));
            DropShadow(a, {0, -5}, 0.3f);
        }
        GameObject& text = Element("Text", &prompt, {0.5f, 0}, {0.5f, 0}, {0, 0}, {700, 90});
        Label(text, "TAP TO HOP", 64, Color(1), 6);
    }

    // These objects have no canvas above them, so positions and text sizes are in world units: a
    // font size of 0.6 here, against 64 or so for canvas labels.
    void World() {
        GameObject& cam = e.CreateObject("Main Camera", nullptr, nullptr);
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        // The camera sits 10 units in front of the text's plane at z 0.
        cam.transform().SetPosition({0, 2, -10});
        GameObject& floating = e.CreateObject("FloatingText", nullptr, nullptr);
        floating.transform().SetPosition({0, 5.2f, 0});
        Text3D& t = *floating.AddComponent<Text3D>();
        t.text = "+5";
        t.fontSize = 0.6f;
        t.color = Color(1.0f, 0.93f, 0.55f, 1.0f);
        t.outlineWidth = 0.06f;
        t.outlineColor = kGoldDark;
    }
};

}  // namespace

// Only stores the function under the scene's name; no object exists until the scene is built.
void RegisterHudShowcaseScene() {
    scenes::Register("HudShowcase", [] {
        Builder b;
        b.World();
        // Created before the sections, since each of them parents its elements to it.
        GameObject& canvas = b.e.CreateObject("Canvas", nullptr, &ComponentTypeOf<RectTransform>());
        canvas.AddComponent<Canvas>();
        b.Backdrop(canvas);
        b.TopBar(canvas);
        b.Panel(canvas);
        b.TapPrompt(canvas);
    });
}

}  // namespace eng::ui
