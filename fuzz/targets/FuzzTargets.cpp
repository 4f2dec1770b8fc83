// The table of targets.
#include "FuzzTargets.h"

namespace fuzz {

// Joins the target functions, defined in several source files, to the names they are looked up by.
// These declarations stand in for a shared header, so each must match its definition's namespace
// and parameters or the link fails. A new target needs both a declaration here and a row in the
// table.
int FuzzScene(const uint8_t*, size_t);
int FuzzPrefab(const uint8_t*, size_t);
int FuzzRecord(const uint8_t*, size_t);
int FuzzMaterial(const uint8_t*, size_t);
int FuzzMesh(const uint8_t*, size_t);
int FuzzAtlas(const uint8_t*, size_t);
int FuzzAnimationClip(const uint8_t*, size_t);
int FuzzAnimatorController(const uint8_t*, size_t);
int FuzzImage(const uint8_t*, size_t);
int FuzzWav(const uint8_t*, size_t);
int FuzzOgg(const uint8_t*, size_t);
int FuzzSoundRecipe(const uint8_t*, size_t);
int FuzzFont(const uint8_t*, size_t);
int FuzzReplay(const uint8_t*, size_t);
int FuzzInputScript(const uint8_t*, size_t);
int FuzzPrefs(const uint8_t*, size_t);
int FuzzLevelPlay(const uint8_t*, size_t);
int FuzzReplayPlay(const uint8_t*, size_t);

const std::vector<Target>& Targets() {
    // Built on the first call and constant afterwards, so the pointers FindTarget hands out stay
    // valid.
    static const std::vector<Target> targets = {
        {"scene", FuzzScene},
        {"prefab", FuzzPrefab},
        {"record", FuzzRecord},
        {"material", FuzzMaterial},
        {"mesh", FuzzMesh},
        {"atlas", FuzzAtlas},
        {"animation_clip", FuzzAnimationClip},
        {"animator_controller", FuzzAnimatorController},
        {"image", FuzzImage},
        {"wav", FuzzWav},
        {"ogg", FuzzOgg},
        {"sound_recipe", FuzzSoundRecipe},
        {"font", FuzzFont},
        {"replay", FuzzReplay},
        {"input_script", FuzzInputScript},
        {"prefs", FuzzPrefs},
        {"level_play", FuzzLevelPlay},
        {"replay_play", FuzzReplayPlay},
    };
    return targets;
}

const Target* FindTarget(std::string_view name) {
    // Compares characters, not pointers, and needs an exact match: "level_play" is found,
    // "FuzzLevelPlay" gives null, on which the fuzzing program aborts.
    for (const Target& t : Targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace fuzz
