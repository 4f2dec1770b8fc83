// Reading and writing files safely. Every file the game reads comes through ReadFile: only a
// regular file, never through a final symbolic link, never blocking on a FIFO or a device, and
// never larger than the cap of its kind. Every file it writes goes through WriteFileAtomic: a
// fresh temporary file beside the target (created exclusively, so two writers never share one),
// synced, then renamed over the target, so a crash leaves the old file or the new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::files {

/// Size caps by kind of file, in bytes: far above any real file of the kind, low enough that a
/// hostile or damaged one cannot exhaust memory.
inline constexpr size_t kContentCap = size_t(16) << 20;  ///< JSON content: scenes, prefabs, records
inline constexpr size_t kImageCap = size_t(32) << 20;    ///< PNG and other images
inline constexpr size_t kSoundCap = size_t(64) << 20;    ///< WAV and Ogg clips
inline constexpr size_t kFontCap = size_t(32) << 20;     ///< TrueType fonts
inline constexpr size_t kReplayCap = size_t(16) << 20;   ///< replay files
inline constexpr size_t kPrefsCap = size_t(1) << 20;     ///< the preference file

enum class ReadStatus {
    Ok,
    Missing,  ///< no such file (or no such folder): a first start, not damage
    Refused,  ///< not a regular file, a symbolic link, too large, or unreadable
};

/// Reads the whole file at `path` into `out`. On anything but Ok, `error` (when given) says
/// why, naming the path: "cannot read 'x': it is a FIFO, not a regular file".
ReadStatus ReadFile(const std::string& path, size_t cap, std::string& out,
                    std::string* error = nullptr);

/// Writes `data` to `path` atomically and durably (folders made as needed): a temporary
/// "<path>.tmp-<unique>" created exclusively without following links, fsync, rename over
/// `path`, fsync of the folder. False with `error` naming the path and the failed step.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

/// Opens `path` for appending (created 0644 with its folders), without following a final
/// symbolic link and refusing anything but a regular file. The descriptor, or -1 with `error`.
int OpenForAppend(const std::string& path, std::string* error = nullptr);

/// fsync of a folder, so renames and new entries in it survive a power cut.
bool SyncDirectory(const std::string& dir);

/// The folder part of a path ("." for a bare file name).
std::string ParentDir(const std::string& path);

/// Removes temporary files WriteFileAtomic left beside `path` when a writer was killed. Only
/// safe while no other process writes `path` (the caller holds its lock). Returns how many.
int RemoveStaleTemporaries(const std::string& path);

}  // namespace eng::files
