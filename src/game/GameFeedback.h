// GameFeedback: what the player hears at each moment of play, and the praise line at the finish.
// It sits beside the GameController; the player, the hazards and the game controller report
// their moments to it. A scene without one plays silently. Balance between the sounds lives in
// the sound files (their peak `volume`); every cue plays at full scale on this component's own
// audio source.
#pragma once

#include "core/Engine.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

class GameFeedback : public eng::Component {
  public:
    const eng::AudioClip* launchSound = nullptr;    ///< a tap sends the ragdoll off
    const eng::AudioClip* stickSound = nullptr;     ///< a magnet catches its piece
    const eng::AudioClip* bumpSound = nullptr;      ///< a magnet knocks on the other colour
    const eng::AudioClip* fallSound = nullptr;      ///< the ragdoll drops below the course
    const eng::AudioClip* finishSound = nullptr;    ///< the finish is reached
    const eng::AudioClip* confettiSound = nullptr;  ///< the confetti bursts
    const eng::AudioClip* failedSound = nullptr;    ///< the failed panel opens
    /// Seconds during which another bump is not heard (one knock sets off several contacts).
    float bumpInterval = 0.25f;

    /// The one beside the game controller of the loaded scene, or nullptr.
    static GameFeedback* Find();

    void Launched();
    void Stuck();
    void Bumped();
    /// The ragdoll drops away with nothing to hold (the player, or the catcher's watch, tells):
    /// the fall sound, once per flight; never before the first tap, nor after the finish.
    void Fell();
    /// The finish: its sound and the motivation line.
    void Finished();
    void ConfettiFired();
    void FailedPanelShown();
    /// The ragdoll dies (a hazard, a time-out, the catcher): the blood sound, once per attempt.
    void Died();

    void OnFirstEnable() override;

  private:
    void Play(const eng::AudioClip* clip);
    eng::Ref<eng::AudioSource> source_;
    double lastBump_ = -1e9;
    bool died_ = false;
    bool fellThisFlight_ = false;
};
