/*
 * Turns a level's object tree into an ordered list of pieces and steps along it. CoursePieces
 * walks the tree depth first with Collect, parents before children, and appends the finish once
 * the walk is over. NextOnCourse relies on that order alone.
 */
#include "util/Course.h"

#include <algorithm>

#include "player/Stickable.h"

namespace util {

namespace {

struct Layers {
    int finish = eng::layers::NameToLayer("Finish");
    int red = eng::layers::NameToLayer("StickableRed");
    int blue = eng::layers::NameToLayer("StickableBlue");
};

/// A piece a magnet holds on to (a saw's spinning blade is a Stickable too, on no piece layer).
bool HoldsOn(const Stickable& s, const Layers& l) {
    // Either layer counts, so a piece moved to another layer stays on the course while
    // originalLayer still names a piece layer.
    for (int layer : {s.gameObject().layer(), s.originalLayer})
        if (layer == l.red || layer == l.blue) return true;
    return false;
}

void Collect(eng::Transform& t, std::vector<eng::Transform*>& pieces, eng::Transform*& finish,
             const Layers& l) {
    if (const Stickable* s = t.gameObject().GetComponent<Stickable>(); s && HoldsOn(*s, l))
        pieces.push_back(&t);
    if (!finish && t.gameObject().layer() == l.finish) finish = &t;
    for (eng::Transform* child : t.children()) Collect(*child, pieces, finish, l);
}

}  // namespace

std::vector<eng::Transform*> CoursePieces(eng::GameObject& level) {
    std::vector<eng::Transform*> pieces;
    eng::Transform* course = level.transform().Find("Course");
    eng::Transform* finish = nullptr;
    Collect(course ? *course : level.transform(), pieces, finish, Layers{});
    if (finish) pieces.push_back(finish);
    return pieces;
}

eng::Transform* NextOnCourse(const std::vector<eng::Transform*>& course,
                             const eng::Transform* current, int stride) {
    const size_t step = static_cast<size_t>(std::max(1, stride));
    auto it = std::find(course.begin(), course.end(), current);
    // A null or unknown piece counts as standing on entry 0, so a course no longer than the stride
    // gives null.
    if (it == course.end()) return course.size() > step ? course[step] : nullptr;
    const size_t at = static_cast<size_t>(it - course.begin());
    if (at + 1 == course.size()) return nullptr;
    // With 6 entries, index 4 and stride 3, the sum 7 is cut to 5, the last entry.
    return course[std::min(at + step, course.size() - 1)];
}

}  // namespace util
