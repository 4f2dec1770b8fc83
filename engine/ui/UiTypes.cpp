// Reflection of the UI components, the sprite atlas asset kind and sprite references.
#include "ui/UiTypes.h"

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "content/AssetDatabase.h"
#include "content/AssetPath.h"
#include "content/ContentError.h"
#include "content/Reflect.h"
#include "core/Files.h"
#include "core/Transform.h"
#include "motion/AnimatableProperty.h"
#include "render/ImageDecode.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Shadow.h"
#include "ui/Sprite.h"
#include "ui/Text.h"
#include "ui/Text3D.h"

namespace eng::content {

// The result is cleared first, so a failed read leaves null and not an old sprite. JSON null is a
// valid "no sprite". The code relies on Expected and Fail not returning, because the lines after
// them use the value just tested.
void Codec<const ui::Sprite*>::Read(const Json& j, const ui::Sprite*& v, ReadContext& c) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) detail::Expected(c, "a sprite \"<atlas path>#<sprite name>\"", j);
    const std::string& ref = j.get_ref<const std::string&>();
    // The first '#' splits the reference, so a sprite name may contain one but an atlas path may
    // not: "a.atlas.json#x#y" means the sprite "x#y".
    size_t hash = ref.find('#');
    // Refuses a missing '#', an empty path ("#coin") and an empty name ("ui.atlas.json#").
    if (hash == std::string::npos || hash == 0 || hash + 1 == ref.size())
        c.Fail(fmt::format("'{}' is not a sprite: expected \"<atlas path>#<sprite name>\"", ref));
    const Asset* a = detail::LoadAssetAt(Json(ref.substr(0, hash)), c);
    // The path may name an asset of another kind; the cast then gives null and the error names the
    // kind that was found.
    const auto* atlas = dynamic_cast<const ValueAsset<ui::SpriteAtlas>*>(a);
    if (!atlas)
        c.Fail(fmt::format("asset '{}' is a {}, expected a SpriteAtlas", a->path(), a->kind()));
    // Borrowed from the atlas asset, not owned by the field. References to the same sprite share
    // one pointer, which is what lets Equal compare addresses.
    v = atlas->value.Find(std::string_view(ref).substr(hash + 1));
    if (!v)
        c.Fail(fmt::format("the atlas '{}' has no sprite '{}'", a->path(), ref.substr(hash + 1)));
}

// The reverse of Read. A null sprite becomes JSON null, and so does a sprite whose atlas yields no
// path string; both read back as no sprite.
Json Codec<const ui::Sprite*>::Write(const ui::Sprite* v, WriteContext& w) {
    if (!v) return nullptr;
    Json atlas = detail::AssetPathJson(v->atlas, w);
    if (!atlas.is_string()) return nullptr;
    return atlas.get<std::string>() + "#" + v->name;
}

}  // namespace eng::content

