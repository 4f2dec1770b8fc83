// Small builders for UI tests: a canvas on a headless screen and elements placed under it.
#pragma once

#include "core/Engine.h"
#include "core/TestWorld.h"
#include "render/Screen.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace eng::ui::testing {

inline RectTransform& Rt(GameObject& go) {
    return static_cast<RectTransform&>(go.transform());
}

/// A canvas covering a w x h pixel screen.
inline GameObject& MakeCanvas(Engine& e, int w = 1080, int h = 1920) {
    render::SetScreenSize(w, h);
    GameObject& go = e.CreateObject("Canvas", nullptr, &ComponentTypeOf<RectTransform>());
    go.AddComponent<Canvas>()->FitScreen(w, h);
    return go;
}

/// An element under `parent` with the given layout fields.
inline GameObject& MakeElement(Engine& e, const char* name, GameObject& parent, Vec2 anchorMin,
                               Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    GameObject& go = e.CreateObject(name, &parent.transform(), &ComponentTypeOf<RectTransform>());
    Rt(go).SetLayout(anchorMin, anchorMax, pivot, pos, size);
    return go;
}

/// A centred element of the given size at `pos` from the parent's centre.
inline GameObject& MakeBox(Engine& e, const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
    return MakeElement(e, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

}  // namespace eng::ui::testing
