// The error screen: a dark backdrop, a title and the reason, built in code so that it shows
// even when no content file loads.
#include "app/ErrorScreen.h"

#include "core/Engine.h"
#include "core/Scene.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace app {

namespace {

constexpr const char* kSceneName = "ErrorScreen";
std::string& Message() {
    static std::string message;
    return message;
}

eng::ui::Text& Label(eng::GameObject& canvas, const char* name, eng::Vec2 pos, eng::Vec2 size,
                     const std::string& text, float fontSize, eng::Color color) {
    eng::GameObject& go = eng::Engine::Current().CreateObject(
        name, &canvas.transform(), &eng::ComponentTypeOf<eng::ui::RectTransform>());
    static_cast<eng::ui::RectTransform&>(go.transform())
        .SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    eng::ui::Text& t = *go.AddComponent<eng::ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.wordWrap = true;
    return t;
}

void Build() {
    eng::Engine& e = eng::Engine::Current();
    eng::GameObject& cam = e.CreateObject("Main Camera", nullptr, nullptr);
    cam.SetTag("MainCamera");
    eng::Camera& camera = *cam.AddComponent<eng::Camera>();
    camera.clearFlags = eng::CameraClearFlags::SolidColor;
    camera.backgroundColor = eng::Color(0.10f, 0.11f, 0.16f, 1.0f);
    eng::GameObject& canvas =
        e.CreateObject("Canvas", nullptr, &eng::ComponentTypeOf<eng::ui::RectTransform>());
    canvas.AddComponent<eng::ui::Canvas>();
    Label(canvas, "Title", {0, 260}, {960, 160}, "MAGNET HOP CANNOT START", 64,
          eng::Color(1.0f, 0.42f, 0.36f, 1.0f));
    Label(canvas, "Reason", {0, -120}, {960, 640}, Message(), 38, eng::Color(0.92f));
    Label(canvas, "Hint", {0, -560}, {960, 120},
          "Run magnethop check to see every content error.", 32, eng::Color(0.6f));
}

}  // namespace

void ShowErrorScreen(eng::Engine& engine, const std::string& message) {
    Message() = message;
    // A sentence on screen: the reason starts with a capital, as a line on stderr does not.
    if (!Message().empty() && Message()[0] >= 'a' && Message()[0] <= 'z')
        Message()[0] = static_cast<char>(Message()[0] - 'a' + 'A');
    if (!eng::scenes::IsRegistered(kSceneName)) eng::scenes::Register(kSceneName, Build);
    engine.RequestLoad(kSceneName);
    engine.PerformPendingLoad();
}

}  // namespace app
