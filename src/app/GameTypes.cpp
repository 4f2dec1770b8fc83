// Reflection of the game's components: field names are the ones scene files use.
#include "app/GameTypes.h"

#include "aids/AidsTypes.h"
#include "analytics/QuorinAnalytics.h"
#include "app/AppController.h"
#include "app/ContentRules.h"
#include "app/Session.h"
#include "content/AssetDatabase.h"
#include "audio/AudioTypes.h"
#include "collectibles/BonusGate.h"
#include "collectibles/BonusLauncher.h"
#include "collectibles/BonusSection.h"
#include "collectibles/BonusStep.h"
#include "collectibles/Multiplier.h"
#include "content/Reflect.h"
#include "game/GameController.h"
#include "game/FinishPlace.h"
#include "game/GameFeedback.h"
#include "hud/ButtonFeedback.h"
#include "hud/FloatingText.h"
#include "hud/HudTypes.h"
#include "hud/PanelTransition.h"
#include "hud/ScreenCurtain.h"
#include "hud/LevelClearedPanel.h"
#include "hud/LevelFailedPanel.h"
#include "hud/MotivationTextController.h"
#include "input/InputController.h"
#include "input/InputTypes.h"
#include "collectibles/CoinTypes.h"
#include "tutorial/TouchGesture.h"
#include "tutorial/TutorialTypes.h"
#include "player/PlayerTypes.h"
#include "runners/RunnerTypes.h"
#include "render/Material.h"
#include "render/RenderTypes.h"
#include "camera/CameraTypes.h"
#include "content/Content.h"
#include "content/ContentTypes.h"
#include "physics/PhysicsTypes.h"
#include "vcam/VcamTypes.h"
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "motion/Animator.h"
#include "motion/MotionTypes.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Sprite.h"
#include "ui/Text.h"
#include "ui/Text3D.h"
#include "ui/UiTypes.h"

