// Inspector: a live view of the running scene for level designers, in the window only.
//
// F4 opens it over the game: the scene tree (names, active state, components) and the selected
// object's transform and reflected fields with their values, read afresh every drawn frame.
// P (or Pause) pauses the game and resumes it; F6 pauses it, then steps one frame per press.
// Closed and running it has no overlay pass and does no work at all; headless runs never make
// one. It reads the scene and never changes it.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "content/Json.h"
#include "core/Engine.h"
#include "core/Handle.h"
#include "render/Display.h"
#include "render/Draw2D.h"

namespace aids {

class Inspector {
  public:
    Inspector() = default;
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    /// Listens to the window's keys (valid until destroyed).
    void Install();
    void OnKey(eng::render::Key key, bool repeat = false);

    bool open() const { return open_; }
    void SetOpen(bool open);
    bool paused() const { return paused_; }
    void SetPaused(bool paused);
    /// True once per frame step asked for while paused: the frame loop then runs one frame.
    bool TakeStep();
    /// Selects the first object whose path is `path` or ends with "/" + `path`, as soon as one
    /// exists (a level that loads later is found when it does).
    void SelectPath(std::string path);

    struct Row {
        eng::Ref<eng::GameObject> object;
        int depth = 0;
        bool hasChildren = false;
        bool expanded = false;
    };
    enum class LineKind { Title, Info, Component, Field };
    struct Line {
        LineKind kind;
        std::string text;   ///< the title, info or component header; a field's name
        std::string value;  ///< a field's value as shown
    };

    /// The visible tree: roots of the persistent and the loaded scene, and the children of
    /// every expanded object, depth first. Rebuilt from the live scenes.
    const std::vector<Row>& Refresh();
    const std::vector<Row>& rows() const { return rows_; }
    eng::GameObject* selected() const { return selected_.get(); }
    int selectedRow() const;
    /// The selected object's lines: its path, flags, transform, then every component with its
    /// reflected fields and their current values.
    std::vector<Line> FieldLines() const;
    /// One tree row as shown ("▾ Head  SphereCollider · Rigidbody").
    static std::string RowText(const Row& row);
    /// A value as the inspector shows it: numbers to 3 decimals, arrays in brackets.
    static std::string FormatValue(const eng::content::Json& value);

    /// The overlay pass: the panel when open, a "paused" badge while paused.
    void Draw();

  private:
    /// A tree row's pieces, each drawn in a colour of its own.
    struct RowParts {
        std::string fold, name, state, components;
    };
    static RowParts PartsOf(const Row& row);

    void UpdatePass();
    void Select(eng::GameObject* go);
    void Move(int delta);
    void ResolvePendingPath();

    bool open_ = false;
    bool paused_ = false;
    int steps_ = 0;
    eng::render::KeyListenerId keyListener_ = 0;
    eng::render::OverlayPassId pass_ = 0;
    std::vector<Row> rows_;
    std::unordered_set<const eng::GameObject*> expanded_;
    eng::Ref<eng::GameObject> selected_;
    std::string selectedPath_;
    std::string pendingPath_;
    int treeScroll_ = 0;
    int fieldScroll_ = 0;
};

}  // namespace aids
