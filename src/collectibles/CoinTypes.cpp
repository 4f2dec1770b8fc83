// Reflection of the pools, coins and collectibles: the field names are the ones scene files use.
#include "collectibles/CoinTypes.h"

#include "collectibles/Coin.h"
#include "collectibles/CoinCollector.h"
#include "collectibles/CoinParticlesPool.h"
#include "collectibles/CoinSpreadStarter.h"
#include "collectibles/Collectible.h"
#include "collectibles/CollectiblePickup.h"
#include "collectibles/Gem.h"
#include "collectibles/ObjectPool.h"
#include "collectibles/ReducedMotionParticles.h"
#include "collectibles/SoundCue.h"
#include "audio/AudioClip.h"
#include "content/Reflect.h"
#include "motion/Animator.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

// The strings are tied to the scene files, not to the C++ members: a member may be renamed freely,
// but a changed string no longer matches the files that use the old one.
void RegisterCoinTypes() {
    using eng::content::FieldHint;
    using eng::content::Reflect;
    // Pools are filled from code (CreatePool); there is nothing to set in a file.
    Reflect<ObjectPool>();
    // A file may set the bounds the wrong way round: PoolSizeFor lets the minimum win, so a
    // minimum of 10 and a maximum of 4 give 10 copies for any level.
    Reflect<CoinParticlesPool>()
        .Field("minPoolSize", &CoinParticlesPool::minPoolSize)
        .Field("maxPoolSize", &CoinParticlesPool::maxPoolSize);
    Reflect<Coin>()
        .Field("rotationSpeed", &Coin::rotationSpeed)
        .Field("coinPlaneLayer", &Coin::coinPlaneLayer, FieldHint::LayerMask)
        .Field("duration", &Coin::duration)
        .Field("lerpTime", &Coin::lerpTime)
        .Field("startPosition", &Coin::startPosition)
        .Field("move", &Coin::move);
    Reflect<CoinCollector>()
        .Field("coinPrefab", &CoinCollector::coinPrefab)
        .Field("targetCoinIcon", &CoinCollector::targetCoinIcon)
        .Field("coinText", &CoinCollector::coinText)
        .Field("continueButton", &CoinCollector::continueButton)
        .Method("SpreadCoins", &CoinCollector::SpreadCoins)
        .Method("FinishCount", &CoinCollector::FinishCount);
    // The collector may stay unset, as Run then searches below the panel; started_ and
    // finishAsked_ are left out because they track one run.
    Reflect<CoinSpreadStarter>()
        .Field("coinCollector", &CoinSpreadStarter::coinCollector)
        .Field("continueDelay", &CoinSpreadStarter::continueDelay)
        .Method("FinishCount", &CoinSpreadStarter::FinishCount);
    // CollectiblePickup reads this value, and only one above 0 sends points to the counter.
    Reflect<Collectible>()
        .Field("value", &Collectible::value)
        .Field("colorPair", &Collectible::colorPair);
    // No fields: effectController is found when the gem is first enabled.
    Reflect<Gem>();
    Reflect<ReducedMotionParticles>()
        .Field("countScale", &ReducedMotionParticles::countScale)
        .Field("speedScale", &ReducedMotionParticles::speedScale);
    Reflect<SoundCue>()
        .Field("clip", &SoundCue::clip)
        .Field("volume", &SoundCue::volume)
        .Method("Play", &SoundCue::Play);
    // picked is not registered, since OnTriggerEnter sets it in play.
    Reflect<CollectiblePickup>();
}
