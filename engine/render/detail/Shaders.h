// GLSL sources of the renderer. Each is written once in the common subset of GLSL 3.30 core and
// GLSL ES 3.00; ShaderHeader() supplies the version line and precisions.
#pragma once

namespace eng::render::detail {

const char* ShaderHeader(bool gles);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace eng::render::detail
