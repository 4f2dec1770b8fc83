// A small "Main" built by code: the hub, the game controller with its companions, the HUD texts,
// the two panels, a main camera and N levels, each a template with "Ragdoll/Head".
#pragma once

#include <memory>
#include <vector>

#include "core/TestWorld.h"
#include "game/GameController.h"
#include "platform/InputScript.h"

namespace testmain {

struct Levels {
    std::vector<std::unique_ptr<eng::LevelData>> data;
    eng::ColorSet colorSet;
};

/// Makes `count` level templates (named "Level0", "Level1", ...) in the template scene.
Levels& MakeLevels(int count);

/// Registers the scene "Main" using the levels made last; editorLevel is passed on.
void RegisterMain(int editorLevel = -1);

/// The loaded scene's controller (without the lookup's warnings).
GameController& Controller();
/// The name of the level object the controller built ("Level3").
std::string BuiltLevel();
/// Taps once at the next frame (press and release one frame later).
void Tap(eng::TestWorld& w);
/// The text of a UI text by scene path ("Canvas/Level").
std::string TextAt(const std::string& path);

}  // namespace testmain
