// What makes the first frame fast, on the offscreen driver: linked programs kept between runs
// (and what happens when their files are damaged or cannot be written), one upload for textures
// of one image file, mip levels made where materials need them.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TestWorld.h"
#include "render/Camera.h"
#include "render/Display.h"
#include "render/Draw2D.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/detail/Gl.h"
#include "render/detail/ProgramCache.h"
#include "support/TempDir.h"

namespace eng::render {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

class GlStartup : public ::testing::Test {
  protected:
    void Open(const std::string& cache = "") {
        DisplayConfig cfg;
        cfg.mode = DisplayMode::Offscreen;
        cfg.width = 32;
        cfg.height = 32;
        cfg.shaderCache = cache;
        ASSERT_TRUE(Install(world.engine(), cfg));
    }
    // A red cube filling the middle of the view, unlit.
    void RedCube() {
        GameObject& cam = world.Create("Cam");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition(Vec3(0, 0, -3));
        Camera* c = cam.AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        GameObject& go = world.Create("Cube");
        go.AddComponent<MeshFilter>()->sharedMesh = Mesh::Cube();
        auto m = std::make_shared<Material>();
        m->color = Color(1, 0, 0, 1);
        m->unlit = true;
        go.AddComponent<MeshRenderer>()->sharedMaterials = {m};
    }
    Rgb Pixel(int x, int y) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::Get().ReadFrame(rgba, w, h));
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // A folder of its own for the test's programs, removed with it.
    std::string Folder(const char* name) { return scratch / (std::string("programs-") + name); }
    static size_t Files(const std::string& dir) {
        if (!fs::exists(dir)) return 0;
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
        return n;
    }
    mh::TempDir scratch{"mh_programs"};
    TestWorld world;
};

