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
                             const eng::Transform* current) {
    auto it = std::find(course.begin(), course.end(), current);
    if (it == course.end()) return course.size() > 1 ? course[1] : nullptr;
    return it + 1 == course.end() ? nullptr : *(it + 1);
}

}  // namespace util
