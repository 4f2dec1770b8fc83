#include "util/Course.h"

#include <algorithm>

#include "player/Stickable.h"

namespace util {

namespace {

void Collect(eng::Transform& t, std::vector<eng::Transform*>& pieces, eng::Transform*& finish,
             int finishLayer) {
    if (t.gameObject().GetComponent<Stickable>()) pieces.push_back(&t);
    if (!finish && t.gameObject().layer() == finishLayer) finish = &t;
    for (eng::Transform* child : t.children()) Collect(*child, pieces, finish, finishLayer);
}

}  // namespace

std::vector<eng::Transform*> CoursePieces(eng::GameObject& level) {
    std::vector<eng::Transform*> pieces;
    eng::Transform* course = level.transform().Find("Course");
    eng::Transform* finish = nullptr;
    Collect(course ? *course : level.transform(), pieces, finish,
            eng::layers::NameToLayer("Finish"));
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
