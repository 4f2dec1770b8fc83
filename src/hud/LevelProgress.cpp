/*
 * Turns the ragdolls' places along the course into the level bar's fill and completed marks. The
 * first enable collects the course and the ragdolls once and places the marks, so the
 * GameController and its built level must exist by then. Each Update then takes two measures: a
 * live one that follows the body and may fall back, and kept, which rises with the pieces caught
 * and alone completes marks.
 */
#include "hud/LevelProgress.h"

#include <algorithm>

#include "game/GameController.h"
#include "game/TurnController.h"
#include "hud/LevelBar.h"
#include "hud/SubgoalCircle.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "ui/RectTransform.h"
#include "util/Need.h"

using util::Need;

namespace {

// Walks depth first, a parent before its children, which gives the template's order. The finish is
// handed back apart from the pieces so that the caller can put it last; `finish` must be null on
// entry, and the first match stays.
void CollectCourse(eng::Transform& t, std::vector<eng::Ref<eng::Transform>>& pieces,
                   eng::Transform*& finish, int finishLayer) {
    if (t.gameObject().GetComponent<Stickable>()) pieces.emplace_back(&t);
    if (!finish && t.gameObject().layer() == finishLayer) finish = &t;
    for (eng::Transform* child : t.children()) CollectCourse(*child, pieces, finish, finishLayer);
}

bool LevelIsWon(GAME_STATE s) {
    return s == GAME_STATE::LEVEL_BONUS || s == GAME_STATE::LEVEL_COMPLETE ||
           s == GAME_STATE::LEVEL_COMPLETE_CHECK || s == GAME_STATE::LEVEL_COMPLETE_PANEL;
}

}  // namespace

// For points at x = 0, 4 and 10, segment 1 and a position at x = 7, before is 4, total is 10 and t
// is 0.5, which gives (4 + 3) / 10 = 0.7.
float LevelProgress::PathFraction(const std::vector<eng::Vec3>& points, int segment,
                                  const eng::Vec3& position) {
    float total = 0.0f, before = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        const float length = glm::length(points[i] - points[i - 1]);
        if (static_cast<int>(i) <= segment) before += length;
        total += length;
    }
    if (total <= 0.0f) return 0.0f;
    // No segment starts at the last point, so a segment index equal to it gives the whole path, 1;
    // a negative one gives 0.
    if (segment < 0 || segment + 1 >= static_cast<int>(points.size()))
        return std::clamp(before / total, 0.0f, 1.0f);
    const eng::Vec3 a = points[static_cast<size_t>(segment)];
    const eng::Vec3 ab = points[static_cast<size_t>(segment) + 1] - a;
    const float lengthSq = glm::dot(ab, ab);
    // A body behind the piece counts as at it, and one beyond the next piece as at that one. Two
    // points on the same spot would otherwise divide by zero.
    const float t = lengthSq > 0.0f ? std::clamp(glm::dot(position - a, ab) / lengthSq, 0.0f, 1.0f)
                                    : 0.0f;
    return std::clamp((before + t * std::sqrt(lengthSq)) / total, 0.0f, 1.0f);
}

void LevelProgress::OnFirstEnable() {
    GameController& gc = Need(GameController::instance(), "GameController");
    gameController_ = &gc;
    LevelBar& bar = Need(levelBar.get(), "levelBar");
    bar.SetLevel(gc.currLevelIndex);
    PlaceMarks();
    bar.SetSubgoals(0);

    eng::GameObject& level = Need(gc.currLevelGO.get(), "the built level");
    eng::Transform* course = level.transform().Find("Course");
    eng::Transform* finish = nullptr;
    CollectCourse(course ? *course : level.transform(), course_, finish,
                  eng::layers::NameToLayer("Finish"));
    // With the finish last, reaching its index measures as 1. Without one, the last piece ends the
    // path.
    if (finish) course_.emplace_back(finish);
    points_.reserve(course_.size());
    // The list is taken once; a ragdoll created later is not measured through it.
    for (PlayerController* pc : eng::FindObjectsOfType<PlayerController>()) players_.emplace_back(pc);
}

