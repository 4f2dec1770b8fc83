// What reading a content file carries along: the file's name for messages, the JSON path being
// read, the asset database, and the object references that are resolved once the whole file is
// built (references may point forwards).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/Json.h"

namespace eng {
class GameObject;
class Object;
}  // namespace eng

namespace eng::content {

class AssetDatabase;

/// Original-to-copy table of an instantiation.
using RemapTable = std::unordered_map<const Object*, Object*>;

class ReadContext {
  public:
    /// file: the name errors start with ("assets/scenes/Main.scene.json").
    ReadContext(std::string file, AssetDatabase* assets)
        : file_(std::move(file)), assets_(assets) {}

    const std::string& file() const { return file_; }
    AssetDatabase* assets() const { return assets_; }

    void Push(std::string_view key) { path_.push_back(EscapePointerToken(key)); }
    void Push(size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }
    /// The JSON pointer being read ("/objects/0/name"; "" at the top).
    std::string Pointer() const;

    /// The JSON pointer where reading stopped when an exception other than a ContentError
    /// went through it (noted by the unwinding PathSteps); "" when none did.
    const std::string& unwoundAt() const { return unwoundAt_; }
    void NoteUnwinding() {
        if (!unwinding_) unwoundAt_ = Pointer();
        unwinding_ = true;
    }

    /// Throws ContentError "<file>: <pointer>: <what>".
    [[noreturn]] void Fail(std::string_view what) const;
    [[noreturn]] void FailAt(const std::string& pointer, std::string_view what) const;

    /// False where no object of the same file can be named (data assets).
    bool objectsAllowed() const { return objectsAllowed_; }
    void SetObjectsAllowed(bool allowed) { objectsAllowed_ = allowed; }

    /// A reference to an object of this file by path, resolved after the build. `assign` gets
    /// the object and returns "" or what was wrong with it ("object 'X' has no Text").
    void DeferObject(std::string objectPath, std::function<std::string(GameObject&)> assign);

    /// Resolves the deferred references against the file's objects by path; throws on the first
    /// dangling one.
    void ResolveDeferred(const std::unordered_map<std::string, GameObject*>& objects);

  private:
    struct Deferred {
        std::string pointer;
        std::string objectPath;
        std::function<std::string(GameObject&)> assign;
    };
    std::string file_;
    AssetDatabase* assets_;
    std::vector<std::string> path_;
    std::vector<Deferred> deferred_;
    bool objectsAllowed_ = true;
    std::string unwoundAt_;
    bool unwinding_ = false;
};

/// Pushes a JSON path step for the scope.
class PathStep {
  public:
    PathStep(ReadContext& c, std::string_view key)
        : c_(c), exceptions_(std::uncaught_exceptions()) {
        c_.Push(key);
    }
    PathStep(ReadContext& c, size_t index) : c_(c), exceptions_(std::uncaught_exceptions()) {
        c_.Push(index);
    }
    ~PathStep() {
        // The innermost step an exception leaves through is where reading stopped.
        if (std::uncaught_exceptions() > exceptions_) c_.NoteUnwinding();
        c_.Pop();
    }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;

  private:
    ReadContext& c_;
    int exceptions_;
};

/// What writing a file needs: how to name objects and assets.
class WriteContext {
  public:
    explicit WriteContext(AssetDatabase* assets) : assets_(assets) {}
    AssetDatabase* assets() const { return assets_; }
    /// Paths of the objects being written (the file's own objects).
    std::unordered_map<const GameObject*, std::string> objectPaths;
    /// How a reference to obj is written: its path in the file, a template's asset path, or null
    /// (with a warning) for an object outside the file.
    Json ObjectReference(const GameObject* obj) const;

  private:
    AssetDatabase* assets_;
};

}  // namespace eng::content
