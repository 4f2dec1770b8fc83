// Material: how a surface is shaded. Colours are authored as they look on screen (sRGB); the
// renderer lights in linear space and encodes the result for display.
//
// Named properties: "_Color" (color), "_EmissionColor" (emissionColor), "_MainTex"
// (mainTexture); any other name is a free vector or float kept for game code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/Math.h"
#include "render/Texture.h"

namespace eng {

class Material {
  public:
    std::string name;
    /// Main colour, multiplied with the texture; alpha is the opacity when transparent.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Light the surface gives off on its own (black: none).
    Color emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
    render::TextureId mainTexture = render::kWhiteTexture;
    Vec2 mainTextureScale{1.0f, 1.0f};
    Vec2 mainTextureOffset{0.0f, 0.0f};
    /// Alpha blended, drawn after opaque surfaces from back to front, casts no shadow.
    bool transparent = false;
    /// Colour (and texture) only: no light, shadow or fog.
    bool unlit = false;
    /// 0 matte to 1 glossy: the size and strength of the light's highlight.
    float smoothness = 0.2f;

    void SetColor(std::string_view property, const Color& c);
    /// The colour property; (0,0,0,0) for a name never set.
    Color GetColor(std::string_view property) const;
    void SetVector(std::string_view property, const Vec4& v) { SetColor(property, v); }
    Vec4 GetVector(std::string_view property) const { return GetColor(property); }
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    void SetTexture(std::string_view property, render::TextureId tex);
    render::TextureId GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    /// A copy sharing nothing (per-object instances).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  private:
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace eng
