// Reflection of the render components, and the material and mesh asset kinds.
#include "render/RenderTypes.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/AssetDatabase.h"
#include "content/ContentError.h"
#include "content/Reflect.h"
#include "core/Files.h"
#include "render/Camera.h"
#include "render/ImageDecode.h"
#include "render/InstancedField.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/SceneLighting.h"
#include "render/StaticBatch.h"
#include "render/Texture.h"

namespace eng::render {
namespace {

// Connects meshes, materials and render components to content files: it registers their fields by
// name, loads material and mesh files, and converts references to them. Mesh data goes through
// BuildMesh whether it comes from a mesh file or stands inline in another document: parts are
// sorted into sub-mesh slots, shaped by PartShape and merged. A reference may be null, an asset
// path or an inline object, and for meshes also a primitive name; paths and names give a shared
// object, inline objects a new one.
struct MeshPart {
    std::string primitive = "Cube";
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    /// Tessellation of round primitives; 0 keeps the shared primitive's. Low-poly props that
    /// are drawn thousands of times want fewer. Plane reads segments as its subdivisions.
    int segments = 0;
    int rings = 0;
    /// The sub-mesh (material slot) the part joins; -1: one of its own, after those so far.
    /// Parts of one material merged into one sub-mesh cost one draw call instead of several.
    int subMesh = -1;
};

struct MeshDefinition {
    std::vector<MeshPart> parts;
};

// References that resolve to this asset receive this same pointer, so a change to the material
// shows in every one of them.
class MaterialAsset : public content::Asset {
  public:
    std::shared_ptr<Material> material = std::make_shared<Material>();
    const void* target() const override { return material.get(); }
};

// The mesh is null until the loader has built it, unlike a material, which exists from the start
// and is filled in place.
class MeshAsset : public content::Asset {
  public:
    std::shared_ptr<Mesh> mesh;
    const void* target() const override { return mesh.get(); }
};

// Used in both directions: names to types when reading, and shared instances back to names when
// writing. A new primitive needs a row here, and PartShape must decide whether it takes segments
// or rings.
const std::pair<const char*, PrimitiveType> kPrimitives[] = {
    {"Cube", PrimitiveType::Cube},       {"Sphere", PrimitiveType::Sphere},
    {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
    {"Quad", PrimitiveType::Quad},       {"Plane", PrimitiveType::Plane},
};

// Matches the exact spelling, so "cube" is not found. On false, out is left unset, and callers
// must not read it.
bool PrimitiveNamed(const std::string& name, PrimitiveType& out) {
    for (const auto& [n, t] : kPrimitives)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

[[noreturn]] void UnknownPrimitive(const std::string& name, content::ReadContext& c) {
    c.Fail(
        fmt::format("unknown primitive '{}' (expected Cube, Sphere, Capsule, Cylinder, Quad or "
                    "Plane)",
                    name));
}

/// Bounds of generated geometry: far beyond any prop the game draws, small enough that a
/// hostile file cannot make a mesh that exhausts memory or time.
constexpr int kMaxSegments = 256;
constexpr int kMaxRings = 256;
// Also limits sub-mesh numbers, which therefore run from 0 to 4095.
constexpr size_t kMaxParts = 4096;
// Counts the vertices of the whole mesh, 1048576 at most, over all its slots.
constexpr size_t kMaxMeshVertices = size_t(1) << 20;

// Picks the geometry of one part. With both counts 0 it is the process-wide shared primitive,
// which callers may only read; otherwise a new mesh is generated once the counts are checked. A
// count left at 0 falls back to the default: a Sphere with 12 segments and 0 rings becomes
// Sphere(12, 16).
std::shared_ptr<Mesh> PartShape(PrimitiveType type, const MeshPart& p, content::ReadContext& c) {
    if (p.segments == 0 && p.rings == 0) return Mesh::Shared(type);
    if (p.segments > kMaxSegments || p.rings > kMaxRings)
        c.Fail(fmt::format("at most {} segments and {} rings", kMaxSegments, kMaxRings));
    const bool round = type == PrimitiveType::Sphere || type == PrimitiveType::Capsule ||
                       type == PrimitiveType::Cylinder;
    if (!round && type != PrimitiveType::Plane)
        c.Fail(fmt::format("'{}' takes no segments or rings", p.primitive));
    // Also stops a Plane that sets only rings, so the Plane case below is never reached with 0
    // segments.
    if (p.rings != 0 && type != PrimitiveType::Sphere && type != PrimitiveType::Capsule)
        c.Fail(fmt::format("'{}' takes no rings", p.primitive));
    if (p.segments < 0 || p.rings < 0) c.Fail("segments and rings cannot be negative");
    if (round && p.segments != 0 && p.segments < 3) c.Fail("a round part needs 3 segments or more");
    if (p.rings == 1) c.Fail("a round part needs 2 rings or more");
    // The fallbacks repeat the default arguments declared in Mesh.h; keep the two in step, or
    // setting one count would silently change the other.
    auto pick = [](int v, int fallback) { return v != 0 ? v : fallback; };
    switch (type) {
        case PrimitiveType::Sphere:
            return Mesh::Sphere(pick(p.segments, 32), pick(p.rings, 16));
        case PrimitiveType::Capsule:
            return Mesh::Capsule(pick(p.segments, 32), pick(p.rings, 8));
        case PrimitiveType::Cylinder:
            return Mesh::Cylinder(pick(p.segments, 32));
        default:
            return Mesh::Plane(p.segments);
    }
}

// Turns a parts list into one mesh in three steps: give each part a slot, group the parts by slot,
// then merge each group into one sub-mesh. For example, parts with subMesh 1, -1, 0, -1, 1 get
// slots 1, 2, 0, 3, 1, which makes four sub-meshes. Any problem ends in Fail, so a half-built mesh
// is not returned.
std::shared_ptr<Mesh> BuildMesh(const content::Json& j, content::ReadContext& c) {
    MeshDefinition def;
    content::Codec<MeshDefinition>::Read(j, def, c);
    if (def.parts.empty()) c.Fail("a mesh needs at least one part");
    if (def.parts.size() > kMaxParts)
        c.Fail(fmt::format("{} parts; a mesh has at most {}", def.parts.size(), kMaxParts));
    // Sub-mesh of each part: the numbered ones first (0 to the highest, none left out), then
    // one of its own for every part without a number, in order.
    for (size_t i = 0; i < def.parts.size(); ++i)
        if (def.parts[i].subMesh >= static_cast<int>(kMaxParts)) {
            // Checked before the slots are made, which a huge number would make huge.
            content::PathStep parts(c, "parts");
            content::PathStep step(c, i);
            c.Fail(fmt::format("sub-mesh {}: a mesh has at most {} sub-meshes",
                               def.parts[i].subMesh, kMaxParts));
        }
    std::vector<int> slot(def.parts.size());
    int slots = 0;
    // The check above keeps subMesh + 1 at 4096 or less, so it cannot overflow and the lists sized
    // from it stay small. With no numbered part, slots stays 0.
    for (const MeshPart& p : def.parts) slots = std::max(slots, p.subMesh + 1);
    std::vector<bool> used(static_cast<size_t>(slots), false);
    for (size_t i = 0; i < def.parts.size(); ++i) {
        // Every negative number counts as "no number", not just -1.
        slot[i] = def.parts[i].subMesh >= 0 ? def.parts[i].subMesh : -1;
        if (slot[i] >= 0) used[static_cast<size_t>(slot[i])] = true;
    }
    // Parts numbered 0 and 2 fail here for the missing 1. Without this check the mesh would carry
    // an empty sub-mesh, and a material slot with nothing to draw.
    for (int s = 0; s < static_cast<int>(used.size()); ++s)
        if (!used[static_cast<size_t>(s)]) {
            content::PathStep parts(c, "parts");
            c.Fail(fmt::format("no part is in sub-mesh {} (number sub-meshes from 0 without gaps)", s));
        }
    // Runs after the gap check, so the slots handed out here follow the numbered ones and cannot
    // hide a gap among them.
    for (int& s : slot)
        if (s < 0) s = slots++;
    // The parts of each slot, in order: one pass over the parts, however many slots.
    std::vector<std::vector<size_t>> members(static_cast<size_t>(slots));
    // Parts are pushed in file order, so within a slot the triangles keep the order in which the
    // parts are listed.
    for (size_t i = 0; i < def.parts.size(); ++i) members[static_cast<size_t>(slot[i])].push_back(i);
    auto mesh = std::make_shared<Mesh>();
    // Slots are taken in rising order and each adds exactly one sub-mesh, so slot s ends up as
    // sub-mesh s and is drawn with material s. No slot is empty: numbered ones passed the gap
    // check, and the others were made for a part.
    for (int s = 0; s < slots; ++s) {
        Mesh merged;
        for (size_t i : members[static_cast<size_t>(s)]) {
            const MeshPart& p = def.parts[i];
            PrimitiveType type;
            content::PathStep parts(c, "parts");
            content::PathStep step(c, i);
            if (!PrimitiveNamed(p.primitive, type)) UnknownPrimitive(p.primitive, c);
            std::shared_ptr<Mesh> shape = PartShape(type, p, c);
            // Adds up the finished slots, the current slot so far and the new part, and does so
            // before appending, so the merged mesh never grows past the limit.
            if (mesh->vertices.size() + merged.vertices.size() + shape->vertices.size() >
                kMaxMeshVertices)
                c.Fail(fmt::format("the mesh would have more than {} vertices", kMaxMeshVertices));
            merged.AppendSubMesh(*shape, math::TRS(p.position, p.rotation, p.scale));
        }
        merged.subMeshes.clear();  // one range over all of the slot's parts
        mesh->AppendSubMesh(merged);
    }
    return mesh;
}

}  // namespace

// Names given here are the keys used in content files, so renaming one breaks the files that use
// it. BuildMesh and the codecs below depend on these registrations, so this has to run before
// content with render types is read.
void RegisterRenderTypes() {
    using content::FieldHint;
    content::ReflectEnum<CameraClearFlags>(
        {{"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor}});
    content::ReflectEnum<FogMode>({{"Linear", FogMode::Linear},
                                   {"Exponential", FogMode::Exponential},
                                   {"ExponentialSquared", FogMode::ExponentialSquared}});
    // The texture is not among the fields: the loader of material files takes "mainTexture" out of
    // the document and handles it separately.
    content::Reflect<Material>()
        .Field("color", &Material::color, FieldHint::Color)
        .Field("emissionColor", &Material::emissionColor, FieldHint::Color)
        .Field("mainTextureScale", &Material::mainTextureScale)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("transparent", &Material::transparent)
        .Field("unlit", &Material::unlit)
        .Field("smoothness", &Material::smoothness);
    content::Reflect<MeshPart>("MeshPart")
        .Field("primitive", &MeshPart::primitive)
        .Field("position", &MeshPart::position)
        .Field("rotation", &MeshPart::rotation)
        .Field("scale", &MeshPart::scale)
        .Field("segments", &MeshPart::segments)
        .Field("rings", &MeshPart::rings)
        .Field("subMesh", &MeshPart::subMesh);
    content::Reflect<MeshDefinition>("Mesh").Field("parts", &MeshDefinition::parts);

    content::Reflect<Camera>()
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor, FieldHint::Color)
        .Field("skyTopColor", &Camera::skyTopColor, FieldHint::Color)
        .Field("skyHorizonColor", &Camera::skyHorizonColor, FieldHint::Color)
        .Field("skyBottomColor", &Camera::skyBottomColor, FieldHint::Color)
        .Field("depthTextureMode", &Camera::depthTextureMode);
    content::Reflect<Light>()
        .Field("color", &Light::color, FieldHint::Color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowBias", &Light::shadowBias);
    content::Reflect<MeshFilter>().Field("sharedMesh", &MeshFilter::sharedMesh);
    content::Reflect<MeshRenderer>()
        .Field("sharedMaterials", &MeshRenderer::sharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
    content::Reflect<SceneLighting>()
        .Field("ambientSkyColor", &SceneLighting::ambientSkyColor, FieldHint::Color)
        .Field("ambientGroundColor", &SceneLighting::ambientGroundColor, FieldHint::Color)
        .Field("ambientIntensity", &SceneLighting::ambientIntensity)
        .Field("fog", &SceneLighting::fog)
        .Field("fogMode", &SceneLighting::fogMode)
        .Field("fogColor", &SceneLighting::fogColor, FieldHint::Color)
        .Field("fogDensity", &SceneLighting::fogDensity)
        .Field("fogStartDistance", &SceneLighting::fogStartDistance)
        .Field("fogEndDistance", &SceneLighting::fogEndDistance);

    content::Reflect<StaticBatch>();
    content::Reflect<InstancedField>()
        .Field("mesh", &InstancedField::mesh)
        .Field("materials", &InstancedField::materials)
        .Field("countX", &InstancedField::countX)
        .Field("countZ", &InstancedField::countZ)
        .Field("spacing", &InstancedField::spacing)
        .Field("origin", &InstancedField::origin)
        .Field("jitter", &InstancedField::jitter)
        .Field("scaleMin", &InstancedField::scaleMin)
        .Field("scaleMax", &InstancedField::scaleMax)
        .Field("heightMin", &InstancedField::heightMin)
        .Field("heightMax", &InstancedField::heightMax)
        .Field("randomTurn", &InstancedField::randomTurn)
        .Field("seed", &InstancedField::seed)
        .Field("castShadows", &InstancedField::castShadows)
        .Field("receiveShadows", &InstancedField::receiveShadows);

    content::AssetKind material;
    material.name = "Material";
    material.folder = "materials";
    material.suffix = ".material.json";
    // The order matters: the texture path is taken out, the plain fields are read, and only then
    // is the image fetched, measured from its header, charged and at last decoded. The loader
    // edits a copy of the document, so the loaded original keeps its "mainTexture" key.
    material.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        auto asset = std::make_unique<MaterialAsset>();
        // "mainTexture" names an image file under the asset root; the rest are plain fields.
        content::Json doc = *load.document;
        std::string texture;
        if (doc.is_object() && doc.contains("mainTexture")) {
            content::PathStep step(load.read, "mainTexture");
            if (!doc["mainTexture"].is_string())
                load.read.Fail("expected the path of an image under the asset folder");
            texture = doc["mainTexture"].get<std::string>();
            // Material registers no such field, so the codec below gets only the keys it knows how
            // to place.
            doc.erase("mainTexture");
        }
        content::Codec<Material>::Read(doc, *asset->material, load.read);
        asset->material->name = load.path;
        // A missing or empty "mainTexture" means no image: nothing is read or charged.
        if (!texture.empty()) {
            content::PathStep step(load.read, "mainTexture");
            // An asset path like any other: inside the asset root, a regular file, capped.
            std::string bytes, error;
            // The database's error is turned into a failure of this material, so the message tells
            // which image was wanted as well as why it could not be read.
            try {
                bytes = load.db.ReadBytes(texture, files::kImageCap);
            } catch (const content::ContentError& e) {
                load.read.Fail(fmt::format("cannot load the image '{}': {}", texture, e.what()));
            }
            // Counted from its header, before anything decodes it (the check decodes at load,
            // play when it is first drawn).
            int w = 0, h = 0;
            if (!InspectImage(bytes, w, h, error))
                load.read.Fail(fmt::format("cannot load the image '{}': {}", texture, error));
            // Charges four bytes a pixel: a 1024 x 512 image counts as 2097152 bytes. The cast
            // comes first so that the whole product is computed in 64 bits; 32768 x 32768 x 4
            // would not fit in 32.
            load.db.ChargeImage(int64_t(w) * h * 4, load.read,
                                fmt::format("the image '{}'", texture));
            // Decodes the same bytes that were inspected and charged above, so the file is read
            // only once and cannot differ between the two steps.
            if (!TryLoadTextureFromMemory(bytes, true, asset->material->mainTexture, error,
                                          load.db.DisplayName(texture)))
                load.read.Fail(fmt::format("cannot load the image '{}': {}", texture, error));
        }
        return asset;
    };
    content::RegisterAssetKind(std::move(material));

    content::AssetKind mesh;
    mesh.name = "Mesh";
    mesh.folder = "meshes";
    mesh.suffix = ".mesh.json";
    // Only the source of the data differs from an inline mesh: both go through BuildMesh and obey
    // the same limits. The asset's path becomes the mesh's name.
    mesh.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        auto asset = std::make_unique<MeshAsset>();
        asset->mesh = BuildMesh(*load.document, load.read);
        asset->mesh->name = load.path;
        return asset;
    };
    content::RegisterAssetKind(std::move(mesh));
}

}  // namespace eng::render

namespace eng::content {

// An inline object makes a Material that belongs to this reference alone, while an asset path
// gives the pointer held by the asset, shared with its other users.
void Codec<std::shared_ptr<Material>>::Read(const Json& j, std::shared_ptr<Material>& v,
                                            ReadContext& c) {
    if (j.is_null()) {
        v = nullptr;
    } else if (j.is_object()) {
        v = std::make_shared<Material>();
        Codec<Material>::Read(j, *v, c);
    } else {
        const Asset* a = detail::LoadAssetAt(j, c);
        // The cast gives null for an asset of another kind, such as a mesh file named where a
        // material belongs, and that is reported as an error.
        auto* m = dynamic_cast<const render::MaterialAsset*>(a);
        if (!m) c.Fail(fmt::format("'{}' is not a material", j.get<std::string>()));
        v = m->material;
    }
}

// A material that came from an asset is written as its path, which keeps it shared when read back.
// One without a path is written inline, and reading that makes a separate Material.
Json Codec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, WriteContext& w) {
    if (!v) return nullptr;
    Json path = detail::AssetPathJson(v.get(), w);
    return path.is_null() ? Codec<Material>::Write(*v, w) : path;
}

// Strings have two meanings, so the asset path test comes before the primitive names: "Cube" does
// not look like a path and gives the shared cube. Anything other than null, an object or a string
// is refused.
void Codec<std::shared_ptr<Mesh>>::Read(const Json& j, std::shared_ptr<Mesh>& v, ReadContext& c) {
    if (j.is_null()) {
        v = nullptr;
    } else if (j.is_object()) {
        v = render::BuildMesh(j, c);
    } else if (j.is_string() && detail::LooksLikeAssetPath(j.get_ref<const std::string&>())) {
        auto* m = dynamic_cast<const render::MeshAsset*>(detail::LoadAssetAt(j, c));
        if (!m) c.Fail(fmt::format("'{}' is not a mesh", j.get<std::string>()));
        v = m->mesh;
    } else if (j.is_string()) {
        PrimitiveType type;
        if (!render::PrimitiveNamed(j.get<std::string>(), type))
            render::UnknownPrimitive(j.get<std::string>(), c);
        // This is the process-wide instance, not a copy. Write recognises it by its address, so
        // replacing it with a clone would lose the name on saving.
        v = Mesh::Shared(type);
    } else {
        detail::Expected(c, "a primitive name, a mesh asset path or a mesh", j);
    }
}

Json Codec<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, WriteContext& w) {
    if (!v) return nullptr;
    // Compares pointers, not shapes: only the shared instance is written as "Cube", and a separate
    // mesh with the same triangles goes on to the asset lookup.
    for (const auto& [name, type] : render::kPrimitives)
        if (Mesh::Shared(type) == v) return name;
    return detail::AssetPathJson(v.get(), w);
}

}  // namespace eng::content
