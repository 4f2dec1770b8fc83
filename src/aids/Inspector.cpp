// The inspector's model: the live tree, the selection, the keys and the selected object's
// field lines. Its panel is drawn in InspectorPanel.cpp.
#include "aids/Inspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "content/AssetDatabase.h"
#include "content/ReadContext.h"
#include "content/Reflection.h"
#include "core/Layers.h"
#include "core/Log.h"
#include "core/Transform.h"

using namespace eng;

namespace aids {
namespace {

// Visits the persistent scene's roots before the active scene's. The tree rows, the path search
// and the reference paths all use this order, so the first match of a path search is the one
// nearest the top of the tree.
template <class F>
void ForEachRoot(F&& f) {
    Engine& e = Engine::Current();
    for (Scene* scene : {&e.persistentScene(), &e.activeScene()})
        for (Transform* root : scene->roots()) f(*root);
}

/// Walks the live scenes depth first with each object's path.
template <class F>
void WalkWithPaths(Transform& t, std::string& path, F&& f) {
    // One string serves the whole walk: each level appends its name and cuts it back on return.
    // For B under A the callback sees "A", then "A/B", and a caller that passes an empty path gets
    // it back empty.
    const size_t keep = path.size();
    if (!path.empty()) path += '/';
    path += t.gameObject().name();
    f(t.gameObject(), path);
    for (Transform* child : t.children()) WalkWithPaths(*child, path, f);
    path.resize(keep);
}

// The tail has to begin at a path step: "Level/Car/Wheel" matches "Car/Wheel" and "Wheel" but not
// "heel". The size test comes first so that the subtraction cannot wrap below zero.
bool PathMatches(const std::string& full, const std::string& tail) {
    if (full == tail) return true;
    return full.size() > tail.size() && full[full.size() - tail.size() - 1] == '/' &&
           full.compare(full.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Number(double v) {
    if (!std::isfinite(v)) return fmt::format("{}", v);
    // Three decimals guarantee a point for the stripping to stop at, so 100 goes from "100.000" to
    // "100." to "100" and keeps its own zeros.
    std::string s = fmt::format("{:.3f}", v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A small negative such as -0.0001 rounds to "-0.000" and is stripped to "-0".
    return s == "-0" ? "0" : s;
}

/// Field writers warn about references they cannot name in a file; a live view shows those
/// as "none" quietly.
class QuietLog {
  public:
    // The minimum level is global to the log, so it is changed only for this object's lifetime;
    // the destructor restores it on every way out, exceptions included.
    QuietLog() : level_(log::MinLevel()) { log::SetMinLevel(log::Level::Error); }
    ~QuietLog() { log::SetMinLevel(level_); }

  private:
    log::Level level_;
};

}  // namespace

// The listener and the pass both call back into this object, so neither may outlive it. The pass
// is removed only while an engine still exists.
Inspector::~Inspector() {
    if (keyListener_) render::RemoveKeyListener(keyListener_);
    if (pass_ && Engine::TryCurrent()) render::RemoveOverlayPass(pass_);
}

// A non-zero id means the listener is already in place, so a second call adds nothing.
void Inspector::Install() {
    if (!keyListener_)
        keyListener_ = render::AddKeyListener([this](render::Key k, bool repeat) { OnKey(k, repeat); });
}

void Inspector::SetOpen(bool open) {
    open_ = open;
    // Opening with no selection starts on the first row, unless a path from SelectPath is still
    // waiting for its object.
    if (open_ && !selected_ && pendingPath_.empty()) {
        Refresh();
        if (!rows_.empty()) Select(rows_.front().object.get());
    }
    // Passes draw in the order they were added: opening adds the panel again, over whatever
    // overlay (the game's HUD) came since.
    if (open_ && pass_) {
        render::RemoveOverlayPass(pass_);
        // With the id back at 0, UpdatePass below sees no pass and adds a new one at the end of
        // the order.
        pass_ = 0;
    }
    UpdatePass();
}

void Inspector::SetPaused(bool paused) {
    paused_ = paused;
    // Steps that were asked for but not yet run are dropped on resume, or the next pause would
    // begin by running them.
    if (!paused_) steps_ = 0;
    UpdatePass();
}

// Each call uses up one step: three F6 presses queued while paused give three true results, then
// false.
bool Inspector::TakeStep() {
    if (!paused_ || steps_ == 0) return false;
    --steps_;
    return true;
}

// Only stores the path. The search runs in Refresh, so the object need not exist yet, and when
// found it replaces the current selection.
void Inspector::SelectPath(std::string path) {
    pendingPath_ = std::move(path);
}

// Keeps one rule: a pass exists exactly while the panel is open or the game is paused. Calling it
// with nothing changed does nothing.
void Inspector::UpdatePass() {
    const bool want = open_ || paused_;
    if (want && !pass_) {
        pass_ = render::AddOverlayPass([this] { Draw(); });
    } else if (!want && pass_) {
        render::RemoveOverlayPass(pass_);
        pass_ = 0;
    }
}

void Inspector::OnKey(render::Key key, bool repeat) {
    using render::Key;
    // These keys work with the panel closed too; the ones after the open_ test belong to the tree
    // and the fields.
    switch (key) {
        case Key::F4:
            if (!repeat) SetOpen(!open_);
            return;
        case Key::P:
        case Key::Pause:
            if (!repeat) SetPaused(!paused_);
            return;
        case Key::F6:
            // The first press only pauses. Repeats are not filtered here, so holding the key
            // queues further steps.
            if (!paused_)
                SetPaused(true);
            else
                ++steps_;
            return;
        default:
            break;
    }
    if (!open_) return;
    // The rows may date from an earlier frame; rebuilding them first makes the row index below fit
    // the live scene.
    Refresh();
    const int row = selectedRow();
    switch (key) {
        case Key::Up: Move(-1); break;
        case Key::Down: Move(1); break;
        // A delta of the whole row count overshoots on purpose; Move clamps it to the first or
        // last row.
        case Key::Home: Move(-static_cast<int>(rows_.size())); break;
        case Key::End: Move(static_cast<int>(rows_.size())); break;
        case Key::PageUp: fieldScroll_ = std::max(0, fieldScroll_ - 10); break;
        // No upper bound here, as the number of lines that fit is known only to Draw, which clamps
        // the value.
        case Key::PageDown: fieldScroll_ += 10; break;
        case Key::Right:
            if (row < 0 || !rows_[row].hasChildren) break;
            if (!rows_[row].expanded) {
                expanded_.insert(rows_[row].object.get());
            } else {
                Refresh();
                // Rows are in depth-first order, so the row after an expanded parent is its first
                // child.
                Move(1);
            }
            break;
        case Key::Left:
            if (row < 0) break;
            if (rows_[row].expanded) {
                // Folding the selected row itself lasts, because Refresh reopens only the
                // ancestors of the selection.
                expanded_.erase(rows_[row].object.get());
            } else if (Transform* parent = rows_[row].object->transform().parent()) {
                Select(&parent->gameObject());
            }
            break;
        case Key::Enter:
            if (row < 0 || !rows_[row].hasChildren) break;
            if (rows_[row].expanded)
                expanded_.erase(rows_[row].object.get());
            else
                expanded_.insert(rows_[row].object.get());
            break;
        default:
            break;
    }
    Refresh();
}

void Inspector::Select(GameObject* go) {
    // Selecting the same object again keeps the field scroll where it is.
    if (go == selected_.get()) return;
    selected_ = go;
    // The path is kept beside the reference so that the object can be searched for again once the
    // reference is empty.
    selectedPath_ = go ? go->Path() : std::string();
    fieldScroll_ = 0;
}

void Inspector::Move(int delta) {
    if (rows_.empty()) return;
    const int last = static_cast<int>(rows_.size()) - 1;
    // Without a selected row the move counts from row 0. With 5 rows and row 3 selected, End gives
    // 3 + 5 = 8, clamped to 4.
    const int from = std::max(selectedRow(), 0);
    Select(rows_[std::clamp(from + delta, 0, last)].object.get());
}

// Gives -1 when nothing is selected or the object is not among the rows of the last Refresh;
// callers test for it before indexing.
int Inspector::selectedRow() const {
    const GameObject* s = selected_.get();
    if (!s) return -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].object.get() == s) return static_cast<int>(i);
    return -1;
}

void Inspector::ResolvePendingPath() {
    if (selected_ || selectedPath_.empty()) {
        // still there, or nothing was lost
    } else if (pendingPath_.empty()) {
        pendingPath_ = selectedPath_;  // the scene was reloaded: find the same object again
    }
    // A path that finds nothing stays pending and is tried again on every Refresh.
    if (pendingPath_.empty()) return;
    GameObject* found = nullptr;
    std::string path;
    ForEachRoot([&](Transform& root) {
        // The walk cannot be stopped early, so the flag skips the remaining roots and keeps the
        // first match.
        if (found) return;
        WalkWithPaths(root, path, [&](GameObject& go, const std::string& p) {
            if (!found && PathMatches(p, pendingPath_)) found = &go;
        });
    });
    if (!found) return;
    pendingPath_.clear();
    for (Transform* t = found->transform().parent(); t; t = t->parent())
        expanded_.insert(&t->gameObject());
    Select(found);
}

// Rebuilds rows_ in place, so row references and indexes taken before the call no longer hold. The
// pending path is resolved first because the selection decides which ancestors get opened.
const std::vector<Inspector::Row>& Inspector::Refresh() {
    ResolvePendingPath();
    // The selection stays in view when it moves in the tree (the ragdoll under the piece it
    // holds on to).
    if (GameObject* s = selected_.get())
        for (Transform* t = s->transform().parent(); t; t = t->parent()) expanded_.insert(&t->gameObject());
    rows_.clear();
    struct Walk {
        Inspector& self;
        void operator()(Transform& t, int depth) {
            GameObject& go = t.gameObject();
            Row row;
            row.object = &go;
            row.depth = depth;
            row.hasChildren = t.childCount() > 0;
            // An object that has lost its children may still be in the set, so the child test
            // comes first. The set's pointers serve as keys only and are not followed.
            row.expanded = row.hasChildren && self.expanded_.count(&go) > 0;
            self.rows_.push_back(row);
            if (row.expanded)
                for (Transform* child : t.children()) (*this)(*child, depth + 1);
        }
    } walk{*this};
    ForEachRoot([&](Transform& root) { walk(root, 0); });
    return rows_;
}

Inspector::RowParts Inspector::PartsOf(const Row& row) {
    RowParts p;
    GameObject* go = row.object.get();
    // A row whose object is gone yields empty parts, which draw as nothing.
    if (!go) return p;
    p.fold = !row.hasChildren ? "  " : row.expanded ? "\u25BE " : "\u25B8 ";
    p.name = go->name();
    if (!go->activeSelf()) p.state = " (inactive)";
    for (const auto& c : go->components()) {
        // The transform is left out of the list, since every object has one and FieldLines shows
        // it separately.
        if (c.get() == &go->transform() || c->isDestroyed()) continue;
        if (!p.components.empty()) p.components += " \u00B7 ";
        p.components += c->TypeName();
    }
    return p;
}

std::string Inspector::RowText(const Row& row) {
    const RowParts p = PartsOf(row);
    return p.fold + p.name + p.state + (p.components.empty() ? "" : "  " + p.components);
}

// Nested values recurse: an array of 1.5 and 2 reads "[1.5, 2]", an object with a = 1 reads "{a:
// 1}". Strings appear without quotes.
std::string Inspector::FormatValue(const content::Json& v) {
    using T = content::Json::value_t;
    switch (v.type()) {
        case T::null: return "none";
        case T::boolean: return v.get<bool>() ? "true" : "false";
        case T::number_integer: return fmt::format("{}", v.get<int64_t>());
        case T::number_unsigned: return fmt::format("{}", v.get<uint64_t>());
        case T::number_float: return Number(v.get<double>());
        case T::string: return v.get<std::string>();
        case T::array: {
            std::string s = "[";
            for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + FormatValue(v[i]);
            return s + "]";
        }
        case T::object: {
            std::string s = "{";
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                s += (first ? "" : ", ") + it.key() + ": " + FormatValue(it.value());
                first = false;
            }
            return s + "}";
        }
        default: return v.dump();
    }
}

std::vector<Inspector::Line> Inspector::FieldLines() const {
    std::vector<Line> lines;
    GameObject* go = selected_.get();
    if (!go) {
        lines.push_back({LineKind::Info, "Nothing selected", ""});
        return lines;
    }
    auto field = [&](const std::string& name, const std::string& value) {
        lines.push_back({LineKind::Field, name, value});
    };
    lines.push_back({LineKind::Title, go->Path(), ""});
    const std::string layer = layers::LayerToName(go->layer());
    // The first word is the object's own flag; one that is on under a switched-off parent reads
    // "active (a parent is off)". A layer without a name shows its number.
    lines.push_back({LineKind::Info,
                     fmt::format("{}{} \u00B7 layer {} \u00B7 tag {}",
                                 go->activeSelf() ? "active" : "inactive",
                                 go->activeSelf() && !go->activeInHierarchy() ? " (a parent is off)" : "",
                                 layer.empty() ? std::to_string(go->layer()) : layer, go->tag()),
                     ""});

    const Transform& t = go->transform();
    auto vec = [](const Vec3& v) {
        return "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + "]";
    };
    lines.push_back({LineKind::Component, t.TypeName(), ""});
    field("position", vec(t.position()));
    field("rotation", vec(t.eulerAngles()));
    field("localPosition", vec(t.localPosition()));
    field("localEulerAngles", vec(t.localEulerAngles()));
    field("localScale", vec(t.localScale()));
    field("children", std::to_string(t.childCount()));