namespace eng::ui {

namespace {

// Registers how "*.atlas.json" files load. The loader yields a ValueAsset<SpriteAtlas>, the exact
// type that the sprite codec's Read casts to, so the two must change together.
void RegisterAtlasKind() {
    content::AssetKind kind;
    kind.name = "SpriteAtlas";
    kind.folder = "";
    kind.suffix = ".atlas.json";
    kind.json = true;
    kind.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        auto asset = std::make_unique<content::ValueAsset<SpriteAtlas>>();
        // The image is an asset path relative to the index's folder, confined like any other.
        const std::string folder = std::filesystem::path(load.path).parent_path().generic_string();
        content::AssetDatabase& db = load.db;
        // Captures locals by reference, so it may only be called while this load runs, which holds
        // for its use inside ReadIndex.
        auto readImage = [&](const std::string& image) {
            try {
                // Absolute names and '..' are refused before the folder is put in front.
                const std::string name = content::NormalizeAssetPath(image);
                std::string bytes =
                    db.ReadBytes(folder.empty() ? name : folder + "/" + name, files::kImageCap);
                // Counted from its header, before the index decodes it (the check does).
                int w = 0, h = 0;
                std::string error;
                // Image bytes whose header cannot be read are not charged but still handed back,
                // leaving the decision to ReadIndex. The charge is for four bytes per pixel: 1024
                // by 512 costs 2,097,152. Widening `w` first keeps the product out of int range
                // limits.
                if (render::InspectImage(bytes, w, h, error))
                    db.ChargeImage(int64_t(w) * h * 4, load.read,
                                   fmt::format("the image '{}'", image));
                return bytes;
            } catch (const content::ContentError& e) {
                // Rethrown as the type that the catch around ReadIndex handles, which turns it
                // back into a ContentError. Only the message survives the trip.
                throw std::runtime_error(e.what());
            }
        };
        try {
            asset->value.ReadIndex(*load.document, readImage, load.db.DisplayName(load.path));
        } catch (const std::runtime_error& e) {
            // Callers of the loader see index errors and image errors alike as ContentError.
            throw content::ContentError(e.what());
        }
        return asset;
    };
    content::RegisterAssetKind(std::move(kind));
}

// Adds the fields that Image and Text both take from Graphic, so they are listed once. The builder
// is returned so the caller can go on chaining its own fields.
template <class T>
content::TypeBuilder<T>& GraphicFields(content::TypeBuilder<T>& b) {
    return b.Field("color", &Graphic::color, content::FieldHint::Color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

// Each entry pairs a component type name and a property name with a setter. The static_casts are
// unchecked, so the type name must belong to the class its setter casts to; a mismatch would be
// undefined behaviour and not an error message.
void RegisterAnimatable() {
    using FloatSetter = std::function<void(Component&, float)>;
    RegisterAnimatableProperty("CanvasGroup", "alpha", FloatSetter([](Component& c, float a) {
                                   static_cast<CanvasGroup&>(c).alpha = a;
                               }));
    using ColorSetter = std::function<void(Component&, const Color&)>;
    // One setter serves both types because `color` is a member of Graphic.
    for (const char* type : {"Image", "Text"})
        RegisterAnimatableProperty(type, "color", ColorSetter([](Component& c, const Color& v) {
                                       static_cast<Graphic&>(c).color = v;
                                   }));
    // Goes through SetFillAmount, while alpha and the colours are written straight to their
    // fields.
    RegisterAnimatableProperty("Image", "fillAmount", FloatSetter([](Component& c, float v) {
                                   static_cast<Image&>(c).SetFillAmount(v);
                               }));
    // Cannot join the loop above, whose setter casts to Graphic; this one writes Text3D's own
    // field.
    RegisterAnimatableProperty("Text3D", "color", ColorSetter([](Component& c, const Color& v) {
                                   static_cast<Text3D&>(c).color = v;
                               }));
    RegisterAnimatableProperty(
        "Shadow", "effectColor",
        ColorSetter([](Component& c, const Color& v) { static_cast<Shadow&>(c).effectColor = v; }));
    using Vec3Setter = std::function<void(Component&, const Vec3&)>;
    // The value arrives as a Vec3 and only x and y are used: (10, 20, 5) sets the position to (10,
    // 20).
    RegisterAnimatableProperty("RectTransform", "anchoredPosition",
                               Vec3Setter([](Component& c, const Vec3& v) {
                                   static_cast<RectTransform&>(c).SetAnchoredPosition(Vec2(v));
                               }));
    RegisterAnimatableProperty("RectTransform", "sizeDelta",
                               Vec3Setter([](Component& c, const Vec3& v) {
                                   static_cast<RectTransform&>(c).SetSizeDelta(Vec2(v));
                               }));
}

}  // namespace

// The strings are the names by which values, fields and methods are known outside the code. A C++
// member can be renamed freely while its string stays; changing a string cuts off data that uses
// the old one.
void RegisterUiTypes() {
    content::ReflectEnum<ImageType>({{"Simple", ImageType::Simple},
                                     {"Sliced", ImageType::Sliced},
                                     {"Filled", ImageType::Filled}});
    content::ReflectEnum<FillMethod>({{"Horizontal", FillMethod::Horizontal},
                                      {"Vertical", FillMethod::Vertical},
                                      {"Radial360", FillMethod::Radial360}});
    // An alignment added to the enum needs a row here before it has a name.
    content::ReflectEnum<TextAlignment>({{"TopLeft", TextAlignment::TopLeft},
                                         {"Top", TextAlignment::Top},
                                         {"TopRight", TextAlignment::TopRight},
                                         {"Left", TextAlignment::Left},
                                         {"Center", TextAlignment::Center},
                                         {"Right", TextAlignment::Right},
                                         {"BottomLeft", TextAlignment::BottomLeft},
                                         {"Bottom", TextAlignment::Bottom},
                                         {"BottomRight", TextAlignment::BottomRight}});

    // Inherit adds what is reflected for Transform, so only the rectangle's own fields are listed.
    content::Reflect<RectTransform>()
        .Inherit<Transform>()
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
    content::Reflect<Canvas>()
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("fitInside", &Canvas::fitInside)
        .Field("sortingOrder", &Canvas::sortingOrder);
    // Method publishes a member function by name beside the data fields.
    content::Reflect<CanvasGroup>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Method("SetAlpha", &CanvasGroup::SetAlpha);
    content::Reflect<Shadow>()
        .Field("effectColor", &Shadow::effectColor, content::FieldHint::Color)
        .Field("effectDistance", &Shadow::effectDistance)
        .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);

    // Held in a variable because GraphicFields takes the builder by non-const reference, which
    // cannot bind to a temporary.
    auto image = content::Reflect<Image>();
    GraphicFields(image)
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::imageType)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)
        .Method("SetFillAmount", &Image::SetFillAmount)
        .Method("SetNativeSize", &Image::SetNativeSize);
    auto text = content::Reflect<Text>();
    GraphicFields(text)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wordWrap", &Text::wordWrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("outlineColor", &Text::outlineColor, content::FieldHint::Color)
        .Field("spriteAsset", &Text::spriteAsset)
        .Method("SetText", &Text::SetText);
    // Lists its colour itself instead of using GraphicFields, whose member pointers are Graphic's
    // and which would also add `raycastTarget`.
    content::Reflect<Text3D>()
        .Field("text", &Text3D::text)
        .Field("fontSize", &Text3D::fontSize)
        .Field("color", &Text3D::color, content::FieldHint::Color)
        .Field("alignment", &Text3D::alignment)
        .Field("width", &Text3D::width)
        .Field("lineSpacing", &Text3D::lineSpacing)
        .Field("outlineWidth", &Text3D::outlineWidth)
        .Field("outlineColor", &Text3D::outlineColor, content::FieldHint::Color)
        .Field("depthTest", &Text3D::depthTest)
        .Field("resolution", &Text3D::resolution)
        .Field("spriteAsset", &Text3D::spriteAsset)
        .Method("SetText", &Text3D::SetText);
    content::Reflect<Button>()
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor, content::FieldHint::Color)
        .Field("highlightedColor", &Button::highlightedColor, content::FieldHint::Color)
        .Field("pressedColor", &Button::pressedColor, content::FieldHint::Color)
        .Field("disabledColor", &Button::disabledColor, content::FieldHint::Color)
        .Field("colorMultiplier", &Button::colorMultiplier)
        .Field("fadeDuration", &Button::fadeDuration)
        .Field("onClick", &Button::onClick)
        .Method("SetInteractable", &Button::SetInteractable);

    // Must have run before the first file with a sprite reference is read, since reading one loads
    // an atlas through this kind.
    RegisterAtlasKind();
    RegisterAnimatable();
}

}  // namespace eng::ui
