// Makes the render types loadable from files: Camera, Light, MeshFilter, MeshRenderer and
// SceneLighting by their field names; materials as assets ("materials/red.material.json", or a
// record written in place); meshes by primitive name ("Cube"), as assets
// ("meshes/tree.mesh.json") or in place, both as {"parts": [{"primitive", "position",
// "rotation", "scale"}]} with one sub-mesh per part. Safe to call repeatedly.
//
// Include this header where a reflected field holds a std::shared_ptr<Material> or <Mesh>.
#pragma once

#include <memory>

#include "content/Codec.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace eng::render {

void RegisterRenderTypes();

}  // namespace eng::render

namespace eng::content {

template <>
struct Codec<std::shared_ptr<Material>> {
    static void Read(const Json& j, std::shared_ptr<Material>& v, ReadContext& c);
    static Json Write(const std::shared_ptr<Material>& v, WriteContext& w);
    static bool Equal(const std::shared_ptr<Material>& a, const std::shared_ptr<Material>& b) {
        return a == b;
    }
    static void Remap(std::shared_ptr<Material>&, const RemapTable&) {}
};

template <>
struct Codec<std::shared_ptr<Mesh>> {
    static void Read(const Json& j, std::shared_ptr<Mesh>& v, ReadContext& c);
    static Json Write(const std::shared_ptr<Mesh>& v, WriteContext& w);
    static bool Equal(const std::shared_ptr<Mesh>& a, const std::shared_ptr<Mesh>& b) {
        return a == b;
    }
    static void Remap(std::shared_ptr<Mesh>&, const RemapTable&) {}
};

}  // namespace eng::content
