// The engine every fuzz target of a process shares: all game types registered, the shipped
// assets as the asset root (read only), logging silent. Loads go through the same database,
// so assets a fuzzed file names (prefabs, textures, clips) are read once and kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "content/AssetDatabase.h"
#include "core/Engine.h"

namespace fuzz {

class World {
  public:
    static World& Get();
    /// Ends the shared world (its engine), so a target can make an engine of its own; the
    /// next Get makes a fresh one.
    static void Release();

    eng::Engine& engine() { return engine_; }
    eng::content::AssetDatabase& assets() { return *assets_; }

    /// Loads the bytes as a file of the named asset kind at `path` (which decides the folder
    /// relative paths start from), as the database would, and frees what it made. Content
    /// errors are the expected outcome of most inputs and are dropped.
    void LoadAs(const char* kindName, const std::string& path, const uint8_t* data, size_t size);

    /// Frees what loads leave in the engine between inputs.
    void Sweep();

  private:
    World();
    eng::Engine engine_;
    eng::content::AssetDatabase* assets_ = nullptr;
};

}  // namespace fuzz