void LevelProgress::PlaceMarks() {
    LevelBar& bar = Need(levelBar.get(), "levelBar");
    for (size_t i = 0; i < bar.subgoalCircles.size(); ++i) {
        SubgoalCircle& mark = Need(bar.subgoalCircles[i].get(), "sub-goal circle");
        if (i >= subgoalFractions.size()) {
            mark.gameObject().SetActive(false);
            continue;
        }
        if (auto* rect = dynamic_cast<eng::ui::RectTransform*>(&mark.transform())) {
            const float x = std::clamp(subgoalFractions[i], 0.0f, 1.0f);
            // Equal anchors pin the mark to a fraction of its parent's width: 0.25 stays at a
            // quarter however wide the bar is.
            rect->anchorMin.x = rect->anchorMax.x = x;
            rect->SetAnchoredPosition({0.0f, rect->anchoredPosition.y});
        }
    }
}

// Returns the live fraction, and on the way moves reached_ and kept forward.
float LevelProgress::Measure() {
    GameController* gc = gameController_.get();
    if (gc && LevelIsWon(gc->gameState)) {
        kept = 1.0f;
        return 1.0f;
    }
    if (players_.empty() || course_.size() < 2) return 0.0f;
    // The search starts at reached_, so sticking to an earlier piece again never moves it back.
    for (const auto& ref : players_)
        if (PlayerController* pc = ref.get())
            if (Stickable* piece = pc->currStickable.get())
                for (size_t i = static_cast<size_t>(reached_); i < course_.size(); ++i)
                    if (course_[i].get() == &piece->transform()) reached_ = static_cast<int>(i);
    PlayerController* player = players_.front().get();
    if (const TurnController* turns = TurnController::Find(); turns && turns->current())
        player = turns->current();
    if (!player) return 0.0f;
    // Positions are read afresh each time, so a piece that moves takes the path with it.
    points_.clear();
    for (const auto& t : course_)
        if (eng::Transform* p = t.get()) points_.push_back(p->position());
    // reached_ indexes course_, and a gap would shift the points against it. The 0 returned does
    // not lower the bar, since Update keeps the larger value.
    if (points_.size() != course_.size()) return 0.0f;  // a piece went away
    // Measured at the piece itself, not at the body, so a flight adds nothing to kept.
    kept = std::max(kept, PathFraction(points_, reached_, points_[static_cast<size_t>(reached_)]));
    return PathFraction(points_, reached_, player->transform().position());
}

void LevelProgress::Update(float) {
    LevelBar& bar = Need(levelBar.get(), "levelBar");
    const float measured = Measure();
    const int marks =
        static_cast<int>(std::min(bar.subgoalCircles.size(), subgoalFractions.size()));
    bool completed = false;
    // A mark is the ragdoll's once it holds on past it: a flight beyond it may still fall back.
    while (subgoalsPassed < marks && kept >= subgoalFractions[static_cast<size_t>(subgoalsPassed)]) {
        // One catch can complete several marks: with marks at 0.25 and 0.5, a kept that jumps from
        // 0 to 0.55 completes both in this frame.
        bar.SetSubgoalComplete(subgoalsPassed);
        if (subgoalsPassed + 1 < marks) bar.SetSubgoalActive(subgoalsPassed + 1);
        ++subgoalsPassed;
        completed = true;
    }
    // The fill follows the flight up to the next mark and waits there until it is completed.
    const float cap = subgoalsPassed < marks ? subgoalFractions[static_cast<size_t>(subgoalsPassed)] : 1.0f;
    // With one of the default marks passed and a measure of 0.6, the cap is 0.5, so the fill stops
    // there until a piece at or past 0.5 is caught.
    progress = std::max(progress, std::min(measured, cap));
    // Completing a mark moves the fill to its own fixed step; the course decides here.
    if (completed || bar.currFillAmount != progress) bar.SetProgress(progress);
}
