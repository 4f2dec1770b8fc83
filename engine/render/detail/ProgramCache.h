// Linked shader programs kept on disk between runs (glGetProgramBinary), so that a start skips
// compiling and linking them. One file per program, named after a hash of its sources and of
// the driver (vendor, renderer, version): a new driver or a changed shader never finds an old
// file. A file that is damaged, truncated, from another build or refused by the driver is
// compiled afresh and written again; a folder that cannot be written only costs the compile.
// Needs a current GL context. Nothing is cached where the driver offers no binary format.
#pragma once

#include <cstdint>
#include <string>

namespace eng::render::detail {

class ProgramCache {
  public:
    /// `folder` empty: a cache that never finds or keeps anything.
    explicit ProgramCache(std::string folder);

    /// The key of a program of these sources on the current context's driver.
    uint64_t Key(const std::string& vertex, const std::string& fragment) const;
    /// Loads the program of `key` into `program` (a fresh program object). False, leaving it
    /// unlinked, when there is none or it cannot be used.
    bool Load(uint64_t key, uint32_t program);
    /// Keeps `program` (linked with the retrievable hint) under `key`.
    void Store(uint64_t key, uint32_t program);
    /// Whether linking should ask for a retrievable binary.
    bool enabled() const { return enabled_; }

    int loads() const { return loads_; }
    int stores() const { return stores_; }
    int rejects() const { return rejects_; }
    /// The file a key is kept in.
    std::string PathOf(uint64_t key) const;

  private:
    std::string folder_;
    std::string driver_;
    bool enabled_ = false;
    int loads_ = 0, stores_ = 0, rejects_ = 0;
};

}  // namespace eng::render::detail
