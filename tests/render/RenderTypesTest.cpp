// Render components, materials and meshes from files.
#include "render/RenderTypes.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "core/Log.h"
#include "core/TestWorld.h"
#include "render/Camera.h"
#include "render/ImageDecode.h"
#include "render/InstancedField.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/SceneLighting.h"
#include "render/detail/TextureStore.h"

namespace eng::render {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch content folder on disk, holding one red material and a two-part tree
// mesh. A test writes further JSON or image files there, installs the content database on that
// folder in a fresh TestWorld, loads a scene or a single asset, then checks the objects built or
// the error reported. The folders and the renderer types have to be in place before any load, and
// teardown deletes the whole folder again.
class RenderTypes : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterRenderTypes();
        // The process id keeps test processes that run at the same time out of each other's files.
        root = fs::temp_directory_path() / ("mh_render_assets_" + std::to_string(getpid()));
        // A run that died before TearDown can leave a folder behind, and process ids are reused,
        // so old files are cleared first.
        fs::remove_all(root);
        // An output stream does not create folders, so these must exist before the first Write.
        // "textures" is not among them: tests that need it create it themselves.
        for (const char* d : {"scenes", "materials", "meshes"}) fs::create_directories(root / d);
        Write("materials/red.material.json",
              R"({"color": [0.9, 0.2, 0.2], "emissionColor": "#331100", "smoothness": 0.7})");
        // No part names a sub-mesh, so the trunk becomes sub-mesh 0 and the crown sub-mesh 1.
        Write("meshes/tree.mesh.json", R"({"parts": [
            {"primitive": "Cylinder", "scale": [0.2, 0.5, 0.2]},
            {"primitive": "Sphere", "position": [0, 1, 0]}]})");
        // Several tests provoke errors on purpose and read them from the captured log, so echoing
        // them would only clutter the output.
        log::SetEcho(false);
    }
    void TearDown() override {
        log::SetEcho(true);
        fs::remove_all(root);
    }
    // Takes a path relative to root and replaces any file already there. The stream is a
    // temporary, closed at the end of the statement, so the text is on disk when a load follows.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(root / path) << text;
    }
    fs::path root;
};

// One scene covers the ways a file can state a value: enums by name, plain numbers and flags,
// materials by path or written inline, and meshes by primitive name or by path.
TEST_F(RenderTypes, SceneFileSetsComponentsMaterialsAndMeshes) {
    Write("scenes/Look.scene.json", R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor",
         "backgroundColor": [0, 0, 1], "depthTextureMode": 1, "orthographic": true,
         "orthographicSize": 7.5}]},
      {"name": "Sun", "components": [{"type": "Light", "intensity": 1.5, "shadows": false}]},
      {"name": "Env", "components": [{"type": "SceneLighting", "fog": true, "fogMode": "Linear",
         "fogEndDistance": 40}]},
      {"name": "A", "components": [
        {"type": "MeshFilter", "sharedMesh": "Sphere"},
        {"type": "MeshRenderer", "sharedMaterials": ["materials/red.material.json",
           {"color": [0, 1, 0], "transparent": true}], "castShadows": false}]},
      {"name": "B", "components": [
        {"type": "MeshFilter", "sharedMesh": "meshes/tree.mesh.json"},
        {"type": "MeshRenderer", "sharedMaterials": ["materials/red.material.json"]}]}]})");
    TestWorld w;
    // The database must be installed on root before Load, which is given only the bare name "Look"
    // for scenes/Look.scene.json.
    content::Install(w.engine(), root.string());
    w.Load("Look");

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The file gives this mode as the number 1, unlike clearFlags, which it gives by name.
    EXPECT_EQ(cam->depthTextureMode, kDepthTextureDepth);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7.5f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);  // not in the file: the initialiser's value
    Light* sun = Light::main();
    ASSERT_NE(sun, nullptr);
    EXPECT_FALSE(sun->shadows);
    EXPECT_TRUE(Settings().fog);
    EXPECT_EQ(Settings().fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(Settings().fogEndDistance, 40);

    GameObject* a = w.engine().activeScene().Find("A");
    GameObject* b = w.engine().activeScene().Find("B");
    ASSERT_TRUE(a && b);
    // Compares pointers, not shapes: naming a primitive must yield the one shared mesh rather than
    // a new copy.
    EXPECT_EQ(a->GetComponent<MeshFilter>()->sharedMesh, Mesh::Shared(PrimitiveType::Sphere));
    auto* ra = a->GetComponent<MeshRenderer>();
    ASSERT_EQ(ra->sharedMaterials.size(), 2u);
    EXPECT_FALSE(ra->castShadows);
    EXPECT_NEAR(ra->sharedMaterials[0]->color.r, 0.9f, 1e-6f);
    // The red byte of "#331100" is 0x33 = 51, and 51 / 255 = 0.2.
    EXPECT_NEAR(ra->sharedMaterials[0]->emissionColor.r, 0x33 / 255.0f, 1e-3f);
    EXPECT_TRUE(ra->sharedMaterials[1]->transparent);
    // One asset, one material: both objects share it until one asks for its own.
    auto* rb = b->GetComponent<MeshRenderer>();
    // Equal pointers here mean that a colour changed through one object's shared material shows on
    // the other as well.
    EXPECT_EQ(rb->sharedMaterials[0], ra->sharedMaterials[0]);
    const auto& tree = b->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->subMeshCount(), 2);
    // The crown sets the top: its centre is at y = 1 and its radius is 0.5.
    EXPECT_NEAR(tree->boundsMax.y, 1.5f, 1e-5f);
}

