// The GL device: shadow map, lit scene with sky, transparent surfaces, particles, world texts,
// the debug overlay and the 2D pass, drawn into a multisampled framebuffer and resolved.
#include "render/detail/GlDevice.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/ImageDecode.h"
#include "render/detail/Gl.h"
#include "render/detail/ProgramCache.h"
#include "render/detail/Shaders.h"
#include "render/detail/ShadowBox.h"

namespace eng::render::detail {
namespace {

Vec3 Linear(const Color& c) {
    return glm::pow(glm::max(Vec3(c), Vec3(0.0f)), Vec3(2.2f));
}

// GL takes a byte offset into the bound buffer through a pointer parameter, so the number is only
// dressed as a pointer here and must not be dereferenced.
const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Returns the shader object, which the caller must delete, or 0 with the driver's log in error.
// The failed shader is deleted here, so a 0 result leaves nothing to clean up.
uint32_t Compile(GLenum type, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        error = fmt::format("{} shader: {}", type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Looks a uniform up once and remembers the location, including -1 for a name the linked program
// lacks, so repeated frames do not query the driver. The locations belong to the current id:
// linking a different program into this object would need the map emptied.
int GlDevice::Program::U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

// Fills p.id either from the program cache or by compiling and linking, then binds the texture
// units. The key is made from the complete sources, header included, so a change in either the
// shader text or the GLES header gives a different key. On failure p.id may still name a program
// object, which the destructor deletes.
bool GlDevice::Build(Program& p, const char* vs, const char* fs, std::string& error) {
    const std::string header = ShaderHeader(gles_);
    const std::string vertex = header + vs, fragment = header + fs;
    const uint64_t key = programs_->Key(vertex, fragment);
    p.id = glCreateProgram();
    if (!programs_->Load(key, p.id)) {
        GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
        if (!v) return false;
        GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
        if (!f) {
            glDeleteShader(v);
            return false;
        }
        // A program that failed to load from the cache may be half made: start afresh.
        glDeleteProgram(p.id);
        p.id = glCreateProgram();
        glAttachShader(p.id, v);
        glAttachShader(p.id, f);
#ifndef __EMSCRIPTEN__
        // The retrievable hint takes effect at link time, so it has to come before glLinkProgram
        // for Store to be able to fetch the binary afterwards.
        if (programs_->enabled())
            glProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
        glLinkProgram(p.id);
        // Shaders attached to a program are only marked for deletion and go away together with it,
        // so both can be given up here whether or not the link worked.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {0};
            glGetProgramInfoLog(p.id, sizeof(log), nullptr, log);
            error = fmt::format("link: {}", log);
            return false;
        }
        programs_->Store(key, p.id);
    }
    // glUniform1i writes to the program in use, hence the glUseProgram. Sampler units are program
    // state and last from here on: colour textures are read from unit 0 and the shadow map from
    // unit 1, which is where the passes bind them. This runs after a cache load too, since loading
    // a binary resets uniforms to their defaults.
    glUseProgram(p.id);
    if (int t = p.U("uTexture"); t >= 0) glUniform1i(t, 0);
    if (int t = p.U("uShadowMap"); t >= 0) glUniform1i(t, 1);
    return true;
}

// Creates the GL objects whose number does not depend on the screen or the scene; the frame
// targets, mesh buffers and textures are made later, from Draw. It needs a current GL context. On
// false, error says why and the device must not be used for drawing, though it can still be
// destroyed.
bool GlDevice::Init(bool gles, int samples, const std::string& programCache, std::string& error) {
    gles_ = gles;
    if (GlVersion() < 30) {
        error = fmt::format("GL version {} is too old", GlVersion());
        return false;
    }
    programs_ = std::make_unique<ProgramCache>(programCache);
    description_ = fmt::format("{} / {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The request is limited to what the driver offers and is at least 1: asking for 8 where the
    // driver allows 4 gives 4, and asking for 0 gives 1. Draw uses the result as the ceiling for
    // the per-frame sample count.
    maxSamples_ = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));

    // The lit program is built first, and the destructor relies on that: a zero lit_.id tells it
    // that no GL object was made.
    if (!Build(lit_, kLitVertex, kLitFragment, error) ||
        !Build(shadow_, kShadowVertex, kShadowFragment, error) ||
        !Build(sky_, kSkyVertex, kSkyFragment, error) ||
        !Build(particle_, kParticleVertex, kParticleFragment, error) ||
        !Build(line_, kLineVertex, kLineFragment, error) ||
        !Build(sprite_, kSpriteVertex, kSpriteFragment, error)) {
        error = "shader build failed: " + error;
        return false;
    }

    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &styleBuffer_);
    // Core GL refuses to draw without a vertex array bound, even when the shader reads no
    // attributes, as with the sky triangle.
    glGenVertexArrays(1, &emptyVao_);
    // Meshes without a tint of their own read these constants (white, no emission).
    glVertexAttrib4f(9, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(10, 0.0f, 0.0f, 0.0f, 0.0f);

    // Particles: one unit quad, instanced.
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                          -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, Offset(0));
    glGenBuffers(1, &particleBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    // Attributes 3 and 4 are the two four-float halves of a ParticleInstance, at bytes 0 and 16. A
    // divisor of 1 moves them on once per particle, while the six quad corners in attribute 0 are
    // run through again for each one.
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(0));
    glVertexAttribDivisor(3, 1);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(16));
    glVertexAttribDivisor(4, 1);

    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(12));

    glGenVertexArrays(1, &vao2D_);
    glBindVertexArray(vao2D_);
    glGenBuffers(1, &vbo2D_);
    glGenBuffers(1, &ebo2D_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo2D_);
    // The element buffer binding is recorded in the bound vertex array, while the GL_ARRAY_BUFFER
    // binding is not. This is why the passes later bind the vertex array and vbo2D_ but upload
    // indices without naming ebo2D_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo2D_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(8));
    glEnableVertexAttribArray(2);
    // The byte offsets follow the layout of Vertex2D: two floats of position, two of uv, so the
    // colour starts at 16. In Vertex3D the position has three floats, which puts uv at 12 and
    // colour at 20. Changing either struct means changing these numbers.
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(16));

    glGenVertexArrays(1, &vao3D_);
    glBindVertexArray(vao3D_);
    glGenBuffers(1, &vbo3D_);
    glGenBuffers(1, &ebo3D_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo3D_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo3D_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), Offset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), Offset(20));
    glBindVertexArray(0);

    // Index 0 holds the nearest samplers and index 1 the linear ones, matching the "Filtered(...)
    // ? 1 : 0" in the passes. A bound sampler object overrides the filter and wrap settings stored
    // in the texture, so one texture can be drawn clamped by a text and repeated by a material.
    for (int linear = 0; linear < 2; ++linear) {
        glGenSamplers(1, &samplerClamp_[linear]);
        GLint f = linear ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(samplerClamp_[linear], GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(samplerClamp_[linear], GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(samplerClamp_[linear], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplerClamp_[linear], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenSamplers(1, &samplerRepeat_[linear]);
        // Unlike the clamp sampler, the linear repeat sampler reads mip levels. A texture with an
        // incomplete chain would sample as black through it, so DrawBatches takes its textures
        // from MipmappedTexture.
        glSamplerParameteri(samplerRepeat_[linear], GL_TEXTURE_MIN_FILTER,
                            linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glSamplerParameteri(samplerRepeat_[linear], GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(samplerRepeat_[linear], GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(samplerRepeat_[linear], GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glGenSamplers(1, &samplerShadow_);
    glSamplerParameteri(samplerShadow_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(samplerShadow_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(samplerShadow_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(samplerShadow_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of testing the shader's reference depth
    // against the stored one instead of the depth itself: lit when the reference is less than or
    // equal to the stored value.
    glSamplerParameteri(samplerShadow_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(samplerShadow_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &shadowMap_);
    sphere_ = Mesh::Sphere(24, 12);
    // GL keeps an error flag until it is read, so this one check covers the setup calls above
    // without testing them one by one.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = fmt::format("GL error 0x{:x} while setting up", e);
        return false;
    }
    return true;
}

GlDevice::GlDevice() = default;

GlDevice::~GlDevice() {
    // Without a lit program Init stopped before creating GL objects, possibly with no usable
    // context, so no GL call is made. Otherwise the context must still be current here.
    if (!lit_.id) return;
    for (Program* p : {&lit_, &shadow_, &sky_, &particle_, &line_, &sprite_})
        if (p->id) glDeleteProgram(p->id);
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        if (m.tints) glDeleteBuffers(1, &m.tints);
    }
    // Goes through the users map and not textures_, because several texture slots can hold the
    // same GL name; the map has it once, so it is deleted once.
    for (auto& [id, users] : textureUsers_) glDeleteTextures(1, &id);
    uint32_t buffers[] = {instanceBuffer_, styleBuffer_, particleQuad_,
                          particleBuffer_, lineBuffer_,  vbo2D_,
                          ebo2D_,          vbo3D_,       ebo3D_};
    glDeleteBuffers(9, buffers);
    uint32_t vaos[] = {emptyVao_, particleVao_, lineVao_, vao2D_, vao3D_};
    glDeleteVertexArrays(5, vaos);
    glDeleteSamplers(2, samplerClamp_);
    glDeleteSamplers(2, samplerRepeat_);
    glDeleteSamplers(1, &samplerShadow_);
    DestroyTargets();
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowMap_);
}

// Deletes the scene targets and the full-size output together and zeroes the names, so it can be
// called when some or none of them exist. As the output goes too, Draw has to call EnsureTargets
// before EnsureOutput.
void GlDevice::DestroyTargets() {
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    if (resolveColor_) glDeleteTextures(1, &resolveColor_);
    if (resolveDepth_) glDeleteTextures(1, &resolveDepth_);
    msFbo_ = resolveFbo_ = msColor_ = msDepth_ = resolveColor_ = resolveDepth_ = 0;
    if (outFbo_) glDeleteFramebuffers(1, &outFbo_);
    if (outColor_) glDeleteTextures(1, &outColor_);
    outFbo_ = outColor_ = 0;
    outWidth_ = outHeight_ = 0;
}

// Keeps a full-size colour target for frames whose scene is drawn at a reduced size. It is remade
// only when the size differs. It has no depth attachment, which suits its use: it receives the
// stretched scene and then OverlayPasses, which runs with depth testing off.
void GlDevice::EnsureOutput(int w, int h) {
    if (outFbo_ && w == outWidth_ && h == outHeight_) return;
    if (outFbo_) glDeleteFramebuffers(1, &outFbo_);
    if (outColor_) glDeleteTextures(1, &outColor_);
    outWidth_ = w;
    outHeight_ = h;
    glGenFramebuffers(1, &outFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
    glGenTextures(1, &outColor_);
    glBindTexture(GL_TEXTURE_2D, outColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outColor_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Rebuilds the multisampled target and the single-sample one it resolves into whenever the size,
// the sample count or the wish for a depth texture changes; otherwise it returns at once and the
// old targets are reused.
void GlDevice::EnsureTargets(int w, int h, bool depthTexture, int samples) {
    if (w == width_ && h == height_ && msFbo_ && depthTexture == targetsHaveDepthTexture_ &&
        samples == samples_)
        return;
    DestroyTargets();
    width_ = w;
    height_ = h;
    samples_ = samples;
    targetsHaveDepthTexture_ = depthTexture;
    // The new textures hold no picture yet, so Present and Read refuse until Draw has finished a
    // frame.
    hasFrame_ = false;

    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    // A count of 0 asks GL for ordinary single-sample storage, which lets the same drawing and
    // resolving path serve both cases.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_ > 1 ? samples_ : 0, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    // Scene depth and resolveDepth_ both use the 24-bit format because a depth blit requires equal
    // formats on both sides; changing one means changing the other.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_ > 1 ? samples_ : 0,
                                     GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);

    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenTextures(1, &resolveColor_);
    glBindTexture(GL_TEXTURE_2D, resolveColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
    if (depthTexture) {
        glGenTextures(1, &resolveDepth_);
        glBindTexture(GL_TEXTURE_2D, resolveDepth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, resolveDepth_,
                               0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the GPU copy of a mesh, uploading it on first use and again when its version has moved
// on. Buffer names are kept across uploads, so the vertex array stays valid. Code that edits a
// mesh has to change its version, or the old geometry goes on being drawn. Callers bind the
// returned vao themselves, since the early return binds nothing.
GlDevice::GpuMesh& GlDevice::MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.id()];
    if (g.vao && g.version == mesh.version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(MeshVertex), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint32_t),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(24));
    // Only the enabling and the divisors are set here. The pointers for attributes 3 to 8 depend
    // on where a batch starts in the shared instance buffers, so BindInstances must run before
    // each draw of this mesh.
    for (int i = 0; i < 6; ++i) {  // matrix columns, colour, surface
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
    }
    // Tints count only when there is exactly one per vertex; a shorter list would make the GPU
    // read past the buffer. With any other count the attributes are turned off, which also handles
    // a mesh that had tints in an earlier version.
    if (mesh.tints.size() == mesh.vertices.size() && !mesh.tints.empty()) {
        if (!g.tints) glGenBuffers(1, &g.tints);
        glBindBuffer(GL_ARRAY_BUFFER, g.tints);
        glBufferData(GL_ARRAY_BUFFER, mesh.tints.size() * sizeof(VertexTint), mesh.tints.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(VertexTint), Offset(0));
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(VertexTint), Offset(16));
    } else {
        glDisableVertexAttribArray(9);
        glDisableVertexAttribArray(10);
    }
    g.version = mesh.version();
    return g;
}

// Points the bound vertex array at a batch's slice of the instance buffers; the mesh's vao must
// already be bound. The start is given as a byte offset, so no base-instance draw call is needed.
// With firstMatrix 10 and 64-byte matrices, column 2 is read from byte 10 * 64 + 2 * 16 = 672.
void GlDevice::BindInstances(uint32_t firstMatrix, uint32_t style) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              Offset(firstMatrix * sizeof(Mat4) + i * sizeof(Vec4)));
    // One style for every instance: read by all of them (a divisor no instance count reaches).
    const bool shared = style != kStylePerInstance;
    // With kStylePerInstance the styles run parallel to the matrices, so instance 5 of a batch
    // starting at 10 uses matrix 15 and style 15. Otherwise style is the index of the single entry
    // used by the whole batch.
    const uint32_t at = shared ? style : firstMatrix;
    glBindBuffer(GL_ARRAY_BUFFER, styleBuffer_);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceStyle),
                          Offset(at * sizeof(InstanceStyle)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceStyle),
                          Offset(at * sizeof(InstanceStyle) + sizeof(Vec4)));
    // GL advances an attribute once per divisor instances. With this huge divisor the index stays
    // at 0 for the whole draw, so each instance reads the entry at the offset.
    const GLuint divisor = shared ? 0x7fffffffu : 1u;
    glVertexAttribDivisor(7, divisor);
    glVertexAttribDivisor(8, divisor);
}

// Gives up one slot's share of a GL texture and deletes it when the count reaches 0. The slot's id
// is cleared in either case, so a second call on the same slot does nothing.
void GlDevice::ReleaseTexture(GpuTexture& g) {
    if (g.id && --textureUsers_[g.id] == 0) {
        textureUsers_.erase(g.id);
        glDeleteTextures(1, &g.id);
    }
    g.id = 0;
}

// Brings the GL textures into line with the store by comparing versions slot by slot, so unchanged
// textures cost one comparison. Slots keep the store's indices, which is what lets TextureFor and
// MipmappedTexture index textures_ with a resolved id.
void GlDevice::SyncTextures(const TextureStore& store) {
    if (textures_.size() < store.size()) textures_.resize(store.size());
    for (size_t i = 0; i < store.size(); ++i) {
        const TextureData& t = store.at(i);
        GpuTexture& g = textures_[i];
        if (g.version == t.version) continue;
        // The old upload is released before the alive test, so a destroyed texture loses its GL
        // name as well. Its version is recorded too, and the slot is then passed over until it
        // changes again.
        ReleaseTexture(g);
        g.version = t.version;
        if (!t.alive) continue;
        g.mipmapped = false;
        // Textures of one image file (materials and the HUD naming the same picture) share one
        // upload, for as long as neither is changed.
        if (!t.encoded.empty()) {
            for (size_t j = 0; j < textures_.size() && !g.id; ++j) {
                const TextureData& o = store.at(j);
                const GpuTexture& og = textures_[j];
                // The version test rules out a slot that has changed in the store but has not been
                // reached by this loop: its GL texture still shows the previous picture. The
                // filter setting must match as well, because it decides whether mip levels were
                // made.
                if (j != i && og.id && og.version == o.version && o.alive &&
                    o.linearFilter == t.linearFilter && o.encoded == t.encoded) {
                    g.id = og.id;
                    g.mipmapped = og.mipmapped;
                }
            }
            if (g.id) {
                ++textureUsers_[g.id];
                continue;
            }
        }
        glGenTextures(1, &g.id);
        textureUsers_[g.id] = 1;
        glBindTexture(GL_TEXTURE_2D, g.id);
        // Rows are tightly packed. The setting is context state and also covers the uploads made
        // later by MakeMips.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (i == kWhiteTexture) {
            // Two levels, as the textures sampled with mipmaps have (see Filtered).
            const uint8_t white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                              255, 255, 255, 255, 255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            g.mipmapped = true;
            continue;
        }
        // Decoded supplies the pixels for the upload and ReleasePixels below gives them up again,
        // so pixels must not be used after that call.
        const TextureData& pixels = store.Decoded(i);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.rgba.data());
        // An image file lets its pixels go once uploaded: its mip levels are made now. A
        // texture made in code (the font atlas, redrawn as glyphs come) gets them only if a
        // material ever draws with it; until then a second level, never sampled (the HUD's
        // sampler reads the first alone), gives it the shape of the mipmapped textures, so the
        // HUD's shader is compiled once for both kinds, not twice.
        if (t.linearFilter && !t.encoded.empty()) {
            MakeMips(g, pixels);
        } else if (t.linearFilter) {
            glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, std::max(1, t.width / 2),
                         std::max(1, t.height / 2), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        store.ReleasePixels(i);
    }
}

// Uploads the levels below level 0, down to 1x1, each reduced from the one before. HalveImage has
// to shrink a side that is still above 1, since the loop ends only when both are 1: a 4x1 image
// gets a 2x1 level and a 1x1 level. The texture stays bound to the active unit.
void GlDevice::MakeMips(GpuTexture& g, const TextureData& pixels) {
    // Made here rather than by glGenerateMipmap, whose first call costs a software driver tens
    // of milliseconds of shader compiling in the first frame.
    glBindTexture(GL_TEXTURE_2D, g.id);
    const uint8_t* level = pixels.rgba.data();
    int w = pixels.width, h = pixels.height;
    for (int l = 1; w > 1 || h > 1; ++l) {
        // The two scratch buffers take turns: level 1 is written to buffer 1 from the original
        // pixels, level 2 to buffer 0 from buffer 1, and so on. A single buffer would be
        // overwritten while it was still being read.
        std::vector<uint8_t>& to = mipScratch_[l & 1];
        int nw = 0, nh = 0;
        HalveImage(level, w, h, to, nw, nh);
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, to.data());
        level = to.data();
        w = nw;
        h = nh;
    }
    g.mipmapped = true;
}

// Gives a material its texture, first adding the mip chain if a filtered texture still lacks one.
// That can bind and upload on the active texture unit, so the caller selects unit 0 beforehand.
// Returns 0 for an id that has no slot yet.
uint32_t GlDevice::MipmappedTexture(TextureId id, const TextureStore& store) {
    const TextureId r = store.ResolveId(id);
    if (r >= textures_.size()) return 0;
    GpuTexture& g = textures_[r];
    if (g.id && !g.mipmapped && Filtered(r, store)) {
        MakeMips(g, store.Decoded(r));
        store.ReleasePixels(r);
    }
    return g.id;
}

bool GlDevice::Filtered(TextureId id, const TextureStore& store) {
    // Plain white looks the same filtered or not; filtered like the textures that are, it
    // shares their shader variants (a software driver compiles one per sampler state).
    const TextureId r = store.ResolveId(id);
    return r == kWhiteTexture || store.at(r).linearFilter;
}

// The plain lookup for the texts, the 2D batches and the spheres. It makes no mip levels, which
// the clamp samplers do not read. An id beyond the synced slots gives 0, GL's name for no texture.
uint32_t GlDevice::TextureFor(TextureId id, const TextureStore& store) const {
    TextureId r = store.ResolveId(id);
    return r < textures_.size() ? textures_[r].id : 0;
}

// Draws the scene's depth as seen from the light into shadowMap_ and hands back the matrix and the
// world size of a map texel, both of which ScenePass needs to look the shadows up. It leaves its
// own framebuffer and viewport set; ScenePass replaces them.
void GlDevice::ShadowPass(const FrameData& frame, FrameStats& stats, Mat4& lightViewProj,
                          float& texelWorld) {
    const CameraView& cam = frame.camera;
    // The smaller of the scene's and the quality level's resolution wins, within 256 to 8192:
    // settings of 4096 under a quality limit of 2048 give 2048. The texture is reallocated only
    // when this result changes.
    const int size = std::clamp(
        std::min(frame.settings.shadowResolution, frame.quality.maxShadowResolution), 256, 8192);
    if (size != shadowSize_) {
        shadowSize_ = size;
        glBindTexture(GL_TEXTURE_2D, shadowMap_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
#ifndef __EMSCRIPTEN__  // WebGL 2 has only the GLES form below
        // The framebuffer has depth and no colour attachment, so colour output is switched off
        // explicitly; some drivers would otherwise report it as incomplete.
        if (!gles_) {
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        } else
#endif
        {
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
        }
    }
    // Snapping the map to texels keeps shadow edges still as the camera moves.
    const ShadowBox box = FitShadowBox(cam, frame.light.direction, frame.settings.shadowDistance);
    const float radius = box.radius;
    const float backMargin = box.backMargin;
    const Vec3 centre = box.centre;
    const Vec3 dir = box.direction;
    // lookAt needs an up vector that is not parallel to the view direction. For a light shining
    // almost straight down or up, such as (0, -1, 0), world up would give a zero cross product and
    // a broken matrix, so z takes its place.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The eye sits radius + backMargin before the centre, and the far plane lies 2 * radius +
    // backMargin from it. The box therefore reaches radius beyond the centre, and backMargin extra
    // on the light's side catches casters outside the fitted area.
    const Mat4 view = glm::lookAt(centre - dir * (radius + backMargin), centre, up);
    Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + backMargin);
    Vec4 origin = proj * view * Vec4(0, 0, 0, 1);
    // The world origin is followed into the map and moved to the nearest whole texel. With size
    // 2048, an origin at x 0.1 is texel 102.4; rounding to 102 gives a shift of -0.4 * 2 / 2048,
    // about -0.00039. An orthographic w is 1, so adding the shift to the translation column moves
    // everything by that amount.
    Vec2 texel = Vec2(origin) * (size * 0.5f);
    Vec2 snap = (glm::round(texel) - texel) * (2.0f / size);
    proj[3][0] += snap.x;
    proj[3][1] += snap.y;
    lightViewProj = proj * view;
    // The map spans 2 * radius of world across size texels: a radius of 51.2 at 2048 makes a texel
    // 0.05 units wide. ScenePass scales the shadow bias by this.
    texelWorld = 2.0f * radius / size;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    // Depth clears obey the depth mask, so writing has to be enabled before the glClear below.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the light, more on slanted faces, so that a surface
    // does not shadow itself through rounding. It is disabled after the loop, as it would
    // otherwise shift the scene's depths too.
    glPolygonOffset(1.5f, 2.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(shadow_.id);
    glUniformMatrix4fv(shadow_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (const ShadowBatch& b : frame.shadow) {
        if (b.indexCount == 0 || b.count == 0) continue;
        GpuMesh& g = MeshFor(*b.mesh);
        glBindVertexArray(g.vao);
        BindInstances(b.firstMatrix, 0);  // the depth shader reads no style
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                                Offset(b.indexStart * sizeof(uint32_t)), b.count);
        ++stats.shadowDrawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws batches in the order given, which the transparent list depends on for blending. The lit
// program must be in use with its frame-wide uniforms set. Material uniforms and the texture are
// sent only when the material pointer differs from the previous batch's; starting from null makes
// the first drawn batch send them.
void GlDevice::DrawBatches(const std::vector<DrawBatch>& batches, const FrameData& frame,
                           const TextureStore& store, FrameStats& stats) {
    (void)frame;
    const Material* current = nullptr;
    for (const DrawBatch& b : batches) {
        SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
        if (sm.indexCount == 0 || b.count == 0) continue;
        const Material& m = *b.material;
        if (&m != current) {
            current = &m;
            glUniform4f(lit_.U("uUVTransform"), m.mainTextureScale.x, m.mainTextureScale.y,
                        m.mainTextureOffset.x, m.mainTextureOffset.y);
            glUniform1f(lit_.U("uUnlit"), m.unlit ? 1.0f : 0.0f);
            // ScenePass leaves unit 1 active with the shadow map on it. Selecting unit 0 must come
            // before MipmappedTexture, whose uploads bind to the active unit and would displace
            // the shadow map.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, MipmappedTexture(m.mainTexture, store));
            glBindSampler(0, samplerRepeat_[Filtered(m.mainTexture, store) ? 1 : 0]);
        }
        glUniform1f(lit_.U("uReceive"), b.receiveShadows ? 1.0f : 0.0f);
        GpuMesh& g = MeshFor(*b.mesh);
        glBindVertexArray(g.vao);
        BindInstances(b.firstMatrix, b.style);
        glDrawElementsInstanced(GL_TRIANGLES, sm.indexCount, GL_UNSIGNED_INT,
                                Offset(sm.indexStart * sizeof(uint32_t)), b.count);
        ++stats.drawCalls;
        stats.instances += b.count;
    }
}

// Draws the 3D part of the frame into the multisampled target: sky, opaque, transparent,
// particles, then world-space batches. The order matters: opaque surfaces fill the depth buffer,
// and what follows tests against it without writing. Without a valid camera the target is just
// cleared to black, and the 2D batches can still be drawn over it.
void GlDevice::ScenePass(const FrameData& frame, const TextureStore& store,
                         const Mat4& lightViewProj, float texelWorld, FrameStats& stats) {
    const CameraView& cam = frame.camera;
    const Mat4 viewProj = cam.projection * cam.view;
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam.valid) return;

    // Sky.
    glDisable(GL_DEPTH_TEST);
    // The sky covers the screen without touching depth, so whatever is drawn next passes the depth
    // test wherever nothing nearer has been drawn.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.U("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    glUniform3fv(sky_.U("uCameraPos"), 1, glm::value_ptr(cam.position));
    Vec3 top = Linear(cam.skyTop), hor = Linear(cam.skyHorizon), bot = Linear(cam.skyBottom);
    glUniform3fv(sky_.U("uTop"), 1, glm::value_ptr(top));
    glUniform3fv(sky_.U("uHorizon"), 1, glm::value_ptr(hor));
    glUniform3fv(sky_.U("uBottom"), 1, glm::value_ptr(bot));
    // The fourth component carries the solid-colour choice to the shader as 1 or 0. The background
    // colour is passed as it is, whereas the three sky colours go through Linear.
    const bool flat = cam.clearFlags == CameraClearFlags::SolidColor;
    glUniform4f(sky_.U("uFlat"), cam.backgroundColor.r, cam.backgroundColor.g,
                cam.backgroundColor.b, flat ? 1.0f : 0.0f);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;

    // Lit surfaces.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our meshes wind with the face normal in a left-handed frame
    glUseProgram(lit_.id);
    glUniformMatrix4fv(lit_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(lit_.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    glUniform3fv(lit_.U("uCameraPos"), 1, glm::value_ptr(cam.position));
    const RenderSettings& s = frame.settings;
    const LightView& light = frame.light;
    // Without a light the colour is black, and a fixed upward direction stands in, so an unset
    // direction is not normalised, which could yield NaN.
    Vec3 lightColor = light.valid ? Linear(light.color) * light.intensity : Vec3(0.0f);
    Vec3 toLight = light.valid ? -glm::normalize(light.direction) : Vec3(0, 1, 0);
    glUniform3fv(lit_.U("uLightDir"), 1, glm::value_ptr(toLight));
    glUniform3fv(lit_.U("uLightColor"), 1, glm::value_ptr(lightColor));
    Vec3 skyAmb = Linear(s.ambientSkyColor) * s.ambientIntensity;
    Vec3 groundAmb = Linear(s.ambientGroundColor) * s.ambientIntensity;
    glUniform3fv(lit_.U("uAmbientSky"), 1, glm::value_ptr(skyAmb));
    glUniform3fv(lit_.U("uAmbientGround"), 1, glm::value_ptr(groundAmb));
    // This flag has to be 0 whenever Draw skips ShadowPass, because lightViewProj is then the
    // identity and the map is left over from an earlier frame or empty. It must be kept in step
    // with FrameData::DrawsShadows.
    const bool shadows = light.valid && light.shadows && s.shadowDistance > cam.nearClip &&
                         frame.quality.maxShadowResolution > 0;
    // Shadows fade over the last fifth of their range, and the range ends at the far plane if that
    // is nearer: a shadow distance of 100 with a far clip of 50 gives a fade from 40 to 50.
    const float dist = std::min(s.shadowDistance, cam.farClip);
    // The third value is one texel in texture coordinates, with max keeping the division defined
    // before a map exists. The fourth turns the bias from texels into world units: 0.05 units per
    // texel and a bias of 2 give 0.1.
    glUniform4f(lit_.U("uShadow"), light.shadowStrength, shadows ? 1.0f : 0.0f,
                1.0f / std::max(shadowSize_, 1), texelWorld * light.shadowBias);
    glUniform2f(lit_.U("uShadowFade"), dist * 0.8f, dist);
    Vec3 fog = Linear(s.fogColor);
    // The mode goes to the shader as a number: 0 for no fog, 1 linear, 2 exponential, 3 for the
    // remaining mode.
    float fogMode = !s.fog                              ? 0.0f
                    : s.fogMode == FogMode::Linear      ? 1.0f
                    : s.fogMode == FogMode::Exponential ? 2.0f
                                                        : 3.0f;
    glUniform4f(lit_.U("uFogColor"), fog.r, fog.g, fog.b, fogMode);
    glUniform3f(lit_.U("uFogParams"), s.fogDensity, s.fogStartDistance, s.fogEndDistance);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glBindSampler(1, samplerShadow_);
    DrawBatches(frame.opaque, frame, store, stats);

    // Transparent surfaces, back to front.
    glEnable(GL_BLEND);
    // Colour is mixed by straight alpha, while the alpha channel adds up coverage: a source alpha
    // of 0.5 over the cleared 1 gives 0.5 + 1 * 0.5 = 1, so the target stays opaque. Using the
    // colour factors for alpha would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth testing stays on, so opaque geometry still hides these surfaces, but they do not write
    // depth and cannot cut out one another or the particles.
    glDepthMask(GL_FALSE);
    DrawBatches(frame.transparent, frame, store, stats);

    // Particles: camera-facing quads.
    if (!frame.particles.empty()) {
        glDisable(GL_CULL_FACE);
        glUseProgram(particle_.id);
        glUniformMatrix4fv(particle_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        // The first two columns of the inverse view matrix are the camera's right and up axes in
        // world space, which turn the quads towards the camera. Normalising removes any scale, so
        // particle sizes are unaffected by it.
        const Mat4 invView = glm::inverse(cam.view);
        Vec3 right = glm::normalize(Vec3(invView[0])), upv = glm::normalize(Vec3(invView[1]));
        glUniform3fv(particle_.U("uCameraRight"), 1, glm::value_ptr(right));
        glUniform3fv(particle_.U("uCameraUp"), 1, glm::value_ptr(upv));
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
        glBufferData(GL_ARRAY_BUFFER, frame.particles.size() * sizeof(ParticleInstance),
                     frame.particles.data(), GL_STREAM_DRAW);
        // The systems lie back to front in the buffer: one call draws them all in that order.
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(0));
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(16));
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(frame.particles.size()));
        ++stats.drawCalls;
    }

    // World-space texts and sprites.
    if (!frame.batches3D.empty()) {
        glDisable(GL_CULL_FACE);
        glUseProgram(sprite_.id);
        glUniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        // The sprite program serves both world and screen batches; the third component is 0 here
        // and 1 in OverlayPasses to tell them apart.
        glUniform3f(sprite_.U("uScreen"), static_cast<float>(width_), static_cast<float>(height_),
                    0.0f);
        glBindVertexArray(vao3D_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo3D_);
        glBufferData(GL_ARRAY_BUFFER, frame.verts3D.size() * sizeof(Vertex3D), frame.verts3D.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, frame.indices3D.size() * sizeof(uint32_t),
                     frame.indices3D.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const Batch2D& b : frame.batches3D) {
            // The test is set for each batch because batches of both kinds can be mixed in one
            // list; sorting them by it would change the blending order. The last state is left
            // behind, and OverlayPasses sets its own.
            if (b.depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture, store));
            glBindSampler(0, samplerClamp_[Filtered(b.texture, store) ? 1 : 0]);
            glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                           Offset(b.firstIndex * sizeof(uint32_t)));
            ++stats.drawCalls;
        }
    }
}

// Draws the debug spheres and lines, then the 2D batches, into whichever framebuffer Draw has
// bound: the multisampled scene target or the stretched output. It sets its depth, cull and blend
// state itself because it cannot count on what the scene left. The debug shapes need a valid
// camera; the 2D batches do not.
void GlDevice::OverlayPasses(const FrameData& frame, const TextureStore& store, ScreenSize screen,
                             FrameStats& stats) {
    const CameraView& cam = frame.camera;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (cam.valid && (!frame.lines.empty() || !frame.spheres.empty())) {
        const Mat4 viewProj = cam.projection * cam.view;
        if (!frame.spheres.empty()) {
            // Solid spheres: unlit colours through the lit program, in one instanced call.
            std::vector<Mat4> m;
            std::vector<InstanceStyle> styles;
            // The scale is twice the radius, which takes sphere_ to be one unit across: a radius
            // of 0.5 leaves it at its own size.
            for (const SolidSphere& s : frame.spheres) {
                m.push_back(
                    glm::scale(glm::translate(Mat4(1.0f), s.center), Vec3(2.0f * s.radius)));
                styles.push_back({Vec4(Linear(s.color), s.color.a), Vec4(0.0f)});
            }
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            // This replaces the frame's matrices and styles, which is possible because the scene
            // batches that read them have already been issued. Anything drawn with BindInstances
            // after this point would read sphere data; the next Draw uploads afresh.
            glBufferData(GL_ARRAY_BUFFER, m.size() * sizeof(Mat4), m.data(), GL_STREAM_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, styleBuffer_);
            glBufferData(GL_ARRAY_BUFFER, styles.size() * sizeof(InstanceStyle), styles.data(),
                         GL_STREAM_DRAW);
            glUseProgram(lit_.id);
            glUniformMatrix4fv(lit_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform1f(lit_.U("uUnlit"), 1.0f);
            glUniform4f(lit_.U("uUVTransform"), 1, 1, 0, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(kWhiteTexture, store));
            GpuMesh& g = MeshFor(*sphere_);
            glBindVertexArray(g.vao);
            BindInstances(0, kStylePerInstance);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sphere_->indices.size()),
                                    GL_UNSIGNED_INT, Offset(0),
                                    static_cast<GLsizei>(frame.spheres.size()));
            ++stats.drawCalls;
        }
        if (!frame.lines.empty()) {
            glUseProgram(line_.id);
            glUniformMatrix4fv(line_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            glBindVertexArray(lineVao_);
            glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
            glBufferData(GL_ARRAY_BUFFER, frame.lines.size() * sizeof(LineVertex),
                         frame.lines.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(frame.lines.size()));
            ++stats.drawCalls;
        }
    }
    if (!frame.batches2D.empty()) {
        glUseProgram(sprite_.id);
        // Vertices are in screen pixels, so the size given is that of the screen and not the scene
        // target. The two are equal whenever this runs on the scene target.
        glUniform3f(sprite_.U("uScreen"), static_cast<float>(screen.width),
                    static_cast<float>(screen.height), 1.0f);
        glBindVertexArray(vao2D_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo2D_);
        glBufferData(GL_ARRAY_BUFFER, frame.verts2D.size() * sizeof(Vertex2D), frame.verts2D.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, frame.indices2D.size() * sizeof(uint32_t),
                     frame.indices2D.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const Batch2D& b : frame.batches2D) {
            glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture, store));
            glBindSampler(0, samplerClamp_[Filtered(b.texture, store) ? 1 : 0]);
            glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                           Offset(b.firstIndex * sizeof(uint32_t)));
            ++stats.drawCalls;
        }
    }
}

// Renders one complete frame into the device's own targets; Present or Read then hands it out.
// Targets and textures are brought up to date before the passes, because the passes only look them
// up. Nothing reaches the window here.
void GlDevice::Draw(const FrameData& frame, const TextureStore& textures, ScreenSize screen,
                    FrameStats& stats) {
    // Frees the GPU copies of meshes destroyed since the last call. An id that was never drawn has
    // no entry and is skipped.
    for (uint64_t id : TakeDestroyedMeshIds()) {
        auto it = meshes_.find(id);
        if (it == meshes_.end()) continue;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        if (it->second.tints) glDeleteBuffers(1, &it->second.tints);
        meshes_.erase(it);
    }
    // A scene drawn smaller is stretched to the screen before the 2D passes, which stay sharp.
    const float scale = std::clamp(frame.quality.sceneScale, 0.25f, 1.0f);
    // Each side is rounded and kept at 1 or more, since a zero-sized target cannot be used:
    // 1920x1080 at 0.5 becomes 960x540, and a minimised 0x0 window becomes 1x1.
    const int sceneW = std::max(1, static_cast<int>(std::lround(screen.width * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(screen.height * scale)));
    scaled_ = sceneW != screen.width || sceneH != screen.height;
    EnsureTargets(sceneW, sceneH, frame.camera.depthTexture,
                  std::clamp(frame.quality.samples, 1, maxSamples_));
    // Comes after EnsureTargets, which deletes the output along with the old scene targets when it
    // rebuilds them.
    if (scaled_) EnsureOutput(screen.width, screen.height);
    SyncTextures(textures);

    // All instance matrices of the frame in one upload.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Room for at least one matrix is reserved even when there are none, so the buffer has
    // storage. Passing null first lets the driver hand out new memory instead of waiting for draws
    // that still read last frame's data.
    const size_t bytes = std::max<size_t>(frame.matrices.size(), 1) * sizeof(Mat4);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    if (!frame.matrices.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, frame.matrices.size() * sizeof(Mat4),
                        frame.matrices.data());
    glBindBuffer(GL_ARRAY_BUFFER, styleBuffer_);
    glBufferData(GL_ARRAY_BUFFER, std::max<size_t>(frame.styles.size(), 1) * sizeof(InstanceStyle),
                 nullptr, GL_STREAM_DRAW);
    if (!frame.styles.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, frame.styles.size() * sizeof(InstanceStyle),
                        frame.styles.data());

    // (CountDrawCalls in Renderer.cpp counts the calls of these passes without a device.)
    Mat4 lightViewProj(1.0f);
    float texelWorld = 0.0f;
    if (frame.DrawsShadows()) ShadowPass(frame, stats, lightViewProj, texelWorld);
    ScenePass(frame, textures, lightViewProj, texelWorld, stats);
    // At full size the overlays go into the multisampled target, so the resolve smooths their
    // edges as well. At a reduced size they have to wait until the scene has been stretched.
    if (!scaled_) OverlayPasses(frame, textures, screen, stats);

    // Resolve the samples (and the depth, when the camera asks for it).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    GLbitfield mask = GL_COLOR_BUFFER_BIT | (targetsHaveDepthTexture_ ? GL_DEPTH_BUFFER_BIT : 0);
    // A multisampled blit must keep the size, so the resolve is always 1:1 and the stretch below
    // is a second blit from the resolved copy. Depth can only be copied with GL_NEAREST, and it
    // joins the mask only if resolveFbo_ has a depth texture to receive it.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, mask, GL_NEAREST);
    if (scaled_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, outFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, outWidth_, outHeight_, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, outFbo_);
        glViewport(0, 0, outWidth_, outHeight_);
        OverlayPasses(frame, textures, screen, stats);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    // OverlayPasses leaves depth writing off, which would make a later depth clear do nothing.
    glDepthMask(GL_TRUE);
    hasFrame_ = true;
}

// Copies the last finished frame to the default framebuffer, stretched to dw by dh. At equal size
// GL_NEAREST copies pixels exactly; otherwise linear filtering softens the scaling. Without a
// finished frame the window is left untouched.
void GlDevice::Present(int dw, int dh) {
    if (!hasFrame_) return;
    const int w = scaled_ ? outWidth_ : width_, h = scaled_ ? outHeight_ : height_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_ ? outFbo_ : resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fetches the last finished frame as tightly packed RGBA with the top row first. On false, the
// outputs keep the values the caller gave them. glReadPixels waits for the GPU to finish, so
// calling this each frame is costly.
bool GlDevice::Read(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!hasFrame_) return false;
    w = scaled_ ? outWidth_ : width_;
    h = scaled_ ? outHeight_ : height_;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    std::vector<uint8_t> rows(rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_ ? outFbo_ : resolveFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const size_t stride = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first, so the rows are copied in reverse: with h = 3, output row 0
    // comes from row 2 and output row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + y * stride, rows.data() + (h - 1 - y) * stride, stride);
    // Alpha is the fourth byte of each pixel, so the loop visits 3, 7, 11 and so on, making the
    // picture opaque whatever blending left there.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace eng::render::detail
