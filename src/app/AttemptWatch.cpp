#include "app/AttemptWatch.h"

#include "core/Engine.h"
#include "game/FinishPlace.h"
#include "game/GameController.h"
#include "game/TurnController.h"
#include "game/Reward.h"
#include "platform/PointerInput.h"
#include "player/PlayerController.h"
#include "runners/NPCController.h"

namespace app {

// Found every frame: through the engine's scratch list, so looking allocates nothing.
GameController* FindGameController() { return eng::FindObjectOfType<GameController>(); }

PlayerController* FindPlayer() { return TurnController::CurrentPlayer(); }

std::string HeldPiece() {
    // The player whose turn it is first: in a level of several ragdolls the others hang too.
    if (PlayerController* pc = FindPlayer()) {
        eng::Transform* root = pc->transform().parent();
        if (pc->activeMagnet && root && root->parent()) return root->parent()->gameObject().name();
    }
    for (PlayerController* pc : eng::FindObjectsOfType<PlayerController>()) {
        // Stuck, the ragdoll root rides as a child of the piece; at the finish it stays free.
        eng::Transform* root = pc->transform().parent();
        if (pc->activeMagnet && root && root->parent()) return root->parent()->gameObject().name();
    }
    return {};
}

void AttemptWatch::Start(const GameController& gc) {
    started_ = true;
    report_.levelNumber = game::SaturatingAdd(gc.currLevelIndex, 1);
    report_.levelIndex = gc.normLevelIndex;
    player_ = FindPlayer();
    report_.playerAlive = static_cast<bool>(player_);
}

void AttemptWatch::AfterFrame(float dt) {
    GameController* gc = FindGameController();
    if (!gc) return;
    // The frame "Main" appeared in ran the scene before it (it loads between frames).
    if (!started_) {
        Start(*gc);
        return;
    }
    ++frames_;
    framing_.AfterFrame(*gc, report_.framing);
    // A paused frame is no time of the attempt.
    if (!eng::Engine::Current().time().paused) elapsed_ += dt;
    if (eng::input::PointerInput::Get().buttonDown()) ++report_.taps;
    const GAME_STATE s = gc->gameState;
    if (!ended_ && (s == GAME_STATE::LEVEL_BONUS || s == GAME_STATE::LEVEL_FAIL ||
                    s == GAME_STATE::LEVEL_COMPLETE_PANEL || s == GAME_STATE::LEVEL_FAILED_PANEL)) {
        ended_ = true;
        report_.time = elapsed_;
    }
    report_.completed = s == GAME_STATE::LEVEL_BONUS || s == GAME_STATE::LEVEL_COMPLETE ||
                        s == GAME_STATE::LEVEL_COMPLETE_PANEL;
    report_.failed = s == GAME_STATE::LEVEL_FAIL || s == GAME_STATE::LEVEL_FAILED_PANEL;
    FollowPlayer(s);
    // As the HUD counts them: a total at the 32-bit limit stays there.
    report_.coins = game::SaturatingAdd(gc->coins, gc->currLevelCoins);
    report_.bonusIndex = gc->shownBonusIndex;
    if (const FinishPlace* finish = gc->GetComponent<FinishPlace>()) report_.place = finish->place;
    report_.state = GameStateName(s);
    // Every death switches the ragdoll off (a hazard, the catcher, the time-out); a bonus
    // flight only disables the controller, which is no death.
    if (report_.playerAlive && (!player_ || !player_->gameObject().activeInHierarchy()))
        report_.playerAlive = false;
    finished_ = s == GAME_STATE::LEVEL_FAILED_PANEL ||
                (s == GAME_STATE::LEVEL_COMPLETE_PANEL && gc->pendingClearedPanels == 0);
}

void AttemptWatch::FollowPlayer(GAME_STATE s) {
    if (players_.empty())
        for (PlayerController* pc : eng::FindObjectsOfType<PlayerController>()) players_.push_back({pc, false});
    // Every ragdoll's hops count: in a level that keeps turns they take them in turn.
    for (Followed& f : players_) {
        PlayerController* pc = f.player.get();
        if (!pc) continue;
        const bool holding = static_cast<bool>(pc->activeMagnet);
        if (f.holding && !holding && s == GAME_STATE::LEVEL_PLAYING) ++hops_;
        f.holding = holding;
    }
    // The one that fails is the one whose turn it is (the only one, without turns).
    if (!report_.failed)
        if (PlayerController* pc = FindPlayer()) player_ = pc;
    PlayerController* pc = player_.get();
    if (!pc) return;
    if (report_.failed && !report_.hasFailedAt) {
        // The body stays where it died: a hazard or the catcher switches the ragdoll off there,
        // and a time-out freezes it.
        report_.hasFailedAt = true;
        report_.failedAt = pc->transform().position();
        report_.failedHop = hops_;
    }
}

void AttemptWatch::TakeRunners() {
    report_.runners.clear();
    for (NPCController* npc : eng::FindObjectsOfType<NPCController>())
        report_.runners.push_back({NpcStateName(npc->state), npc->currSurfaceIndex, npc->finishRank});
}

}  // namespace app
