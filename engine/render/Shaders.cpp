// The renderer's shaders. Lighting happens in linear space; lit surfaces and the sky encode
// their result for display at the end, the UI and world texts are composited as authored.
#include "render/detail/Shaders.h"

namespace eng::render::detail {

// Holds the GLSL sources for lit meshes, their shadow map, the sky, particles, lines and sprites.
// The strings carry no version line: ShaderHeader supplies it and has to come first in the source,
// with the default precisions that GLSL ES wants for floats and samplers in a fragment shader.
// Each vertex shader's outputs match the inputs of the fragment shader after it by name and type,
// so both must change together. Attribute locations are fixed here, and vertex layouts have to
// follow them. The lit and sky shaders raise linear colour to 1/2.2 at the end, while particles,
// lines and sprites write their colours as they arrive.
const char* ShaderHeader(bool gles) {
    return gles ? "#version 300 es\n"
                  "precision highp float;\n"
                  "precision highp int;\n"
                  "precision highp sampler2D;\n"
                  "precision highp sampler2DShadow;\n"
                : "#version 330 core\n";
}

// Mesh vertex with a per-instance object-to-world matrix and colours. The vertex tint is
// white and black (a constant attribute) on meshes without one.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;        // linear rgb, alpha
layout(location = 8) in vec4 aSurface;      // linear emission, smoothness
layout(location = 9) in vec4 aTint;         // per vertex: linear colour factor
layout(location = 10) in vec4 aTintGlow;    // per vertex: linear emission, smoothness added
uniform mat4 uViewProj;
uniform vec4 uUVTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
flat out vec4 vColor;
flat out vec4 vSurface;
void main() {
    vColor = aColor * aTint;
    vSurface = aSurface + aTintGlow;
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals of a scaled (unskewed) matrix: divide by the squared axis scales.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                   dot(model[2].xyz, model[2].xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
    vWorldPos = world.xyz;
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
flat in vec4 vColor;          // linear rgb, alpha
flat in vec4 vSurface;        // linear emission, smoothness
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj;
uniform vec3 uLightDir;       // towards the light
uniform vec3 uLightColor;     // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec4 uShadow;         // strength, on, texel size in the map, normal offset (world)
uniform vec2 uShadowFade;     // distance where shadows start to fade, and are gone
uniform vec4 uFogColor;       // linear rgb, mode (0 off, 1 linear, 2 exp, 3 exp2)
uniform vec3 uFogParams;      // density, start, end
uniform float uUnlit;
uniform float uReceive;       // this batch receives shadows
layout(location = 0) out vec4 fragColor;

float ShadowFactor(vec3 n, float ndl, float dist) {
    if (uShadow.y < 0.5 || uReceive < 0.5 || dist > uShadowFade.y) return 1.0;
    vec3 p = vWorldPos + n * uShadow.w * (1.5 - ndl);
    vec4 lp = uLightViewProj * vec4(p, 1.0);
    vec3 c = lp.xyz / lp.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(c.xy + vec2(float(x), float(y)) * uShadow.z, c.z));
    lit /= 9.0;
    float fade = smoothstep(uShadowFade.x, uShadowFade.y, dist);
    return mix(1.0, mix(1.0, lit, uShadow.x), 1.0 - fade);
}

void main() {
    vec4 tex = texture(uTexture, vUV);
    vec4 albedo = vColor * vec4(pow(tex.rgb, vec3(2.2)), tex.a);
    vec3 color;
    if (uUnlit > 0.5) {
        color = albedo.rgb + vSurface.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 v = normalize(uCameraPos - vWorldPos);
        float dist = length(uCameraPos - vWorldPos);
        float ndl = max(dot(n, uLightDir), 0.0);
        float shadow = ShadowFactor(n, ndl, dist);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        // Soft wrap of the light around the terminator keeps the dark side from going flat.
        float wrapped = max((dot(n, uLightDir) + 0.25) / 1.25, 0.0);
        float diffuse = mix(wrapped, ndl, 0.6) * shadow;
        vec3 h = normalize(uLightDir + v);
        float gloss = exp2(10.0 * vSurface.w + 1.0);
        float spec = pow(max(dot(n, h), 0.0), gloss) * vSurface.w * 0.5 * shadow * step(0.0, ndl);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0) * 0.15;
        color = albedo.rgb * (ambient + uLightColor * diffuse) + uLightColor * spec +
                ambient * rim + vSurface.rgb;
        float fog = 0.0;
        if (uFogColor.w > 2.5)
            fog = 1.0 - exp(-pow(uFogParams.x * dist, 2.0));
        else if (uFogColor.w > 1.5)
            fog = 1.0 - exp(-uFogParams.x * dist);
        else if (uFogColor.w > 0.5)
            fog = clamp((dist - uFogParams.y) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
        color = mix(color, uFogColor.rgb, fog);
    }
    fragColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), albedo.a);
}
)";

// Reads position and matrix from the same locations as kLitVertex (0 and 3 to 6) and places them
// with the same arithmetic. For shadows to line up, uViewProj must here be the matrix that
// kLitFragment gets as uLightViewProj.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// The colour is a constant, since kLitFragment compares against depth. No texture is read, so a
// surface with transparent texels still casts the shadow of its whole triangles.
const char* const kShadowFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle covering the screen; the sky colour comes from the view direction.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel's point on the far plane and subtracts the camera position to get the view
// direction, whose height picks the blend. Exponents below 1 make the colour leave the horizon
// quickly: at t = 0.25 the sky is already about 47% uTop. Branching on the sign keeps the base of
// pow from going negative. The flat colour returns before the 1/2.2 encoding, so it has to be
// given as it should appear on screen.
const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec4 uFlat;  // rgb, on
layout(location = 0) out vec4 fragColor;
void main() {
    if (uFlat.w > 0.5) {
        fragColor = vec4(uFlat.rgb, 1.0);
        return;
    }
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float t = dir.y;
    vec3 c = t > 0.0 ? mix(uHorizon, uTop, pow(t, 0.55)) : mix(uHorizon, uBottom, pow(-t, 0.35));
    fragColor = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
}
)";

// Offsets the centre along the camera's right and up axes, so the quad faces the view without a
// rotation matrix. With corners at -0.5 and 0.5, vUV runs from 0 to 1 and aPositionSize.w is the
// full edge length. Location 4 is a colour here, not a matrix column as in the mesh shaders.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aPositionSize;
layout(location = 4) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec3 world = aPositionSize.xyz +
                 (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
    vUV = aCorner + 0.5;
    vColor = aColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Draws a soft disc without a texture: r is 0 at the centre, 1 at the middle of an edge and about
// 1.41 in a corner. Alpha is full up to 0.55, half at 0.775 and gone at 1, and nearly invisible
// pixels are discarded so that they write neither colour nor depth.
const char* const kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vUV * 2.0 - 1.0);
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Positions must already be in world space, as there is no object matrix.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The colour is written without encoding, so it is a display value, not a linear one.
const char* const kLineFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Screen-space (pixels) or world-space textured triangles; uScreen.z selects the space.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    if (uScreen.z > 0.5)
        gl_Position = vec4(aPosition.xy / uScreen.xy * 2.0 - 1.0, 0.0, 1.0);
    else
        gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Texture and vertex colour are multiplied as stored, without the 2.2 conversion of kLitFragment.
// A white texel therefore shows the plain vertex colour, and a white vertex the plain texture.
const char* const kSpriteFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUV); }
)";

}  // namespace eng::render::detail
