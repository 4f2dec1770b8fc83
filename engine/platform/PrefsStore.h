// The preference store: the player's saved progress, a flat map of keys to 32-bit integers kept
// in one small JSON file. Needs no engine, so the app can open it before anything else.
//
// Durability: every change (SetInt, SetInts, DeleteKey, DeleteAll) is written atomically (a fresh
// temporary file, fsync, rename over the old file, fsync of the directory), so a crash or a kill
// at any moment leaves the old file or the new one, never a torn one. SetInts changes several
// keys in one write, so they never reach the disk apart. By default a change is on disk when the
// call returns. WriteInBackground() hands the writes to a thread of the store instead, so that a
// save costs a frame nothing: each change queues the whole new file, the thread writes the
// latest one queued (a change made while it writes waits for the next write, so the file on disk
// is always one of the states the game was in, in order), and Flush() (or destroying the store)
// waits until the latest change is on disk.
// One writer: the store holds "<file>.lock"; a second process opening the same file reads it
// but keeps its own changes in memory (with a warning), and so does a process that finds the
// lock is no file it could lock (a folder, a link). A damaged file is moved aside as
// "<file>.bad-<timestamp>" with a warning and the store starts from defaults; a file that
// cannot be read at all (no permission, not a regular file, too large) is left alone and the
// store runs in memory only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

/// A key the game stores, with the range it reads it in.
struct PrefsKey {
    std::string name;
    int32_t min = INT32_MIN, max = INT32_MAX;
};

class PrefsStore {
  public:
    /// A store backed by the file at `path`: its folders are made and its lock taken at once,
    /// the file itself is written on the first change. An empty path keeps everything in
    /// memory only (tests, tools). With `keys`, reading the file logs every key it does not
    /// know (kept, unused) and clamps every value outside its key's range, saying so; a key
    /// given twice is logged too (the last value holds).
    explicit PrefsStore(std::string path, std::vector<PrefsKey> keys = {});

    /// XDG_DATA_HOME/magnethop/prefs.json, or ~/.local/share/magnethop/prefs.json without it.
    static std::string DefaultPath();

    /// Reads a preference file's text: a flat JSON object of 32-bit integers. False with the
    /// reason ("is not valid JSON", "holds 'level' = "3", not a 32-bit integer") otherwise.
    static bool Parse(const std::string& text, std::map<std::string, int32_t>& out,
                      std::string& why);
    /// As Parse, and `repeated` gets each key the object holds more than once, with how often.
    static bool Parse(const std::string& text, std::map<std::string, int32_t>& out,
                      std::string& why, std::map<std::string, int>& repeated);

    /// The stored value, or `defaultValue` when the key is absent.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    /// From now on changes are written by a thread of the store (see above). Builds without
    /// threads keep writing at once.
    void WriteInBackground();
    bool writesInBackground() const { return background_; }
    /// Waits until every change so far is on disk. False (after an error in the log) when the
    /// latest write failed.
    bool Flush();
    /// Logs, on the calling thread, a write the background thread could not make (the game's
    /// frame calls it: the log is not for other threads).
    void ReportBackgroundErrors();

    /// Stores the value and writes the file (before returning, unless writing in the
    /// background). Returns false (and logs an error) when the file could not be written; the
    /// value is kept in memory either way. In the background a failure is logged when it happens.
    bool SetInt(const std::string& key, int32_t value);
    /// Stores several values in one atomic write: the file holds all of them or none.
    bool SetInts(std::initializer_list<std::pair<std::string, int32_t>> values);
    bool HasKey(const std::string& key) const;
    /// Removes the key (and writes the file) if present.
    bool DeleteKey(const std::string& key);
    /// Removes every key and writes an empty file.
    bool DeleteAll();
    /// Makes the stored values exactly `values`, in one atomic write (nothing when they are
    /// already): the file goes from the old values to the new without anything in between.
    bool ReplaceAll(const std::map<std::string, int32_t>& values);

    const std::string& path() const { return path_; }
    const std::map<std::string, int32_t>& values() const { return values_; }
    /// Where the damaged file found at start-up was moved to; empty when none was.
    const std::string& movedAsidePath() const { return movedAside_; }
    /// True when changes stay in memory although a path was given: another process holds the
    /// file, or it could not be read. `memoryOnlyReason()` says which.
    bool memoryOnly() const { return memoryOnly_; }
    const std::string& memoryOnlyReason() const { return memoryOnlyReason_; }
    /// Number of durable writes made (a write per change; in the background, changes queued
    /// while a write was on its way share the next one).
    int64_t writeCount() const { return writeCount_.load(); }

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

  private:
    bool Lock();
    void Load();
    /// Logs what the loaded values do not fit (unknown keys, values out of range, repeats) and
    /// clamps the values.
    void Review(const std::map<std::string, int>& repeated);
    void MoveAside(const std::string& why);
    void RunInMemory(const std::string& why);
    bool Write();
    /// The file's text for the values now, into `out` (its room kept: no allocation once warm).
    void Render(std::string& out) const;
    void WriterLoop();
    void StopWriter();

    std::string path_;
    std::vector<PrefsKey> keys_;
    std::map<std::string, int32_t> values_;
    std::string movedAside_;
    bool memoryOnly_ = false;
    std::string memoryOnlyReason_;
    int lockFd_ = -1;
    std::atomic<int64_t> writeCount_{0};

    // Background writing: the latest text queued and the one being written, swapped in turn.
    bool background_ = false;
    std::unique_ptr<std::thread> writer_;
    int writerPid_ = 0;  // a forked copy of the process has no writer thread
    std::mutex mutex_;
    std::condition_variable wake_, written_;
    std::string queued_, writing_;
    uint64_t queuedSerial_ = 0, writtenSerial_ = 0;
    bool stop_ = false;
    bool lastWriteFailed_ = false;
    std::string failure_;  // a failed write's message, until the game's thread logs it
    std::atomic<bool> failed_{false};
};

}  // namespace eng