    // References to live objects are shown by their paths.
    Engine& e = Engine::Current();
    content::WriteContext ctx(e.Get<content::AssetDatabase>());
    std::string path;
    // Every live object's path is entered before any field is written, since a reference may point
    // anywhere in either scene.
    ForEachRoot([&](Transform& root) {
        WalkWithPaths(root, path, [&](GameObject& o, const std::string& p) { ctx.objectPaths[&o] = p; });
    });
    QuietLog quiet;
    for (const auto& c : go->components()) {
        if (c.get() == &t || c->isDestroyed()) continue;
        lines.push_back({LineKind::Component, c->TypeName() + (c->enabled() ? "" : " (disabled)"), ""});
        const content::TypeReflection* refl = content::reflection::Of(*c);
        // A component without reflection data still shows its header, just no fields.
        if (!refl || !refl->fromComponent) continue;
        const void* self = refl->fromComponent(c.get());
        for (const auto& f : refl->fields) {
            std::string value;
            // A field that throws shows the message in angle brackets as its value, and the fields
            // after it are still listed.
            try {
                value = FormatValue(f->Write(self, ctx));
            } catch (const std::exception& ex) {
                value = std::string("<") + ex.what() + ">";
            }
            field(f->name(), value);
        }
    }
    return lines;
}

}  // namespace aids
