/*
 * Restarts the running attempt with fresh content, on F5 or when a look at the asset folder finds
 * a difference. AfterFrame notes the stored progress when a new game controller appears, gathers
 * both triggers into one request and calls Reload. Reload reads the files first and only then puts
 * the progress back and loads "Main", so a failed read leaves the running level alone and shows a
 * notice instead.
 */
#include "app/HotReload.h"

#include <algorithm>

#include "app/AttemptWatch.h"
#include "content/AssetDatabase.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "motion/Tween.h"
#include "platform/PrefsService.h"
#include "render/Display.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace app {

namespace {

constexpr const char* kMainScene = "scenes/Main.scene.json";

eng::GameObject& Element(const std::string& name, eng::Transform* parent) {
    return eng::Engine::Current().CreateObject(name, parent,
                                               &eng::ComponentTypeOf<eng::ui::RectTransform>());
}

}  // namespace

HotReload::HotReload(bool watch) : watch_(watch) {
    // The starting picture to compare with; without it the first look would take every file for a
    // new one.
    if (watch_) files_ = Scan();
    nextLook_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The key only sets a flag, so the reload itself happens in AfterFrame and not in the middle
    // of event handling. The listener captures this, which is why the destructor must remove it.
    keyListener_ = eng::render::AddKeyListener([this](eng::render::Key key, bool repeat) {
        if (key == eng::render::Key::F5 && !repeat) f5_ = true;
    });
}

HotReload::~HotReload() { eng::render::RemoveKeyListener(keyListener_); }

// Maps each regular file's path to its time and size. Without an asset database the map is empty,
// and an error while walking ends the walk early.
std::map<std::string, HotReload::Stamp> HotReload::Scan() const {
    std::map<std::string, Stamp> out;
    eng::content::AssetDatabase* db = eng::content::FindAssets();
    if (!db) return out;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(db->root(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        Stamp s;
        s.time = it->last_write_time(ec);
        s.size = it->file_size(ec);
        out[it->path().string()] = s;
    }
    return out;
}

void HotReload::AfterFrame() {
    if (GameController* gc = FindGameController(); gc && gc != attempt_.get()) {
        // A new attempt: what it started from is what F5 starts it from again.
        attempt_ = gc;
        level_ = eng::prefs::GetInt("level", 0);
        failedLevel_ = eng::prefs::GetInt("failedLevel", -1);
        lastLevel_ = eng::prefs::GetInt("lastLevel", 0);
    }
    // Read and cleared together, so one press gives one reload, even when a file change is found
    // in the same frame.
    bool reload = f5_;
    f5_ = false;
    if (watch_ && std::chrono::steady_clock::now() >= nextLook_) {
        nextLook_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        std::map<std::string, Stamp> now = Scan();
        // Sizes are compared first because std::equal walks files_ for as many entries as now has.
        // Both maps are sorted by path, so a renamed file shows as a differing key even when the
        // count stays the same.
        if (now.size() != files_.size() ||
            !std::equal(now.begin(), now.end(), files_.begin(),
                        [](const auto& a, const auto& b) { return a.first == b.first && !(a.second != b.second); })) {
            // Taken over before the reload is tried: a broken file is reported once, and the next
            // try waits for another change or F5.
            files_ = std::move(now);
            eng::log::Info("A file under the asset folder changed: reloading.");
            reload = true;
        }
    }
    if (reload) Reload();
}

bool HotReload::Reload() {
    eng::content::AssetDatabase* db = eng::content::FindAssets();
    if (!db) return false;
    // The level first, so that its own errors come first; then the main scene, which names
    // every level of the list, so building it reads them all afresh.
    std::vector<std::string> paths;
    if (GameController* gc = FindGameController()) {
        const int i = gc->normLevelIndex;
        if (i >= 0 && i < static_cast<int>(gc->levelData.size()))
            if (const std::string* p = db->PathOf(gc->levelData[static_cast<size_t>(i)]))
                paths.push_back(*p);
    }
    paths.push_back(kMainScene);
    std::string error;
    if (!db->Reload(paths, error)) {
        eng::log::Error("Reload failed, the running level goes on: " + error);
        ShowError(error);
        return false;
    }
    HideError();
    // Puts back what AfterFrame noted when this attempt appeared, so progress stored since then
    // does not move the restart to another level.
    eng::prefs::SetInt("level", level_);
    eng::prefs::SetInt("failedLevel", failedLevel_);
    eng::prefs::SetInt("lastLevel", lastLevel_);
    eng::tween::KillAll(false);
    eng::scenes::Load("Main");
    eng::log::Info("Reloaded the level's files from disk; the attempt starts over.");
    return true;
}

void HotReload::ShowError(const std::string& message) {
    error_ = message;
    // Built on the first failure only; later ones reuse it with new text.
    if (!notice_) {
        // A canvas of its own above everything, in the persistent scene so reloads keep it.
        eng::Engine& e = eng::Engine::Current();
        eng::GameObject& root = Element("ReloadNotice", nullptr);
        root.AddComponent<eng::ui::Canvas>()->sortingOrder = 1000;
        eng::GameObject& panel = Element("Panel", &root.transform());
        // Stretched along the top edge: the width of -40 is relative to the parent, so a canvas
        // 1080 wide gives a panel of 1040, with 20 free on each side.
        static_cast<eng::ui::RectTransform&>(panel.transform())
            .SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-40, 420});
        eng::ui::Image& back = *panel.AddComponent<eng::ui::Image>();
        back.color = eng::Color(0.45f, 0.05f, 0.08f, 0.88f);
        eng::GameObject& label = Element("Text", &panel.transform());
        static_cast<eng::ui::RectTransform&>(label.transform())
            .SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -30});
        eng::ui::Text& text = *label.AddComponent<eng::ui::Text>();
        text.fontSize = 30;
        text.alignment = eng::ui::TextAlignment::TopLeft;
        notice_ = &text;
        e.MoveToScene(root, e.persistentScene());
    }
    notice_->SetText("Reload failed (F5 to try again):\n" + message);
    notice_->gameObject().transform().parent()->gameObject().SetActive(true);
}

void HotReload::HideError() {
    error_.clear();
    // The notice is null until a reload has failed once. Only the panel is switched off, so
    // ShowError can bring it back.
    if (eng::ui::Text* text = notice_.get()) text->transform().parent()->gameObject().SetActive(false);
}

}  // namespace app
