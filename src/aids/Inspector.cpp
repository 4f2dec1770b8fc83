/*
 * Turns key presses into open, pause, selection and expansion state, and draws that state as an
 * overlay. OnKey and Draw both call Refresh before they use the tree; it resolves a remembered
 * path first and then rebuilds rows_ from the live scenes, so a row index means something only
 * until the next rebuild. The selection is held as an object reference plus its path text, which
 * lets it be found again after a scene reload. One overlay pass, managed by UpdatePass, serves
 * both the panel and the pause badge, while TakeStep hands queued frame steps to the frame loop.
 */
#include "aids/Inspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "content/AssetDatabase.h"
#include "content/ReadContext.h"
#include "content/Reflection.h"
#include "core/Layers.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "render/Screen.h"
#include "ui/FontAtlas.h"
#include "ui/UiSystem.h"

using namespace eng;

namespace aids {
namespace {

// Persistent roots come before those of the active scene. This order fixes both the row order of
// the tree and which object wins when several match a searched path.
template <class F>
void ForEachRoot(F&& f) {
    Engine& e = Engine::Current();
    for (Scene* scene : {&e.persistentScene(), &e.activeScene()})
        for (Transform* root : scene->roots()) f(*root);
}

/// Walks the live scenes depth first with each object's path.
template <class F>
void WalkWithPaths(Transform& t, std::string& path, F&& f) {
    // One string buffer is shared by the whole walk: each level appends its name and cuts back to
    // this length on the way out. The path given to f therefore changes after the call, and f must
    // copy it to keep it.
    const size_t keep = path.size();
    if (!path.empty()) path += '/';
    path += t.gameObject().name();
    f(t.gameObject(), path);
    for (Transform* child : t.children()) WalkWithPaths(*child, path, f);
    path.resize(keep);
}

// Matches whole path segments only. "Body/Head" matches the tail "Head" because a '/' stands just
// before it, while "Body/BigHead" has a 'g' there and fails. The size test must come first, since
// the index subtraction would wrap around for a shorter path.
bool PathMatches(const std::string& full, const std::string& tail) {
    if (full == tail) return true;
    return full.size() > tail.size() && full[full.size() - tail.size() - 1] == '/' &&
           full.compare(full.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Number(double v) {
    if (!std::isfinite(v)) return fmt::format("{}", v);
    std::string s = fmt::format("{:.3f}", v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

/// Field writers warn about references they cannot name in a file; a live view shows those
/// as "none" quietly.
class QuietLog {
  public:
    // The old level is read in the initializer, before the body raises it, and the destructor puts
    // it back on every way out of the scope, exceptions included. Errors still get logged.
    QuietLog() : level_(log::MinLevel()) { log::SetMinLevel(log::Level::Error); }
    ~QuietLog() { log::SetMinLevel(level_); }

  private:
    log::Level level_;
};

// Pieces of a tree row, drawn in their own colours.
struct RowParts {
    std::string fold, name, state, components;
};

// Returns empty parts when the row's object is gone, so callers need no check of their own. The
// transform is left out of the component list because every row would repeat it.
RowParts PartsOf(const Inspector::Row& row) {
    RowParts p;
    GameObject* go = row.object.get();
    if (!go) return p;
    // Leaves get two spaces in place of the arrow and its space, to keep names at one depth
    // roughly aligned.
    p.fold = !row.hasChildren ? "  " : row.expanded ? "\u25BE " : "\u25B8 ";
    p.name = go->name();
    if (!go->activeSelf()) p.state = " (inactive)";
    for (const auto& c : go->components()) {
        if (c.get() == &go->transform() || c->isDestroyed()) continue;
        if (!p.components.empty()) p.components += " \u00B7 ";
        p.components += c->TypeName();
    }
    return p;
}

// Colours of the panel (straight alpha).
const Color kPanel(0.04f, 0.05f, 0.09f, 0.74f);
const Color kBar(0.10f, 0.13f, 0.24f, 0.92f);
const Color kSelection(0.22f, 0.42f, 0.95f, 0.75f);
const Color kText(1.0f, 1.0f, 1.0f, 1.0f);
// Besides help and info lines, this marks the names of objects that are not active in the
// hierarchy.
const Color kDim(0.62f, 0.64f, 0.70f, 1.0f);
const Color kComponent(0.55f, 0.82f, 1.0f, 1.0f);
const Color kHeader(1.0f, 0.84f, 0.40f, 1.0f);
const Color kFieldName(0.74f, 0.78f, 0.88f, 1.0f);
const Color kPaused(0.95f, 0.35f, 0.30f, 0.92f);

/// Draws text with its baseline at pen.y, cut with an ellipsis at maxX; returns the end x.
float DrawText(ui::DrawList& dl, ui::FontAtlas& font, render::TextureId tex, int px, Vec2 pen,
               const std::string& text, const Color& color, float maxX) {
    // Decodes UTF-8 by hand. The lead byte tells how many bytes follow and the shifted mask strips
    // its length bits: E2 96 BE has two extra bytes, starts as 2, and becomes 0x25BE. A sequence
    // cut off by the end of the string yields what was gathered so far.
    std::vector<uint32_t> cps;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        cps.push_back(cp);
    }
    // The full width is measured before anything is drawn, because the ellipsis must be reserved
    // only if the text really overflows.
    float width = 0.0f;
    for (uint32_t cp : cps) width += font.GetGlyph(cp, px).advance;
    const bool cut = pen.x + width > maxX;
    const float ellipsis = cut ? font.GetGlyph(0x2026, px).advance : 0.0f;
    for (uint32_t cp : cps) {
        const ui::Glyph& g = font.GetGlyph(cp, px);
        // In cut text a glyph must leave room for the ellipsis: with maxX 100 and an ellipsis 10
        // wide, the last glyph has to end at or before 90. If even the ellipsis does not fit, it
        // is dropped too.
        if (cut && pen.x + g.advance > maxX - ellipsis) {
            const ui::Glyph& e = font.GetGlyph(0x2026, px);
            if (pen.x + e.advance <= maxX) {
                const Vec2 mn = pen + e.offset;
                dl.AddQuad(tex, mn, mn + e.size, e.uvMin, e.uvMax, color);
                pen.x += e.advance;
            }
            break;
        }
        // Glyphs without an area, such as a space, add no quad but still move the pen.
        if (g.size.x > 0 && g.size.y > 0) {
            const Vec2 mn = pen + g.offset;
            dl.AddQuad(tex, mn, mn + g.size, g.uvMin, g.uvMax, color);
        }
        pen.x += g.advance;
    }
    return pen.x;
}

// An estimate for layout: continuation bytes are skipped and every non-ASCII character counts as
// an 'M'. The two bytes of a middle dot thus add one 'M'. DrawText measures the real glyphs, so
// its end x can differ.
float TextWidth(ui::FontAtlas& font, int px, const std::string& text) {
    float w = 0.0f;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) w += font.GetGlyph(c < 0x80 ? c : 'M', px).advance;
    return w;
}

}  // namespace

// Both callbacks capture this, so they have to be unregistered before the object goes. The overlay
// pass is removed only while there is a current engine.
Inspector::~Inspector() {
    if (keyListener_) render::RemoveKeyListener(keyListener_);
    if (pass_ && Engine::TryCurrent()) render::RemoveOverlayPass(pass_);
}

// An id of 0 means not registered, which makes a second call do nothing.
void Inspector::Install() {
    if (!keyListener_)
        keyListener_ = render::AddKeyListener([this](render::Key k, bool repeat) { OnKey(k, repeat); });
}

// The first row is selected only if nothing is selected and no path is waiting; a path from
// SelectPath would otherwise compete with this default.
void Inspector::SetOpen(bool open) {
    open_ = open;
    if (open_ && !selected_ && pendingPath_.empty()) {
        Refresh();
        if (!rows_.empty()) Select(rows_.front().object.get());
    }
    // Passes draw in the order they were added: opening adds the panel again, over whatever
    // overlay (the game's HUD) came since.
    if (open_ && pass_) {
        // The id is zeroed so that UpdatePass sees no pass and adds a new one at the end of the
        // order.
        render::RemoveOverlayPass(pass_);
        pass_ = 0;
    }
    UpdatePass();
}

void Inspector::SetPaused(bool paused) {
    paused_ = paused;
    // Steps not yet taken are dropped on resume, or they would run at the start of the next pause.
    if (!paused_) steps_ = 0;
    UpdatePass();
}

// Takes one step off the queue per call: three F6 presses while paused, before the loop asks, give
// three frames.
bool Inspector::TakeStep() {
    if (!paused_ || steps_ == 0) return false;
    --steps_;
    return true;
}

// Only stores the path; the search happens in the next Refresh. Until a match turns up, the
// current selection stays.
void Inspector::SelectPath(std::string path) {
    pendingPath_ = std::move(path);
}

// Brings the registration in line with the two flags and can be called after any change to them.
// The pass is added once, even when the panel is open and the game paused together.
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
    switch (key) {
        case Key::F4:
            // Toggles ignore key repeat, since holding the key would flip them back and forth. F6
            // below accepts repeats, so holding it queues further steps.
            if (!repeat) SetOpen(!open_);
            return;
        case Key::P:
        case Key::Pause:
            if (!repeat) SetPaused(!paused_);
            return;
        case Key::F6:
            // The first press only pauses; a step is queued from the second press on.
            if (!paused_)
                SetPaused(true);
            else
                ++steps_;
            return;
        default:
            break;
    }
    if (!open_) return;
    // The scene may have changed since the last rebuild, so the rows are renewed before an index
    // into them is taken. With nothing selected, row is -1 and the cases that index rows_ leave
    // early.
    Refresh();
    const int row = selectedRow();
    switch (key) {
        case Key::Up: Move(-1); break;
        case Key::Down: Move(1); break;
        // Home and End pass a distance of the full row count and leave it to Move to clamp it to
        // the first or last row.
        case Key::Home: Move(-static_cast<int>(rows_.size())); break;
        case Key::End: Move(static_cast<int>(rows_.size())); break;
        case Key::PageUp: fieldScroll_ = std::max(0, fieldScroll_ - 10); break;
        // No upper limit here: the number of lines and how many fit are known only in Draw, which
        // clamps the scroll.
        case Key::PageDown: fieldScroll_ += 10; break;
        case Key::Right:
            if (row < 0 || !rows_[row].hasChildren) break;
            if (!rows_[row].expanded) {
                expanded_.insert(rows_[row].object.get());
            } else {
                Refresh();
                // Rows are depth first, so the one after an expanded row is its first child.
                Move(1);
            }
            break;
        case Key::Left:
            if (row < 0) break;
            if (rows_[row].expanded) {
                // The first press folds an open row, the next goes to the parent. A folded root
                // has no parent and stays selected.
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
    // Rebuilds again so that rows() already shows the new folding and selection, without waiting
    // for a draw.
    Refresh();
}

// Selecting the same object again keeps the field scroll. The path is recorded now because it can
// no longer be asked for once the object is gone; ResolvePendingPath searches with it.
void Inspector::Select(GameObject* go) {
    if (go == selected_.get()) return;
    selected_ = go;
    selectedPath_ = go ? go->Path() : std::string();
    fieldScroll_ = 0;
}

void Inspector::Move(int delta) {
    if (rows_.empty()) return;
    const int last = static_cast<int>(rows_.size()) - 1;
    // With no selected row the move counts from row 0. The target is clamped: in 5 rows, End from
    // row 1 asks for row 6 and lands on 4.
    const int from = std::max(selectedRow(), 0);
    Select(rows_[std::clamp(from + delta, 0, last)].object.get());
}

// Searches the rows of the last rebuild. Gives -1 both when nothing is selected and when the
// selection is not among them.
int Inspector::selectedRow() const {
    const GameObject* s = selected_.get();
    if (!s) return -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].object.get() == s) return static_cast<int>(i);
    return -1;
}

// Runs with every Refresh, so a path without a match is tried again each time and stays pending
// until found. An explicitly requested path takes precedence over the remembered one of a lost
// selection.
void Inspector::ResolvePendingPath() {
    if (selected_ || selectedPath_.empty()) {
        // still there, or nothing was lost
    } else if (pendingPath_.empty()) {
        pendingPath_ = selectedPath_;  // the scene was reloaded: find the same object again
    }
    if (pendingPath_.empty()) return;
    GameObject* found = nullptr;
    std::string path;
    ForEachRoot([&](Transform& root) {
        // The walk has no early exit; these checks keep the first match while the remaining
        // objects are still visited.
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

const std::vector<Inspector::Row>& Inspector::Refresh() {
    // Has to precede the rebuild, because it can change the selection and the expanded set that
    // the rows are made from. The loop after it reopens all ancestors of the selection on every
    // call, so only the selected object itself, or rows off its branch, can stay folded.
    ResolvePendingPath();
    // The selection stays in view when it moves in the tree (the ragdoll under the piece it
    // holds on to).
    if (GameObject* s = selected_.get())
        for (Transform* t = s->transform().parent(); t; t = t->parent()) expanded_.insert(&t->gameObject());
    rows_.clear();
    // A local struct instead of a lambda, so that it can call itself for the children.
    struct Walk {
        Inspector& self;
        void operator()(Transform& t, int depth) {
            GameObject& go = t.gameObject();
            Row row;
            row.object = &go;
            row.depth = depth;
            row.hasChildren = t.childCount() > 0;
            // An object that lost its children counts as folded even if it is still in the
            // expanded set.
            row.expanded = row.hasChildren && self.expanded_.count(&go) > 0;
            self.rows_.push_back(row);
            if (row.expanded)
                for (Transform* child : t.children()) (*this)(*child, depth + 1);
        }
    } walk{*this};
    ForEachRoot([&](Transform& root) { walk(root, 0); });
    return rows_;
}

// Uses the same pieces as Draw, with two spaces standing in for the gap before the components.
std::string Inspector::RowText(const Row& row) {
    const RowParts p = PartsOf(row);
    return p.fold + p.name + p.state + (p.components.empty() ? "" : "  " + p.components);
}

// Recurses through arrays and objects and writes strings without quotes, so an object with key a
// and value [1, 2.5] reads "{a: [1, 2.5]}". Integers keep all their digits; only floating-point
// values are rounded.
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
    lines.push_back({LineKind::Info,
                     fmt::format("{}{} \u00B7 layer {} \u00B7 tag {}",
                                 go->activeSelf() ? "active" : "inactive",
                                 go->activeSelf() && !go->activeInHierarchy() ? " (a parent is off)" : "",
                                 layer.empty() ? std::to_string(go->layer()) : layer, go->tag()),
                     ""});

    // The transform is written out by hand, with world values as well as local ones, and is
    // therefore skipped in the component loop below.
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
    // The paths of all objects in both scenes are collected before the first field is written,
    // since a field may refer to an object anywhere in them.
    content::WriteContext ctx(e.Get<content::AssetDatabase>());
    std::string path;
    ForEachRoot([&](Transform& root) {
        WalkWithPaths(root, path, [&](GameObject& o, const std::string& p) { ctx.objectPaths[&o] = p; });
    });
    QuietLog quiet;
    for (const auto& c : go->components()) {
        if (c.get() == &t || c->isDestroyed()) continue;
        lines.push_back({LineKind::Component, c->TypeName() + (c->enabled() ? "" : " (disabled)"), ""});
        const content::TypeReflection* refl = content::reflection::Of(*c);
        // A component without reflection data keeps its header line and simply lists no fields.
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

void Inspector::Draw() {
    const render::ScreenSize screen = render::Screen();
    const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
    ui::UiSystem& ui = ui::UiSystem::Get();
    ui::FontAtlas& font = ui.font();
    // Text size follows the shorter side of the window: 720 gives 21, while 1080 gives 32 and is
    // held at 28.
    const int px = std::clamp(static_cast<int>(std::lround(std::min(W, H) / 34.0f)), 12, 28);
    const float lh = std::ceil(font.Metrics(px).lineHeight * 1.05f);
    const float ascent = std::ceil(font.Metrics(px).ascender);
    const float pad = std::round(px * 0.6f);
    const render::TextureId tex = ui.FontTexture();
    const render::TextureId white = render::kWhiteTexture;
    ui::DrawList dl;

    if (open_) {
        Refresh();
        // Screen y grows upwards here: the title bar sits at H and rows are placed by subtracting
        // from the top.
        dl.AddQuad(white, {0, 0}, {W, H}, {0, 0}, {1, 1}, kPanel);
        // Title bar and key help.
        const float barH = lh + pad;
        dl.AddQuad(white, {0, H - barH}, {W, H}, {0, 0}, {1, 1}, kBar);
        float x = DrawText(dl, font, tex, px, {pad, H - pad * 0.5f - ascent}, "Inspector", kHeader, W);
        DrawText(dl, font, tex, px, {x + pad, H - pad * 0.5f - ascent},
                 "\u2191\u2193\u2190\u2192 tree \u00B7 PgUp/PgDn fields \u00B7 P pause \u00B7 F6 step \u00B7 F4 close",
                 kDim, W - pad);

        // Tree above the fields in a tall window, beside them in a wide one.
        const bool wide = W > H;
        const float top = H - barH - pad * 0.5f;
        const float treeRight = wide ? std::round(W * 0.42f) : W;
        const float treeBottom = wide ? pad : std::round(H * 0.5f);
        const int fit = std::max(1, static_cast<int>((top - treeBottom) / lh));
        // A long tree gives its last line to the "row of rows" count.
        const int visible = static_cast<int>(rows_.size()) > fit ? std::max(1, fit - 1) : fit;
        const int sel = selectedRow();
        // Scrolls just far enough to show the selection: with 20 visible rows, selecting row 30
        // sets the scroll to 11, so rows 11 to 30 show. The clamp afterwards also handles a tree
        // that has shrunk.
        if (sel >= 0) {
            if (sel < treeScroll_) treeScroll_ = sel;
            if (sel >= treeScroll_ + visible) treeScroll_ = sel - visible + 1;
        }
        treeScroll_ = std::clamp(treeScroll_, 0, std::max(0, static_cast<int>(rows_.size()) - visible));
        for (int i = 0; i < visible && treeScroll_ + i < static_cast<int>(rows_.size()); ++i) {
            const Row& row = rows_[treeScroll_ + i];
            const float y = top - (i + 1) * lh;
            if (treeScroll_ + i == sel)
                dl.AddQuad(white, {0, y}, {treeRight, y + lh}, {0, 0}, {1, 1}, kSelection);
            const RowParts p = PartsOf(row);
            GameObject* go = row.object.get();
            // Dims by the state in the hierarchy, so children of an inactive parent are grey too,
            // although "(inactive)" marks only an object's own flag.
            const bool on = go && go->activeInHierarchy();
            const float base = y + (lh - ascent) * 0.5f;
            float cx = pad + row.depth * px * 1.1f;
            cx = DrawText(dl, font, tex, px, {cx, base}, p.fold + p.name, on ? kText : kDim, treeRight - pad);
            if (!p.state.empty()) cx = DrawText(dl, font, tex, px, {cx, base}, p.state, kDim, treeRight - pad);
            if (!p.components.empty())
                DrawText(dl, font, tex, px, {cx + px, base}, p.components, kComponent, treeRight - pad);
        }
        if (rows_.size() > static_cast<size_t>(visible))
            DrawText(dl, font, tex, px, {treeRight - pad - TextWidth(font, px, "0000/0000"), treeBottom + 2},
                     fmt::format("{}/{}", std::max(sel, 0) + 1, rows_.size()), kDim, treeRight);

        // Fields of the selection.
        const float left = wide ? treeRight + pad : pad;
        const float fieldsTop = wide ? top : treeBottom - pad * 0.5f;
        if (!wide)
            dl.AddQuad(white, {0, treeBottom - 2}, {W, treeBottom}, {0, 0}, {1, 1}, kBar);
        else
            dl.AddQuad(white, {treeRight, 0}, {treeRight + 2, top}, {0, 0}, {1, 1}, kBar);
        // Built before the clamp below, which needs the line count to take back any overshoot from
        // PageDown.
        const std::vector<Line> lines = FieldLines();
        const int fieldRows = std::max(1, static_cast<int>((fieldsTop - pad) / lh));
        fieldScroll_ = std::clamp(fieldScroll_, 0, std::max(0, static_cast<int>(lines.size()) - fieldRows));
        // Measured over all lines, not just the visible ones, so the value column does not shift
        // while scrolling. The cap of 45 percent leaves room for values when a name is long; such
        // a name is cut with an ellipsis.
        float nameCol = 0.0f;
        for (const Line& l : lines)
            if (l.kind == LineKind::Field)
                nameCol = std::max(nameCol, TextWidth(font, px, l.text));
        nameCol = std::min(nameCol + px * 1.5f, (W - left) * 0.45f);
        for (int i = 0; i < fieldRows && fieldScroll_ + i < static_cast<int>(lines.size()); ++i) {
            const Line& l = lines[fieldScroll_ + i];
            const float base = fieldsTop - (i + 1) * lh + (lh - ascent) * 0.5f;
            switch (l.kind) {
                case LineKind::Title: DrawText(dl, font, tex, px, {left, base}, l.text, kText, W - pad); break;
                case LineKind::Info: DrawText(dl, font, tex, px, {left, base}, l.text, kDim, W - pad); break;
                case LineKind::Component:
                    DrawText(dl, font, tex, px, {left, base}, l.text, kHeader, W - pad);
                    break;
                case LineKind::Field: {
                    DrawText(dl, font, tex, px, {left + px, base}, l.text, kFieldName, left + nameCol);
                    DrawText(dl, font, tex, px, {left + px + nameCol, base}, l.value, kText, W - pad);
                    break;
                }
            }
        }
    }

    // Comes after the panel so the badge lies on top of it, and is drawn even if the panel is
    // closed.
    if (paused_) {
        const std::string text = fmt::format("PAUSED \u00B7 frame {} \u00B7 F6 step \u00B7 P resume",
                                             Engine::Current().time().frameCount);
        const float w = TextWidth(font, px, text) + 2 * pad;
        const float y = pad;
        dl.AddQuad(white, {W - w, y}, {W, y + lh + pad}, {0, 0}, {1, 1}, kPaused);
        DrawText(dl, font, tex, px, {W - w + pad, y + pad * 0.5f + (lh - ascent) * 0.5f}, text, kText, W);
    }

    // Must stay after the last DrawText and before Submit, or glyphs first used in this frame
    // would be missing from the texture.
    ui.FontTexture();  // uploads the glyphs made above
    dl.Submit();
}

}  // namespace aids