// Follows one texture through its life: loading reads only its size, the first Resolve decodes it,
// ReleasePixels drops the pixels, Decoded brings them back, and an update makes them permanent.
TEST_F(RenderTypes, MaterialAssetsLoadTheirTexture) {
    fs::create_directories(root / "textures");
    // Two RGBA pixels side by side, red then blue. The row stride passed to the writer is 2 * 4 =
    // 8 bytes.
    const uint8_t px[2 * 1 * 4] = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((root / "textures/two.png").c_str(), 2, 1, 4, px, 8));
    Write("materials/tex.material.json", R"({"mainTexture": "textures/two.png", "unlit": true})");
    // No such image is ever written, so loading this material has to fail.
    Write("materials/missing.material.json", R"({"mainTexture": "textures/none.png"})");
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    std::string error;
    const auto* asset = db.Load("materials/tex.material.json", &error);
    ASSERT_NE(asset, nullptr) << error;
    const auto* m = static_cast<const Material*>(asset->target());
    EXPECT_TRUE(m->unlit);
    ASSERT_NE(m->mainTexture, kWhiteTexture);
    // Without a GPU nothing is decoded until the pixels are asked for.
    auto& store = Renderer::Get().textures();
    // The store belongs to the global renderer and may have decoded for earlier tests, so the
    // counts below are relative to this value.
    const int decodesBefore = store.decodes();
    // at() only looks: the size is known while the pixel buffer is still empty.
    EXPECT_EQ(store.at(m->mainTexture).width, 2);
    EXPECT_TRUE(store.at(m->mainTexture).rgba.empty());
    const auto& t = store.Resolve(m->mainTexture);
    EXPECT_EQ(store.decodes(), decodesBefore + 1);
    EXPECT_EQ(t.width, 2);
    ASSERT_EQ(t.rgba.size(), 8u);
    EXPECT_EQ(t.rgba[0], 255);
    // Byte 6 is pixel 1, channel 2: 1 * 4 + 2.
    EXPECT_EQ(t.rgba[6], 255);  // second pixel blue
    // The pixels are already held, so a second Resolve must not raise the count.
    store.Resolve(m->mainTexture);
    EXPECT_EQ(store.decodes(), decodesBefore + 1);
    // After an upload the pixels go; a new device gets them from the file again.
    store.ReleasePixels(m->mainTexture);
    EXPECT_TRUE(store.at(m->mainTexture).rgba.empty());
    EXPECT_EQ(store.Decoded(m->mainTexture).rgba[6], 255);
    EXPECT_EQ(store.decodes(), decodesBefore + 2);
    // Drawn into, the texture is no longer its file's picture: its pixels stay.
    const uint8_t green[4] = {0, 255, 0, 255};
    // Paints only pixel 0 green. The release that follows must keep all 8 bytes: byte 1 is the new
    // green, and byte 6 still the blue of the untouched pixel 1.
    UpdateTexture(m->mainTexture, 0, 0, 1, 1, green);
    store.ReleasePixels(m->mainTexture);
    ASSERT_EQ(store.at(m->mainTexture).rgba.size(), 8u);
    EXPECT_EQ(store.at(m->mainTexture).rgba[1], 255);
    EXPECT_EQ(store.at(m->mainTexture).rgba[6], 255);
    // The error has to lead from the material file, through the key inside it, to the image that
    // could not be loaded.
    EXPECT_EQ(db.Load("materials/missing.material.json", &error), nullptr);
    EXPECT_NE(error.find(
                  "missing.material.json: /mainTexture: cannot load the image 'textures/none.png'"),
              std::string::npos)
        << error;
}

