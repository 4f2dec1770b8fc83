#include "game/FinishPlace.h"

#include "audio/AudioSource.h"
#include "game/GameController.h"
#include "player/PlayerController.h"
#include "render/Camera.h"
#include "runners/NPCController.h"
#include "ui/Text3D.h"

std::string FinishPlace::PlaceName(int n) {
    const int tens = n % 100, ones = n % 10;
    const char* suffix = "TH";
    if (tens < 11 || tens > 13) {
        if (ones == 1) suffix = "ST";
        if (ones == 2) suffix = "ND";
        if (ones == 3) suffix = "RD";
    }
    return std::to_string(n) + suffix;
}

void FinishPlace::OnFirstEnable() {
    source_ = gameObject().AddComponent<eng::AudioSource>();
}

namespace {
// The runners, in a list with room made at start: the finish frame allocates nothing.
std::vector<NPCController*> gRunners = [] {
    std::vector<NPCController*> v;
    v.reserve(16);
    return v;
}();
}  // namespace

void FinishPlace::LateUpdate(float) {
    const GameController* gc = GetComponent<GameController>();
    if (!gc) return;
    if (!head_) {
        // The ragdoll rides under the piece it holds: its head is found from the player.
        if (const PlayerController* player = eng::FindObjectOfType<PlayerController>())
            if (eng::Transform* root = player->transform().parent()) head_ = root->Find("Head");
    }
    if (!finished_ && gc->LevelFinished()) {
        finished_ = true;
        // The rivals that reached their finish before the player are ahead of it.
        int racing = 0, ahead = 0;
        std::vector<NPCController*>& runners = gRunners;
        eng::Engine::Current().FindObjectsOfType(runners);
        for (NPCController* npc : runners) {
            ++racing;
            if (npc->finishRank >= 0) ++ahead;
        }
        if (racing > 0) {
            place = ahead + 1;
            StartRoutine(Show(place));
        }
    }
    // It stays over the head, through the bonus flight too.
    eng::GameObject* text = shown_.get();
    const eng::Transform* head = head_.get();
    const eng::Camera* camera = eng::Camera::main();
    if (text && head && camera) {
        eng::Vec3 towards = camera->transform().position() - head->position();
        towards.y = 0.0f;
        const float length = glm::length(towards);
        if (length > 1e-4f) towards /= length;
        text->transform().SetPosition(head->position() + eng::Vec3(0.0f, rise, 0.0f) + forward * towards);
    }
}

eng::Routine FinishPlace::Show(int shownPlace) {
    co_await eng::Wait(delay);
    const eng::GameObject* original = placeText.get();
    if (!original) co_return;
    eng::GameObject& text = eng::Instantiate(*original);
    if (auto* label = text.GetComponent<eng::ui::Text3D>()) label->SetText(PlaceName(shownPlace));
    shown_ = &text;
    LateUpdate(0.0f);
    if (eng::AudioSource* source = source_.get()) {
        const eng::AudioClip* clip = shownPlace == 1 ? firstSound : otherSound;
        if (clip) source->PlayOneShot(clip, 1.0f);
    }
}
