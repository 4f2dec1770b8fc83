// A throw-away asset folder for one test, filled from strings.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace eng::testing {

// Builds a uniquely named folder under the system's temporary directory, writes the given
// path-to-text map into it, and deletes it with the object. The tree on disk lives only as long as
// the instance, so a test must keep it alive while anything still reads from root().
class TempAssets {
  public:
    using Files = std::map<std::string, std::string>;
    explicit TempAssets(const Files& files = {}) {
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("mh_content_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        // A process id can come round again, so a folder left by an earlier run is cleared first.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        // Written before the caller's files, so a "project.json" among them replaces this default.
        Write("project.json", R"({"tags": ["Player"]})");
        for (auto& [path, text] : files) Write(path, text);
    }
    ~TempAssets() {
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& path, const std::string& text) const {
        std::filesystem::path p = root_ / path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string root() const { return root_.string(); }
    std::filesystem::path path() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace eng::testing