// A file whose header is sound loads; picture data found broken when first drawn draws the
// texture transparent, at its size, and says so.
TEST_F(RenderTypes, ATextureWhosePictureDataIsBrokenDrawsTransparent) {
    fs::create_directories(root / "textures");
    std::vector<uint8_t> px(16 * 16 * 4);
    // The cast keeps the low eight bits, so the values run 11, 48, 85 and so on, wrapping past
    // 255: i = 7 gives 270, stored as 14.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_TRUE(stbi_write_png((root / "textures/broken.png").c_str(), 16, 16, 4, px.data(), 64));
    std::string bytes;
    {
        std::ifstream in(root / "textures/broken.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // In a PNG the chunk's data starts right after its four-letter type, hence idat + 4. Ten bytes
    // are overwritten, which ruins the start of the compressed stream but leaves the header, and
    // so the size, readable. The second condition keeps the loop off the last 12 bytes, the length
    // of the closing IEND chunk.
    for (size_t i = idat + 4; i < idat + 14 && i + 12 < bytes.size(); ++i) bytes[i] = '\xff';
    {
        // The inner scope closes the stream, so the damaged file is complete on disk before the
        // material is loaded.
        std::ofstream out(root / "textures/broken.png", std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    Write("materials/broken.material.json", R"({"mainTexture": "textures/broken.png"})");
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    std::string error;
    const auto* asset = db.Load("materials/broken.material.json", &error);
    ASSERT_NE(asset, nullptr) << error;
    const auto* m = static_cast<const Material*>(asset->target());
    // Drops earlier messages, so that the counts below cover only what Resolve logs.
    log::ClearCaptured();
    const auto& t = Renderer::Get().textures().Resolve(m->mainTexture);
    ASSERT_EQ(t.rgba.size(), 16u * 16u * 4u);
    // Zero in every byte includes alpha, which is what makes the texture transparent and not
    // black.
    EXPECT_TRUE(std::all_of(t.rgba.begin(), t.rgba.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(log::CountContaining("cannot decode the image"), 1);
    // The message names the file, not only the texture's number.
    EXPECT_EQ(log::CountContaining("(" + root.string() + "/textures/broken.png): "), 1);

    // The content check decodes at load, so there the same file is refused, named.
    fs::copy_file(root / "textures/broken.png", root / "textures/broken2.png");
    // A new material and image name makes this a first load; the earlier pair has already been
    // loaded by this database.
    Write("materials/broken2.material.json", R"({"mainTexture": "textures/broken2.png"})");
    // The switch is global, so it is on for this one load only. Left on, it would upset tests that
    // expect loading to leave the pixels undecoded.
    SetDecodeAtLoad(true);
    EXPECT_EQ(db.Load("materials/broken2.material.json", &error), nullptr);
    SetDecodeAtLoad(false);
    EXPECT_NE(error.find("textures/broken2.png"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot decode the image"), std::string::npos) << error;
}

// Checks a field's grid placement, its material list and a mesh whose parts ask for fewer segments
// than the stock primitives.
TEST_F(RenderTypes, InstancedFieldsComeFromFilesWithLowPolyParts) {
    Write("meshes/bush.mesh.json", R"({"parts": [
        {"primitive": "Cylinder", "segments": 6, "scale": [0.2, 0.3, 0.2]},
        {"primitive": "Sphere", "segments": 8, "rings": 5, "position": [0, 1, 0]}]})");
    Write("scenes/Field.scene.json", R"({"objects": [{"name": "F", "components": [
        {"type": "InstancedField", "mesh": "meshes/bush.mesh.json",
         "materials": ["materials/red.material.json", {"color": [0, 1, 0]}],
         "countX": 4, "countZ": 3, "spacing": [2, 2], "origin": [1, 0, 5], "seed": 9}]}]})");
    TestWorld w;
    content::Install(w.engine(), root.string());
    w.Load("Field");
    GameObject* go = w.engine().activeScene().Find("F");
    ASSERT_NE(go, nullptr);
    auto* f = go->GetComponent<InstancedField>();
    ASSERT_NE(f, nullptr);
    // Placements exist once the scene is loaded; no jitter in the file: exact grid points.
    ASSERT_EQ(f->matrices().size(), 12u);
    // Instances run along x first: index 5 is column 1 of row 1, as 5 = 1 * 4 + 1. From the origin
    // (1, 0, 5) and a spacing of 2 that gives x = 1 + 2 = 3 and z = 5 + 2 = 7. Column 3 of the
    // matrix holds the translation.
    EXPECT_EQ(f->matrices()[5][3], Vec4(3, 0, 7, 1));
    ASSERT_EQ(f->materials.size(), 2u);
    // The file gives three numbers, and alpha is filled in as 1.
    EXPECT_EQ(f->materials[1]->color, Color(0, 1, 0, 1));
    ASSERT_NE(f->mesh, nullptr);
    ASSERT_EQ(f->mesh->subMeshCount(), 2);
    const size_t lowPoly = Mesh::Cylinder(6)->vertices.size() + Mesh::Sphere(8, 5)->vertices.size();
    EXPECT_EQ(f->mesh->vertices.size(), lowPoly);
    // Both reduced parts together stay below one stock cylinder, which shows that the counts in
    // the file really took effect.
    EXPECT_LT(lowPoly, Mesh::Shared(PrimitiveType::Cylinder)->vertices.size());
}

TEST_F(RenderTypes, PartsNamingASubMeshJoinIt) {
    // A trunk and a crown of three lumps: two sub-meshes, whatever the order of the parts.
    Write("meshes/oak.mesh.json", R"({"parts": [
        {"primitive": "Sphere", "segments": 6, "rings": 4, "position": [0, 1, 0], "subMesh": 1},
        {"primitive": "Cylinder", "segments": 5, "subMesh": 0},
        {"primitive": "Sphere", "segments": 6, "rings": 4, "position": [0.4, 1.2, 0], "subMesh": 1},
        {"primitive": "Sphere", "segments": 6, "rings": 4, "position": [-0.4, 1.2, 0], "subMesh": 1},
        {"primitive": "Cube", "position": [0, -1, 0]}]})");
    TestWorld w;
    auto& db = content::Install(w.engine(), root.string());
    std::string error;
    const content::Asset* asset = db.Load("meshes/oak.mesh.json", &error);
    ASSERT_NE(asset, nullptr) << error;
    auto* mesh = static_cast<const Mesh*>(asset->target());
    ASSERT_EQ(mesh->subMeshCount(), 3);  // trunk, crown, then the part without a number
    const uint32_t sphere = static_cast<uint32_t>(Mesh::Sphere(6, 4)->indices.size());
    // The cylinder comes second in the file yet lands in sub-mesh 0: the number decides, not the
    // position in the list.
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, Mesh::Cylinder(5)->indices.size());
    // The three spheres numbered 1 are joined, although the cylinder stands between them in the
    // file.
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 3 * sphere);
    EXPECT_EQ(mesh->GetSubMesh(2).indexCount, Mesh::Cube()->indices.size());
    // Each sub-mesh owns one unbroken index range, so the last must begin exactly where the crown
    // ends.
    EXPECT_EQ(mesh->GetSubMesh(2).indexStart,
              mesh->GetSubMesh(1).indexStart + mesh->GetSubMesh(1).indexCount);
    // The upper lumps are centred at y = 1.2 with radius 0.5, which beats the middle one's 1 +
    // 0.5.
    EXPECT_NEAR(mesh->boundsMax.y, 1.7f, 1e-4f);  // the top of the upper lumps
}

