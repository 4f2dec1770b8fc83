// Material properties by name.
#include "render/Material.h"

namespace eng {

// Maps property names onto a material's fields, with aliases such as _BaseColor and _Color sharing
// one field. Other colour and float names go to two separate maps, so a vector and a float may
// share a name. Setters search by string_view first and build a std::string only for a new key.
void Material::SetColor(std::string_view p, const Color& c) {
    if (p == "_Color" || p == "_BaseColor")
        color = c;
    else if (p == "_EmissionColor")
        emissionColor = c;
    else if (auto it = vectors_.find(p); it != vectors_.end())
        it->second = c;
    else
        vectors_.emplace(std::string(p), c);
}

Color Material::GetColor(std::string_view p) const {
    if (p == "_Color" || p == "_BaseColor") return color;
    if (p == "_EmissionColor") return emissionColor;
    auto it = vectors_.find(p);
    return it == vectors_.end() ? Color(0.0f) : it->second;
}

void Material::SetFloat(std::string_view p, float v) {
    if (p == "_Smoothness" || p == "_Glossiness") {
        smoothness = v;
        return;
    }
    if (auto it = floats_.find(p); it != floats_.end())
        it->second = v;
    else
        floats_.emplace(std::string(p), v);
}

float Material::GetFloat(std::string_view p) const {
    if (p == "_Smoothness" || p == "_Glossiness") return smoothness;
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.0f : it->second;
}

// Names other than the two aliases are ignored: there is no map for free textures.
void Material::SetTexture(std::string_view p, render::TextureId tex) {
    if (p == "_MainTex" || p == "_BaseMap") mainTexture = tex;
}

render::TextureId Material::GetTexture(std::string_view p) const {
    return (p == "_MainTex" || p == "_BaseMap") ? mainTexture : render::kWhiteTexture;
}

// The built-in names count even when never set, free names only once stored.
bool Material::HasProperty(std::string_view p) const {
    return p == "_Color" || p == "_BaseColor" || p == "_EmissionColor" || p == "_MainTex" ||
           p == "_BaseMap" || p == "_Smoothness" || p == "_Glossiness" || vectors_.count(p) ||
           floats_.count(p);
}

}  // namespace eng
