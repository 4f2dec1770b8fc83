// Shader program binaries on disk.
#include "render/detail/ProgramCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/Files.h"
#include "core/Log.h"
#include "render/detail/Gl.h"

namespace eng::render::detail {
namespace {

// Keeps linked shader programs on disk so that a later start can skip compiling them. Key hashes
// the driver's identity and both shader sources; Load looks up the file of that key, checks it and
// hands the binary to GL; after a false return the caller compiles and can pass the linked program
// to Store under the same key. The constructor queries GL, so a context must be current by then,
// and without a folder or binary formats the cache stays off and both calls do nothing.
uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

#ifndef __EMSCRIPTEN__  // WebGL keeps no program binaries
constexpr char kMagic[8] = {'M', 'H', 'P', 'R', 'O', 'G', '1', '\n'};
// Offsets in the file: magic 0, key 8, format 16, length 20, checksum 24, binary from 32. Store
// appends in this order and Load reads at these offsets, so change them together.
constexpr size_t kHeader = 32;  // magic, key, format, length, checksum
// Far above any program's binary, low enough that a damaged file cannot exhaust memory.
constexpr size_t kCap = size_t(16) << 20;

template <class T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof(v));
}

// Copies the bytes out because the offset need not be aligned for T. The caller makes sure that at
// + sizeof(T) lies within the string.
template <class T>
T Get(const std::string& in, size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof(v));
    return v;
}

// A cache needs no durability: a file lost or cut short in a crash is found damaged and made
// again. It is written beside its name and renamed, so no reader sees half of it.
bool WriteQuickly(const std::string& path, const std::string& data) {
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep two writers of the same key, in one process or several,
    // off each other's temporary file.
    const std::string tmp = fmt::format("{}.tmp-{}-{}", path, ::getpid(), counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok =
        ::close(fd) == 0 && done == data.size() && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}
#endif

}  // namespace

ProgramCache::ProgramCache(std::string folder) : folder_(std::move(folder)) {
#ifndef __EMSCRIPTEN__
    if (folder_.empty()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // A context that does not know the query raises an error and leaves formats at 0; the error is
    // cleared here so that later checks do not trip over it.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (formats <= 0) return;
    auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    driver_ = text(GL_VENDOR) + '\n' + text(GL_RENDERER) + '\n' + text(GL_VERSION);
    enabled_ = true;
#endif
}

// Hashing size() + 1 bytes takes in the terminating zero, which separates the parts: "ab" with "c"
// and "a" with "bc" give different input. A driver update changes the key, so old binaries are no
// longer looked up.
uint64_t ProgramCache::Key(const std::string& vertex, const std::string& fragment) const {
    uint64_t h = Fnv("magnethop-program 1", 19);
    h = Fnv(driver_.data(), driver_.size() + 1, h);
    h = Fnv(vertex.data(), vertex.size() + 1, h);
    return Fnv(fragment.data(), fragment.size(), h);
}

std::string ProgramCache::PathOf(uint64_t key) const {
    return fmt::format("{}/{:016x}.program", folder_, key);
}

bool ProgramCache::Load(uint64_t key, uint32_t program) {
#ifdef __EMSCRIPTEN__
    (void)key;
    (void)program;
    return false;
#else
    if (!enabled_) return false;
    std::string bytes;
    if (files::ReadFile(PathOf(key), kCap, bytes) != files::ReadStatus::Ok) return false;
    // The size test must come first: the reads after it rely on a whole header being there.
    bool sound = bytes.size() >= kHeader && std::memcmp(bytes.data(), kMagic, 8) == 0 &&
                 Get<uint64_t>(bytes, 8) == key &&
                 Get<uint32_t>(bytes, 20) == bytes.size() - kHeader &&
                 Get<uint64_t>(bytes, 24) == Fnv(bytes.data() + kHeader, bytes.size() - kHeader);
    GLint linked = 0;
    if (sound) {
        glProgramBinary(program, Get<uint32_t>(bytes, 16), bytes.data() + kHeader,
                        static_cast<GLsizei>(bytes.size() - kHeader));
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    bool clean = true;
    while (glGetError() != GL_NO_ERROR) clean = false;
    if (sound && linked && clean) {
        ++loads_;
        return true;
    }
    // Damaged, or refused by this driver: it is compiled and written again.
    ++rejects_;
    return false;
#endif
}

void ProgramCache::Store(uint64_t key, uint32_t program) {
#ifdef __EMSCRIPTEN__
    (void)key;
    (void)program;
#else
    if (!enabled_) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // Leaves room for the header, so the file stays within the cap Load reads with: at most
    // 16777216 - 32 = 16777184 bytes of binary.
    if (length <= 0 || static_cast<size_t>(length) > kCap - kHeader) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    bool clean = true;
    while (glGetError() != GL_NO_ERROR) clean = false;
    if (!clean || written <= 0) return;
    std::string data;
    data.reserve(kHeader + static_cast<size_t>(written));
    data.append(kMagic, 8);
    Put<uint64_t>(data, key);
    Put<uint32_t>(data, format);
    Put<uint32_t>(data, static_cast<uint32_t>(written));
    Put<uint64_t>(data, Fnv(binary.data(), static_cast<size_t>(written)));
    data.append(binary.data(), static_cast<size_t>(written));
    // A failure here is not handled on its own; the write below then fails and reports it.
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (WriteQuickly(PathOf(key), data)) {
        ++stores_;
    } else if (stores_ == 0) {
        // Reached only when no write has succeeded yet. Turning the cache off keeps the message to
        // one per cache; after a first success, a failed write is dropped silently and later ones
        // are still tried.
        log::Info(
            fmt::format("shader cache: cannot write into '{}'; shaders are compiled at "
                        "every start",
                        folder_));
        enabled_ = false;
    }
#endif
}

}  // namespace eng::render::detail
