// PrefsService and the eng::prefs free functions.
#include "platform/PrefsService.h"

#include <stdexcept>

namespace eng {

// Makes one preference store reachable through the current engine. The free functions fetch the
// store through Store() and forward to it. Both Install() overloads refuse a second service, so a
// store of one's own must be installed before the first access creates one. The late update then
// logs background saves that failed.
PrefsService::PrefsService(std::unique_ptr<PrefsStore> store)
    : owned_(std::move(store)), store_(owned_.get()) {
    if (!store_) throw std::invalid_argument("PrefsService needs a store");
}

// owned_ stays empty here, so destroying the service leaves the caller's store alone.
PrefsService::PrefsService(PrefsStore& store) : store_(&store) {}

void PrefsService::AfterLateUpdate(float) {
    store_->ReportBackgroundErrors();
}

namespace prefs {

PrefsService& Install(Engine& engine, std::unique_ptr<PrefsStore> store) {
    if (engine.Get<PrefsService>())
        throw std::logic_error("a preference store is already installed in this engine");
    return engine.AddSubsystem<PrefsService>(std::move(store));
}

PrefsService& Install(Engine& engine, PrefsStore& store) {
    if (engine.Get<PrefsService>())
        throw std::logic_error("a preference store is already installed in this engine");
    return engine.AddSubsystem<PrefsService>(store);
}

PrefsStore& Store() {
    Engine& engine = Engine::Current();
    if (auto* s = engine.Get<PrefsService>()) return s->store();
    // The empty path gives a store without a file, and later calls find this same service.
    return Install(engine, std::make_unique<PrefsStore>(std::string())).store();
}

int32_t GetInt(const std::string& key, int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
void SetInt(const std::string& key, int32_t value) {
    Store().SetInt(key, value);
}
void SetInts(std::initializer_list<std::pair<std::string, int32_t>> values) {
    Store().SetInts(values);
}
bool HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void DeleteAll() {
    Store().DeleteAll();
}

}  // namespace prefs
}  // namespace eng