TEST_F(RenderTypes, BadValuesNameTheFileThePlaceAndWhatWasExpected) {
    // A component to place in a one-object scene, and a piece of the message it must cause. In the
    // last row every sphere is within the limits for a single part; only the running total fails,
    // at index 15, the sixteenth sphere.
    struct Row {
        const char* component;
        const char* error;
    } rows[] = {
        {R"({"type": "MeshFilter", "sharedMesh": "Cone"})",
         "/objects/0/components/0/sharedMesh: unknown primitive 'Cone'"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Disc"}]}})",
         "sharedMesh/parts/0: unknown primitive 'Disc'"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": []}})", "needs at least one part"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Cube", "segments": 4}]}})",
         "sharedMesh/parts/0: 'Cube' takes no segments or rings"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Cylinder", "rings": 4}]}})",
         "sharedMesh/parts/0: 'Cylinder' takes no rings"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Sphere", "segments": 2}]}})",
         "a round part needs 3 segments or more"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Cube"},
            {"primitive": "Cube", "subMesh": 2}]}})",
         "sharedMesh/parts: no part is in sub-mesh 0"},
        {R"({"type": "InstancedField", "materials": ["meshes/tree.mesh.json"]})",
         "materials/0: 'meshes/tree.mesh.json' is not a material"},
        {R"({"type": "MeshRenderer", "sharedMaterials": ["meshes/tree.mesh.json"]})",
         "sharedMaterials/0: 'meshes/tree.mesh.json' is not a material"},
        {R"({"type": "MeshRenderer", "sharedMaterials": ["materials/none.material.json"]})",
         "sharedMaterials/0"},
        // Generated geometry is bounded, whatever a file asks for.
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Sphere", "segments": 2147483647}]}})",
         "sharedMesh/parts/0: at most 256 segments and 256 rings"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Plane", "segments": 257}]}})",
         "at most 256 segments"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Cube", "subMesh": 2147483647}]}})",
         "sharedMesh/parts/0: sub-mesh 2147483647: a mesh has at most 4096 sub-meshes"},
        {R"({"type": "MeshFilter", "sharedMesh": {"parts": [{"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}, {"primitive": "Sphere", "segments": 256, "rings": 256}]}})",
         "sharedMesh/parts/15: the mesh would have more than 1048576 vertices"},
    };
    for (const Row& r : rows) {
        // The same scene file is overwritten for each row, and a new world and database read it,
        // so nothing loaded for one row reaches the next.
        Write("scenes/Bad.scene.json",
              std::string(R"({"objects": [{"name": "X", "components": [)") + r.component + "]}]}");
        TestWorld w;
        content::Install(w.engine(), root.string());
        // Without this, messages left from the previous row would be counted too.
        log::ClearCaptured();
        w.Load("Bad");
        // Exactly one match is required: a missing message fails, and so does the same mistake
        // reported twice.
        EXPECT_EQ(w.LogCount(r.error), 1)
            << r.component
            << "\nlog: " << (log::Captured().empty() ? "" : log::Captured().back().message);
        // The scene file must be named as well, and only once, so one bad value does not set off a
        // chain of reports.
        EXPECT_EQ(w.LogCount("Bad.scene.json"), 1);
    }
}