namespace app {

// Ties the names used in scene files to C++ members. Each Field or Method pairs a string with a
// member pointer, and the two are independent: renaming a C++ member needs only the pointer
// changed, while changing the string breaks the files that use it. A member left out of its type's
// list has no name here for a file to refer to.
void RegisterGameTypes() {
    using eng::content::Reflect;
    using eng::content::ReflectEnum;

    // Each entry carries both name and value, so the order of the list need not follow the
    // enumeration. A new state needs its own entry before it can be written by name.
    ReflectEnum<GAME_STATE>({{"LEVEL_PLAYING", GAME_STATE::LEVEL_PLAYING},
                             {"LEVEL_START", GAME_STATE::LEVEL_START},
                             {"LEVEL_FAIL", GAME_STATE::LEVEL_FAIL},
                             {"LEVEL_BONUS", GAME_STATE::LEVEL_BONUS},
                             {"SUBLEVEL_TRANSITION", GAME_STATE::SUBLEVEL_TRANSITION},
                             {"LEVEL_COMPLETE", GAME_STATE::LEVEL_COMPLETE},
                             {"LEVEL_COMPLETE_CHECK", GAME_STATE::LEVEL_COMPLETE_CHECK},
                             {"LEVEL_COMPLETE_PANEL", GAME_STATE::LEVEL_COMPLETE_PANEL},
                             {"LEVEL_FAILED_PANEL", GAME_STATE::LEVEL_FAILED_PANEL}});
    // Four prefixes with four amounts each, sixteen names in all. The hundreds go 100, 200, 400,
    // 500, so there is no entry for ADD_300 or MIN_300, while MUL and DIV run from 2 to 5 without
    // a gap.
    ReflectEnum<MULTIPLIER_VALUE>(
        {{"ADD_100", MULTIPLIER_VALUE::ADD_100}, {"ADD_200", MULTIPLIER_VALUE::ADD_200},
         {"ADD_400", MULTIPLIER_VALUE::ADD_400}, {"ADD_500", MULTIPLIER_VALUE::ADD_500},
         {"MIN_100", MULTIPLIER_VALUE::MIN_100}, {"MIN_200", MULTIPLIER_VALUE::MIN_200},
         {"MIN_400", MULTIPLIER_VALUE::MIN_400}, {"MIN_500", MULTIPLIER_VALUE::MIN_500},
         {"MUL_2", MULTIPLIER_VALUE::MUL_2},     {"MUL_3", MULTIPLIER_VALUE::MUL_3},
         {"MUL_4", MULTIPLIER_VALUE::MUL_4},     {"MUL_5", MULTIPLIER_VALUE::MUL_5},
         {"DIV_2", MULTIPLIER_VALUE::DIV_2},     {"DIV_3", MULTIPLIER_VALUE::DIV_3},
         {"DIV_4", MULTIPLIER_VALUE::DIV_4},     {"DIV_5", MULTIPLIER_VALUE::DIV_5}});

    // Listed without fields: the type itself is made known, but none of its members can be set by
    // name through this entry.
    Reflect<AppController>();
    Reflect<Quorin::Analytics::QuorinAnalytics>();
    Reflect<InputController>().Field("pressGrace", &InputController::pressGrace);

    // Only part of the controller is exposed. currLevelGO, which FramingWatch reads to notice a
    // new level, has no entry, so this table gives files no way to set it. gameState is a
    // GAME_STATE, whose nine names are registered above.
    Reflect<GameController>()
        .Field("levelText", &GameController::levelText)
        .Field("instructionsText", &GameController::instructionsText)
        .Field("killCount", &GameController::killCount)
        .Field("circleMaterial", &GameController::circleMaterial)
        .Field("waterMaterial", &GameController::waterMaterial)
        .Field("head1Material", &GameController::head1Material)
        .Field("head2Material", &GameController::head2Material)
        .Field("fogPlaneMaterial", &GameController::fogPlaneMaterial)
        .Field("hitParticlesMaterial", &GameController::hitParticlesMaterial)
        .Field("levelClearedPanel", &GameController::levelClearedPanel)
        .Field("levelFailedPanel", &GameController::levelFailedPanel)
        .Field("coinParticles", &GameController::coinParticles)
        .Field("buttons", &GameController::buttons)
        .Field("goalImage", &GameController::goalImage)
        .Field("touchGesture", &GameController::touchGesture)
        .Field("joystickTutorial", &GameController::joystickTutorial)
        .Field("placeHolder", &GameController::placeHolder)
        .Field("topBar", &GameController::topBar)
        .Field("crosshair", &GameController::crosshair)
        .Field("floatingPointPrefab", &GameController::floatingPointPrefab)
        .Field("goldIcon", &GameController::goldIcon)
        .Field("levelData", &GameController::levelData)
        .Field("currLevelIndex", &GameController::currLevelIndex)
        .Field("editorLevel", &GameController::editorLevel)
        .Field("endParticles", &GameController::endParticles)
        .Field("canvas", &GameController::canvas)
        .Field("bounceSounds", &GameController::bounceSounds)
        .Field("deathSound", &GameController::deathSound)
        .Field("coinSound", &GameController::coinSound)
        .Field("levelClearSound", &GameController::levelClearSound)
        .Field("shootSound", &GameController::shootSound)
        .Field("goldTarget", &GameController::goldTarget)
        .Field("finishLine", &GameController::finishLine)
        .Field("levelLength", &GameController::levelLength)
        .Field("gameState", &GameController::gameState)
        .Method("RestartLevel", &GameController::RestartLevel)
        .Method("GotoNextLevel", &GameController::GotoNextLevel)
        .Method("OnLevelEnd", &GameController::OnLevelEnd)
        .Method("OnLevelFailed", &GameController::OnLevelFailed)
        .Method("SaveScore", &GameController::SaveScore)
        .Method("AddScore", &GameController::AddScore)
        .Method("UpdateScore", &GameController::UpdateScore);

    // Watch the plurals: emoji and emojis, like motivationText and motivationTexts, are separate
    // members. Dropping the final letter in a file therefore names another valid field and is not
    // an unknown name.
    Reflect<LevelClearedPanel>()
        .Field("coinSpreadSound", &LevelClearedPanel::coinSpreadSound)
        .Field("coinCollectSound", &LevelClearedPanel::coinCollectSound)
        .Field("coinText", &LevelClearedPanel::coinText)
        .Field("coinWonText", &LevelClearedPanel::coinWonText)
        .Field("emoji", &LevelClearedPanel::emoji)
        .Field("motivationText", &LevelClearedPanel::motivationText)
        .Field("jackpotCoins", &LevelClearedPanel::jackpotCoins)
        .Field("emojis", &LevelClearedPanel::emojis)
        .Field("motivationTexts", &LevelClearedPanel::motivationTexts)
        .Method("PickRandomEmoji", &LevelClearedPanel::PickRandomEmoji)
        .Method("PickMotivationText", &LevelClearedPanel::PickMotivationText)
        .Method("PlayCoinSpreadSound", &LevelClearedPanel::PlayCoinSpreadSound)
        .Method("PlayCoinCollectSound", &LevelClearedPanel::PlayCoinCollectSound);
    // The score has both a field and a setter here, whereas the level can be reached by name only
    // through SetLevel.
    Reflect<LevelFailedPanel>()
        .Field("score", &LevelFailedPanel::score)
        .Method("SetScore", &LevelFailedPanel::SetScore)
        .Method("SetLevel", &LevelFailedPanel::SetLevel);
    // text and texts are two different fields, so a slip in the last letter still matches a name.
    Reflect<MotivationTextController>()
        .Field("text", &MotivationTextController::text)
        .Field("texts", &MotivationTextController::texts)
        .Field("textAudio", &MotivationTextController::textAudio)
        .Method("Show", &MotivationTextController::Show);
    // Names are listed per type, so launchSound here and launchSound on BonusLauncher are separate
    // settings. Changing one leaves the other as it was.
    Reflect<GameFeedback>()
        .Field("launchSound", &GameFeedback::launchSound)
        .Field("stickSound", &GameFeedback::stickSound)
        .Field("bumpSound", &GameFeedback::bumpSound)
        .Field("fallSound", &GameFeedback::fallSound)
        .Field("finishSound", &GameFeedback::finishSound)
        .Field("confettiSound", &GameFeedback::confettiSound)
        .Field("failedSound", &GameFeedback::failedSound)
        .Field("bumpInterval", &GameFeedback::bumpInterval);
    // Data only: no method of this type can be reached by name. Its delay is separate from the one
    // on BonusLauncher.
    Reflect<FinishPlace>()
        .Field("placeText", &FinishPlace::placeText)
        .Field("firstSound", &FinishPlace::firstSound)
        .Field("otherSound", &FinishPlace::otherSound)
        .Field("delay", &FinishPlace::delay)
        .Field("rise", &FinishPlace::rise)
        .Field("forward", &FinishPlace::forward)
        .Field("place", &FinishPlace::place);
    Reflect<ButtonFeedback>()
        .Field("pressSound", &ButtonFeedback::pressSound)
        .Field("pressScale", &ButtonFeedback::pressScale)
        .Field("pressTime", &ButtonFeedback::pressTime);
    // onShow is registered as a field although it reads like a handler, so it is data to be filled
    // in. Leave is the one function bound by name.
    Reflect<PanelTransition>()
        .Field("enterTime", &PanelTransition::enterTime)
        .Field("leaveTime", &PanelTransition::leaveTime)
        .Field("enterScale", &PanelTransition::enterScale)
        .Field("onShow", &PanelTransition::onShow)
        .Method("Leave", &PanelTransition::Leave);
    // Close is the only function bound by name; there is no counterpart for opening, just the
    // openTime value.
    Reflect<ScreenCurtain>()
        .Field("openTime", &ScreenCurtain::openTime)
        .Field("closeDelay", &ScreenCurtain::closeDelay)
        .Field("closeTime", &ScreenCurtain::closeTime)
        .Field("cutTime", &ScreenCurtain::cutTime)
        .Field("levelText", &ScreenCurtain::levelText)
        .Field("progressFill", &ScreenCurtain::progressFill)
        .Method("Close", &ScreenCurtain::Close);
    // No members are exposed, so nothing on this component can be set by field name.
    Reflect<FloatingText>();
    // The handlers come in two started and removed pairs, one for hold-to-shoot and one for plain
    // touches. The names differ only by HoldToShoot, so take care to bind both halves of the same
    // pair.
    Reflect<TouchGesture>()
        .Field("touchDot", &TouchGesture::touchDot)
        .Field("text", &TouchGesture::text)
        .Method("OnHoldToShootTouchStarted", &TouchGesture::OnHoldToShootTouchStarted)
        .Method("OnHoldToShootTouchRemoved", &TouchGesture::OnHoldToShootTouchRemoved)
        .Method("OnTouchStarted", &TouchGesture::OnTouchStarted)
        .Method("OnTouchRemoved", &TouchGesture::OnTouchRemoved);

    Reflect<BonusSection>()
        .Field("stepPrefab", &BonusSection::stepPrefab)
        .Field("stepDims", &BonusSection::stepDims)
        .Field("numSteps", &BonusSection::numSteps)
        .Field("stepHeight", &BonusSection::stepHeight)
        .Field("initialOffset", &BonusSection::initialOffset)
        .Field("gradient", &BonusSection::gradient);
    Reflect<BonusStep>()
        .Field("index", &BonusStep::index)
        .Field("textFront", &BonusStep::textFront)
        .Field("textTop", &BonusStep::textTop)
        .Field("landSound", &BonusStep::landSound);
    // staircase, coinsPerStep and the other settings belong to the launcher itself; the step count
    // and sizes are fields of BonusSection. A change to the stairs may therefore need both
    // components looked at.
    Reflect<BonusLauncher>()
        .Field("staircase", &BonusLauncher::staircase)
        .Field("coinsPerStep", &BonusLauncher::coinsPerStep)
        .Field("delay", &BonusLauncher::delay)
        .Field("arcHeight", &BonusLauncher::arcHeight)
        .Field("landingHeight", &BonusLauncher::landingHeight)
        .Field("launchSound", &BonusLauncher::launchSound)
        .Field("multiplierText", &BonusLauncher::multiplierText)
        .Field("textOffset", &BonusLauncher::textOffset);
    Reflect<BonusGate>().Field("passSound", &BonusGate::passSound);
    // value and negative are two independent entries. Nothing in this table derives one from the
    // other, so a file has to set both to agree.
    Reflect<Multiplier>()
        .Field("value", &Multiplier::value)
        .Field("negative", &Multiplier::negative)
        .Field("negMaterialInside", &Multiplier::negMaterialInside)
        .Field("negMaterialOutside", &Multiplier::negMaterialOutside);
}

namespace {

/// Replays are assets too, so `magnethop check` finds a malformed one.
class ReplayAsset : public eng::content::Asset {
public:
    // Held by value, so the replay lives exactly as long as the asset that wraps it.
    Replay replay;
};

// Describes replays to the asset system: where they lie, how their names end and how one is
// loaded. The loader captures nothing, so it stays valid after this function returns.
void RegisterReplayKind() {
    eng::content::AssetKind kind;
    kind.name = "Replay";
    kind.folder = "levels/replays/";
    // The suffix has two parts: run.replay.json ends with it, while run.json does not, even in the
    // same folder.
    kind.suffix = ".replay.json";
    kind.load = [](eng::content::AssetLoad& load) -> std::unique_ptr<eng::content::Asset> {
        auto asset = std::make_unique<ReplayAsset>();
        std::string error;
        // FromJson takes text, so the parsed document is written out again first. Any position in
        // its message would refer to that text and not to the file on disk. A malformed replay is
        // signalled through load.read; the loader has no null return for it.
        if (!asset->replay.FromJson(load.document->dump(), error)) load.read.Fail(error);
        return asset;
    };
    // The description is moved into the registry, so kind must not be used after this call.
    eng::content::RegisterAssetKind(std::move(kind));
}

}  // namespace

// The single entry point for a program that needs everything. HeadlessAttempt calls it before it
// makes its engine. A new module's registration function has to be added to this list, or programs
// that rely on this call alone will not know its types.
void RegisterAllTypes() {
    eng::content::RegisterCoreTypes();
    eng::ui::RegisterUiTypes();
    eng::render::RegisterRenderTypes();
    eng::audio::RegisterAudioTypes();
    eng::physics::RegisterPhysicsTypes();
    eng::motion::RegisterMotionTypes();
    eng::vcam::RegisterVcamTypes();
    RegisterCameraTypes();
    RegisterCameraFramingTypes();
    eng::RegisterContentTypes();
    // Covers just the components listed in this file; players, coins, the HUD, input, tutorials,
    // aids and runners have their own functions below.
    RegisterGameTypes();
    RegisterPlayerTypes();
    RegisterCoinTypes();
    RegisterHudTypes();
    RegisterInputTypes();
    RegisterTutorialTypes();
    RegisterAidsTypes();
    RegisterRunnerTypes();
    // Not a component type but an asset kind. The function is local to this file, so this call is
    // the only way replays get registered.
    RegisterReplayKind();
    RegisterContentRules();
}

}  // namespace app
