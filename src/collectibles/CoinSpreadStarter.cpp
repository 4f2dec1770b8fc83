#include "collectibles/CoinSpreadStarter.h"

#include "collectibles/CoinCollector.h"
#include "util/Need.h"
#include "ui/Button.h"

void CoinSpreadStarter::OnEnable() {
    if (started_) return;
    started_ = true;
    StartRoutine(Run());
}

eng::Routine CoinSpreadStarter::Run() {
    // The collector was just shown with the panel: its first-enable lookups run at the start
    // of the next frame, and the spread needs them.
    co_await eng::NextFrame();
    // Looked up now: while the panel is being switched on, its children may not be yet.
    if (!coinCollector) coinCollector = gameObject().GetComponentInChildren<CoinCollector>();
    CoinCollector& collector = util::Need(coinCollector.get(), "coinCollector");
    collector.SpreadCoins();
    if (finishAsked_) collector.FinishCount();  // tapped as the panel appeared
    co_await eng::Wait(continueDelay);
    util::Need(collector.continueButton.get(), "continueButton").SetInteractable(true);
}

void CoinSpreadStarter::OnPointerDown(eng::ui::PointerEventData& eventData) {
    (void)eventData;
    FinishCount();
}

void CoinSpreadStarter::FinishCount() {
    CoinCollector* collector = coinCollector.get();
    if (collector && collector->counting())
        collector->FinishCount();
    else if (started_)
        finishAsked_ = true;  // the spread starts next frame: it ends as it starts
}
