// The preference store as an engine service: game code calls eng::prefs::GetInt("level", 0)
// and friends. The app opens the store first (it needs no engine) and installs it; without an
// installed store the first call makes an in-memory one, so tests and tools never touch the
// player's real file by accident.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Engine.h"
#include "platform/PrefsStore.h"

namespace eng {

class PrefsService : public Subsystem {
  public:
    /// Takes ownership of the store.
    explicit PrefsService(std::unique_ptr<PrefsStore> store);
    /// Uses a store that the caller keeps alive for the engine's lifetime.
    explicit PrefsService(PrefsStore& store);

    PrefsStore& store() { return *store_; }

    /// A save the store's writer thread could not make is logged here, on the game's thread.
    void AfterLateUpdate(float dt) override;

  private:
    std::unique_ptr<PrefsStore> owned_;
    PrefsStore* store_;
};

namespace prefs {

/// Installs `store` into `engine` (replacing nothing: install before the first use).
PrefsService& Install(Engine& engine, std::unique_ptr<PrefsStore> store);
PrefsService& Install(Engine& engine, PrefsStore& store);
/// The current engine's store (made in memory on first use if none was installed).
PrefsStore& Store();

int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
/// Durable: on disk when this returns, or soon after when the store writes in the background
/// (PrefsStore::WriteInBackground).
void SetInt(const std::string& key, int32_t value);
/// Several values in one durable, atomic write: on disk all together or not at all.
void SetInts(std::initializer_list<std::pair<std::string, int32_t>> values);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();

}  // namespace prefs
}  // namespace eng