// Builds a mesh with exactly the permitted number of parts, then one with a single part more.
TEST_F(RenderTypes, ManyPartsMergeIntoOneMeshWithTheRightBoundsAndAPartCap) {
    std::string parts;
    // Lays the parts on a 64 by 64 grid, with x = i % 64 and y = i / 64: part 130 sits at (2, 2).
    // They name no primitive, so each takes the default shape.
    for (int i = 0; i < 4096; ++i)
        parts += fmt::format("{}{{\"position\": [{}, {}, 0]}}", i ? ", " : "", i % 64, i / 64);
    Write("meshes/many.mesh.json", "{\"parts\": [" + parts + "]}");
    // The same list plus one empty part, which still counts and makes 4097.
    Write("meshes/toomany.mesh.json", "{\"parts\": [" + parts + ", {}]}");
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), root.string());
    std::string error;
    const auto* asset = db.Load("meshes/many.mesh.json", &error);
    ASSERT_NE(asset, nullptr) << error;
    const auto* mesh = static_cast<const Mesh*>(asset->target());
    // Parts without a sub-mesh number are not joined, so every part keeps its own.
    EXPECT_EQ(mesh->subMeshCount(), 4096);
    // The box built part by part is the box of all vertices.
    Mesh copy(*mesh);
    // Works on a copy because the loaded asset is const and must keep the bounds its loader
    // computed, to be compared with these.
    copy.RecalculateBounds();
    EXPECT_EQ(mesh->boundsMin, copy.boundsMin);
    EXPECT_EQ(mesh->boundsMax, copy.boundsMax);
    // The last part is centred at (63, 63, 0) and reaches 0.5 further along each axis.
    EXPECT_EQ(mesh->boundsMax, Vec3(63.5f, 63.5f, 0.5f));
    // Going over the cap refuses the whole mesh; it is not cut down to the first 4096 parts.
    EXPECT_EQ(db.Load("meshes/toomany.mesh.json", &error), nullptr);
    EXPECT_NE(error.find("4097 parts; a mesh has at most 4096"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng::render
