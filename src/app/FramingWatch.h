// Measures what the camera shows of a level attempt, frame by frame, at the run's screen size
// (headless too: the projection needs no GPU). The HUD's top band counts as off screen.
//
// - out-of-view frames: frames of play (from the level's first frame until an end panel shows,
//   while the ragdoll is alive) in which any part of the ragdoll's head is off screen;
// - blind hops: launches whose landing piece (the piece or finish the ragdoll holds on to next)
//   was not wholly on screen in the frame before the tap, the picture the player tapped on;
// - runners-out-of-view frames: frames of the race (while the level is played) in which a
//   racing rival is partly off screen, or more than half hidden behind the course's meshes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera/ScreenFraming.h"

class GameController;
class PlayerController;

namespace app {

struct FramingReport {
    int64_t outOfViewFrames = 0;
    int hops = 0;  ///< launches whose landing was seen
    int blindHops = 0;
    /// Names of the landing pieces of the blind hops, in order.
    std::vector<std::string> blindHopTargets;
    int64_t runnersOutOfViewFrames = 0;

    FramingReport& operator+=(const FramingReport& other);
};

class FramingWatch {
  public:
    /// Call after every frame of "Main"; the figures add up in `report`.
    void AfterFrame(GameController& gc, FramingReport& report);

  private:
    void TakeCourse(GameController& gc);

    eng::GameObject* level_ = nullptr;  // the level the course below belongs to
    std::vector<eng::Transform*> course_;
    eng::Ref<eng::Transform> head_;
    eng::Ref<PlayerController> headOf_;  // whose head head_ is
    eng::Ref<PlayerController> flyer_;   // who launched the hop in flight
    std::vector<bool> clearBefore_;  // per course piece: wholly in view last frame
    bool hangingBefore_ = false;
    bool inFlight_ = false;            // launched, not yet held again
    std::vector<bool> clearAtLaunch_;  // the picture of the launch
    std::vector<framing::MeshBox> boxes_, runnerParts_;
    std::vector<size_t> runnerEnds_;
    std::vector<float> hidden_;
};

}  // namespace app
