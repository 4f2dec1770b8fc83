// Scripted pointer events and the replay text format.
#include "platform/InputScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/Files.h"

namespace eng::input {

namespace {
/// Larger than any real screen; keeps pixel arithmetic on screen sizes far from overflow.
constexpr int kMaxScreenSide = 32768;

// Back and FocusLost carry a zero position, so MoveTo must skip them or it would measure motion
// from the corner of the screen.
bool IsPointerEvent(PointerEventType t) {
    return t == PointerEventType::Down || t == PointerEventType::Up || t == PointerEventType::Move;
}
}  // namespace

void InputScript::Add(int64_t frame, const PointerEvent& e) {
    // Only a frame earlier than the last one clears the flag; an equal frame keeps the list
    // sorted. Once cleared, it stays so until events() sorts.
    if (!events_.empty() && frame < events_.back().frame) sorted_ = false;
    events_.push_back({frame, e});
}

void InputScript::Down(int64_t frame, Vec2 position) {
    Add(frame, {PointerEventType::Down, position, Vec2(0.0f)});
}

void InputScript::Up(int64_t frame, Vec2 position) {
    Add(frame, {PointerEventType::Up, position, Vec2(0.0f)});
}

void InputScript::MoveTo(int64_t frame, Vec2 position) {
    // Sorting first lets the backward walks meet the latest frames first. With no pointer event to
    // start from, `from` stays at the target and the delta is zero.
    const auto& ev = events();
    Vec2 from = position;
    // Fallback for when every pointer event lies after `frame`: take the position of the last one.
    for (auto it = ev.rbegin(); it != ev.rend(); ++it)
        if (IsPointerEvent(it->event.type)) {
            from = it->event.position;
            break;
        }
    // An event at or before `frame` overrides the fallback. With Down at frame 0 on (100, 100) and
    // a move at frame 10 to (300, 100), a move at frame 5 to (150, 100) gets the delta (50, 0).
    for (auto it = ev.rbegin(); it != ev.rend(); ++it)
        if (it->frame <= frame && IsPointerEvent(it->event.type)) {
            from = it->event.position;
            break;
        }
    Add(frame, {PointerEventType::Move, position, position - from});
}

void InputScript::Back(int64_t frame) { Add(frame, {PointerEventType::Back, Vec2(0.0f), Vec2(0.0f)}); }

void InputScript::FocusLost(int64_t frame) {
    Add(frame, {PointerEventType::FocusLost, Vec2(0.0f), Vec2(0.0f)});
}

void InputScript::Tap(int64_t frame, Vec2 position, int holdFrames) {
    Down(frame, position);
    // A negative hold counts as 0. Down is added first, so a tap within one frame still presses
    // before it releases.
    Up(frame + std::max(0, holdFrames), position);
}

const std::vector<TimedPointerEvent>& InputScript::events() const {
    if (!sorted_) {
        // The sort must be stable: events of one frame keep the order they were added in, which a
        // same-frame press and release depends on.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const auto& a, const auto& b) { return a.frame < b.frame; });
        sorted_ = true;
    }
    return events_;
}

InputScript InputScript::ScaledTo(int width, int height) const {
    InputScript out = *this;
    out.screenWidth = width;
    out.screenHeight = height;
    // Without a known source size there is no ratio, so positions stay as they are and the
    // division by zero is avoided.
    if (screenWidth <= 0 || screenHeight <= 0) return out;
    // Each axis has its own ratio: from 1080 x 1920 to 540 x 480, k is (0.5, 0.25) and (200, 400)
    // becomes (100, 100).
    const Vec2 k(static_cast<float>(width) / screenWidth, static_cast<float>(height) / screenHeight);
    out.events_ = events();
    out.sorted_ = true;
    for (TimedPointerEvent& te : out.events_) {
        te.event.position *= k;
        te.event.delta *= k;
    }
    return out;
}

std::string InputScript::ToText() const {
    std::string out = "magnethop-input 1\n";
    out += fmt::format("screen {} {}\n", screenWidth, screenHeight);
    for (const auto& te : events()) {
        const PointerEvent& e = te.event;
        switch (e.type) {
            case PointerEventType::Down:
                // The default float format is the shortest text that reads back as the same value,
                // so a saved replay keeps its exact positions.
                out += fmt::format("{} down {} {}\n", te.frame, e.position.x, e.position.y);
                break;
            case PointerEventType::Up:
                out += fmt::format("{} up {} {}\n", te.frame, e.position.x, e.position.y);
                break;
            case PointerEventType::Move:
                out += fmt::format("{} move {} {} {} {}\n", te.frame, e.position.x, e.position.y,
                                   e.delta.x, e.delta.y);
                break;
            case PointerEventType::Back:
                out += fmt::format("{} back\n", te.frame);
                break;
            case PointerEventType::FocusLost:
                out += fmt::format("{} focus-lost\n", te.frame);
                break;
        }
    }
    out += fmt::format("end {}\n", length);
    return out;
}

bool InputScript::FromText(const std::string& text, std::string& error) {
    // Parsing fills a separate script, so a failure leaves this one untouched. Its defaults stand
    // where the text has no screen or end line.
    InputScript parsed;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool sawHeader = false;
    auto fail = [&](const std::string& what) {
        error = fmt::format("line {}: {}", lineNo, what);
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Comments are cut before parsing; a line left blank is skipped but still counted, so
        // error messages match the line numbers of the file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string first;
        if (!(ls >> first)) continue;
        if (!sawHeader) {
            int version = 0;
            if (first != "magnethop-input" || !(ls >> version))
                return fail("expected the header 'magnethop-input 1'");
            if (version != 1) return fail(fmt::format("unsupported version {}", version));
            sawHeader = true;
            continue;
        }
        std::string rest;
        if (first == "screen") {
            if (!(ls >> parsed.screenWidth >> parsed.screenHeight) || parsed.screenWidth <= 0 ||
                parsed.screenHeight <= 0 || parsed.screenWidth > kMaxScreenSide ||
                parsed.screenHeight > kMaxScreenSide)
                return fail(fmt::format(
                    "expected 'screen <width> <height>' with sizes from 1 to {}", kMaxScreenSide));
        } else if (first == "end") {
            // This does not stop the loop: entries after the end line are still read, and a later
            // end line replaces the length.
            if (!(ls >> parsed.length) || parsed.length < 0) return fail("expected 'end <frames>'");
        } else {
            int64_t frame = 0;
            try {
                size_t used = 0;
                frame = std::stoll(first, &used);
                // stoll stops quietly at the first character that isn't a digit: for '12abc' it
                // uses 2 of 5 characters. Throwing here sends that case down the same path as
                // non-numbers and overflow.
                if (used != first.size()) throw std::invalid_argument(first);
            } catch (const std::exception&) {
                return fail(fmt::format("expected a frame number, found '{}'", first));
            }
            if (frame < 0) return fail("negative frame number");
            std::string kind;
            PointerEvent e;
            if (!(ls >> kind))
                return fail("expected down, up, move, back or focus-lost after the frame");
            if (kind == "down" || kind == "up") {
                e.type = kind == "down" ? PointerEventType::Down : PointerEventType::Up;
                if (!(ls >> e.position.x >> e.position.y))
                    return fail(fmt::format("expected '{} <x> <y>'", kind));
            } else if (kind == "move") {
                e.type = PointerEventType::Move;
                if (!(ls >> e.position.x >> e.position.y >> e.delta.x >> e.delta.y))
                    return fail("expected 'move <x> <y> <dx> <dy>'");
            } else if (kind == "back") {
                e.type = PointerEventType::Back;
            } else if (kind == "focus-lost") {
                e.type = PointerEventType::FocusLost;
            } else {
                return fail(fmt::format("unknown event '{}'", kind));
            }
            // Fields that an event kind doesn't read are still zero and pass, so one check serves
            // every kind.
            if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) ||
                !std::isfinite(e.delta.x) || !std::isfinite(e.delta.y))
                return fail("positions must be finite numbers");
            parsed.Add(frame, e);
        }
        // Anything left over after a complete entry is an error: '5 back 3' fails with "unexpected
        // '3'".
        if (ls >> rest) return fail(fmt::format("unexpected '{}'", rest));
    }
    if (!sawHeader) {
        lineNo = std::max(lineNo, 1);
        return fail("expected the header 'magnethop-input 1'");
    }
    *this = std::move(parsed);
    return true;
}

bool InputScript::Save(const std::string& path, std::string& error) const {
    return files::WriteFileAtomic(path, ToText(), &error);
}

bool InputScript::Load(const std::string& path, std::string& error) {
    std::string text;
    if (files::ReadFile(path, files::kReplayCap, text, &error) != files::ReadStatus::Ok)
        return false;
    if (!FromText(text, error)) {
        // Puts the path before the parser's message, giving "path: line N: what". The script keeps
        // its old contents whether reading or parsing failed.
        error = fmt::format("{}: {}", path, error);
        return false;
    }
    return true;
}

}  // namespace eng::input