uint32_t Link(const char* vs, const char* fs, bool retrievable) {
    auto compile = [](GLenum type, const char* src) {
        const std::string text = std::string("#version 330 core\n") + src;
        const char* p = text.c_str();
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

const char* kVs = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
const char* kFs = "out vec4 c; void main() { c = vec4(1.0); }\n";

// Stored, found again, and every kind of damage refused (to be compiled and written afresh).
TEST_F(GlStartup, AProgramCacheKeepsProgramsAndRefusesDamagedFiles) {
    Open();
    const std::string dir = Folder("unit");
    detail::ProgramCache cache(dir);
    if (!cache.enabled()) GTEST_SKIP() << "the driver offers no program binaries";
    const uint64_t key = cache.Key(kVs, kFs);
    EXPECT_NE(key, cache.Key(kVs, "out vec4 c; void main() { c = vec4(0.5); }\n"));
    GLuint fresh = glCreateProgram();
    EXPECT_FALSE(cache.Load(key, fresh));  // nothing kept yet
    glDeleteProgram(fresh);
    GLuint linked = Link(kVs, kFs, true);
    cache.Store(key, linked);
    glDeleteProgram(linked);
    EXPECT_EQ(cache.stores(), 1);
    ASSERT_TRUE(fs::exists(cache.PathOf(key)));

    GLuint loaded = glCreateProgram();
    EXPECT_TRUE(cache.Load(key, loaded));
    GLint ok = 0;
    glGetProgramiv(loaded, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    glDeleteProgram(loaded);

    std::string good;
    {
        std::ifstream in(cache.PathOf(key), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good, magic = good, stranger = good;
    flipped[good.size() - 3] ^= 0x5a;
    magic[0] = 'X';
    stranger[9] ^= 1;  // kept under another program's key
    const Damage damages[] = {{"empty", ""},
                              {"cut short", good.substr(0, good.size() / 2)},
                              {"header only", good.substr(0, 32)},
                              {"a byte changed", flipped},
                              {"not ours", magic},
                              {"another key", stranger}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::ofstream(cache.PathOf(key), std::ios::binary | std::ios::trunc) << d.bytes;
        GLuint p = glCreateProgram();
        EXPECT_FALSE(cache.Load(key, p));
        glDeleteProgram(p);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(cache.rejects(), 6);
    // A folder that cannot be made (a file stands in its place): nothing kept, nothing breaks.
    std::ofstream(dir + "/blocked") << "x";
    detail::ProgramCache blocked(dir + "/blocked/programs");
    GLuint again = Link(kVs, kFs, true);
    blocked.Store(key, again);
    glDeleteProgram(again);
    EXPECT_EQ(blocked.stores(), 0);
    EXPECT_EQ(world.LogCount("shader cache: cannot write into"), 1);
}

// The renderer's programs are written at the first start and drawn with at the next.
TEST_F(GlStartup, TheNextStartDrawsWithTheKeptPrograms) {
    const std::string dir = Folder("renderer");
    Open(dir);
    RedCube();
    world.Step();
    const Rgb first = Pixel(16, 16);
    EXPECT_GT(first.r, 250);
    const size_t kept = Files(dir);
    if (kept == 0) GTEST_SKIP() << "the driver offers no program binaries";
    EXPECT_EQ(kept, 6u);  // lit, shadow, sky, particles, lines, sprites
    std::vector<fs::file_time_type> times;
    for (const auto& e : fs::directory_iterator(dir)) times.push_back(e.last_write_time());

    Open(dir);  // a new device, as a new start makes
    world.Step();
    const Rgb second = Pixel(16, 16);
    EXPECT_EQ(second.r, first.r);
    EXPECT_EQ(second.g, first.g);
    size_t i = 0;
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.last_write_time(), times[i++]);
    EXPECT_EQ(Files(dir), 6u);

    // Damaged files are compiled again and rewritten; the frame is the same.
    for (const auto& e : fs::directory_iterator(dir))
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "damaged";
    Open(dir);
    world.Step();
    EXPECT_EQ(Pixel(16, 16).r, first.r);
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_GT(fs::file_size(e.path()), 100u);
}

std::string Png(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
        },
        &out, 4, 4, 4, pixels.data(), 16);
    return out;
}

// Two textures of one file share an upload; changing or destroying one leaves the other.
TEST_F(GlStartup, TexturesOfOneImageShareAnUploadUntilOneChanges) {
    Open();
    const std::string red = Png(255, 0, 0);
    TextureId a = kWhiteTexture, b = kWhiteTexture, c = kWhiteTexture;
    std::string error;
    ASSERT_TRUE(TryLoadTextureFromMemory(red, true, a, error)) << error;
    ASSERT_TRUE(TryLoadTextureFromMemory(red, true, b, error)) << error;
    ASSERT_TRUE(TryLoadTextureFromMemory(Png(0, 0, 255), true, c, error)) << error;
    // Left half a, right half b, a strip of c along the bottom.
    AddOverlayPass([&] {
        auto quad = [](float x0, float y0, float x1, float y1, TextureId t) {
            Vertex2D v[4] = {{{x0, y0}, {0, 0}, Color(1)},
                             {{x1, y0}, {1, 0}, Color(1)},
                             {{x1, y1}, {1, 1}, Color(1)},
                             {{x0, y1}, {0, 1}, Color(1)}};
            uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
            Submit2D(v, 4, idx, 6, t);
        };
        quad(0, 8, 16, 32, a);
        quad(16, 8, 32, 32, b);
        quad(0, 0, 32, 8, c);
    });
    world.Step();
    EXPECT_GT(Pixel(8, 20).r, 250);
    EXPECT_GT(Pixel(24, 20).r, 250);
    EXPECT_GT(Pixel(16, 4).b, 250);
    std::vector<uint8_t> green(4 * 4 * 4, 0);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    UpdateTexture(a, 0, 0, 4, 4, green.data());
    world.Step();
    EXPECT_GT(Pixel(8, 20).g, 250);
    EXPECT_LT(Pixel(8, 20).r, 5);
    EXPECT_GT(Pixel(24, 20).r, 250);  // b still shows the file
    DestroyTexture(a);
    world.Step();
    EXPECT_GT(Pixel(24, 20).r, 250);
}

// A texture made in code gets its mip levels when a material first draws with it; sampled
// without them it would be incomplete, and black.
TEST_F(GlStartup, AMaterialDrawsATextureMadeInCode) {
    Open();
    RedCube();
    std::vector<uint8_t> green(8 * 8 * 4, 0);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    const TextureId t = CreateTexture(8, 8, green.data(), true);
    world.Step();  // uploaded with no material using it yet
    MeshRenderer* cube = nullptr;
    for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) cube = r;
    ASSERT_NE(cube, nullptr);
    cube->sharedMaterials[0]->color = Color(1);
    cube->sharedMaterials[0]->mainTexture = t;
    world.Step();
    const Rgb p = Pixel(16, 16);
    EXPECT_GT(p.g, 250);
    EXPECT_LT(p.r, 5);
}

}  // namespace
}  // namespace eng::render
