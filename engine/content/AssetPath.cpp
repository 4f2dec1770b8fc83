/*
 * Turns an asset path into one normal form and then into a file under the asset root.
 * NormalizeAssetPath works on the text alone and refuses absolute paths and '..' parts;
 * ConfinePath calls it first, then resolves links on disk and compares the result with the
 * resolved root. The text check cannot see links, so both stages are needed. Refusals are thrown
 * as ContentError.
 */
#include "content/AssetPath.h"

#include <fmt/format.h>

#include "content/ContentError.h"

namespace eng::content {

std::string NormalizeAssetPath(std::string_view path) {
    if (path.empty()) throw ContentError("empty asset path");
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':'))
        throw ContentError(
            fmt::format("asset path '{}' is absolute; paths are relative to the asset root", path));
    if (path.find('\0') != std::string_view::npos)
        throw ContentError("asset path contains a NUL byte");
    std::string out;
    size_t start = 0;
    // Both kinds of slash separate parts, so "a\./b/" splits into "a", ".", "b" and an empty part,
    // and comes out as "a/b".
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..")
            throw ContentError(fmt::format("asset path '{}' leaves the asset root", path));
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    if (out.empty()) throw ContentError(fmt::format("asset path '{}' names no file", path));
    return out;
}

std::filesystem::path ConfinePath(const std::filesystem::path& root, std::string_view path) {
    namespace fs = std::filesystem;
    std::string norm = NormalizeAssetPath(path);
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) throw ContentError(fmt::format("asset root '{}' is unreadable", root.string()));
    fs::path file = base / norm;
    fs::path real = fs::weakly_canonical(file, ec);
    if (ec) return file;
    // Compare whole components, so "/assets2" is not inside "/assets".
    auto b = base.begin();
    auto r = real.begin();
    // With the root at /srv/assets, a link resolving to /srv/other/x matches on "/" and "srv" and
    // is refused at "other".
    for (; b != base.end(); ++b, ++r) {
        if (b->empty() && std::next(b) == base.end()) break;  // trailing separator
        if (r == real.end() || *r != *b)
            throw ContentError(
                fmt::format("asset path '{}' leads out of the asset root through a link", path));
    }
    return real;
}

}  // namespace eng::content
