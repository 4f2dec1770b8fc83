// Costs of the UI per frame: the HUD showcase's layout and draw list, pointer hit tests, text
// layout, and glyph rasterisation.
#include <benchmark/benchmark.h>

#include "core/TestWorld.h"
#include "render/Screen.h"
#include "ui/FontAtlas.h"
#include "ui/HudShowcase.h"
#include "ui/Sprite.h"
#include "ui/TextLayout.h"
#include "ui/UiSystem.h"

namespace {

using namespace eng;

struct Hud {
    TestWorld world;
    Hud() {
        render::SetScreenSize(1080, 1920);
        ui::RegisterHudShowcaseScene();
        world.Load("HudShowcase");
        world.Step(2);
    }
};

// One frame's draw list of the whole showcase (about 60 elements), layouts cached.
void BM_HudDrawList(benchmark::State& state) {
    Hud hud;
    ui::DrawList list;
    ui::UiSystem& ui = ui::UiSystem::Get();
    for (auto _ : state) {
        ui.BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_HudDrawList);

// The input slot: layout of every rectangle and one hit test.
void BM_HudLayoutAndHit(benchmark::State& state) {
    Hud hud;
    ui::UiSystem& ui = ui::UiSystem::Get();
    for (auto _ : state) {
        ui.Layout();
        benchmark::DoNotOptimize(ui.Raycast({540, 700}));
    }
}
BENCHMARK(BM_HudLayoutAndHit);

// A fresh layout of a two-line label with an inline sprite (what a changed text costs).
void BM_TextLayout(benchmark::State& state) {
    ui::FontAtlas font(ui::FontAtlas::DefaultFontPath());
    const ui::SpriteAtlas* sheet = ui::UiSystem::DefaultSprite("coin")->atlas;
    std::vector<ui::TextItem> items;
    ui::ParseRichText("<sprite=0> 15+ COINS WON\nLEVEL CLEARED", items);
    ui::TextStyle style;
    style.fontSize = 64;
    style.outlineWidth = 4;
    ui::TextLayoutResult out;
    for (auto _ : state) {
        ui::LayoutText(font, items, style, ui::Rect{-300, -100, 600, 200}, 1.0f, sheet, out);
        benchmark::DoNotOptimize(out.quads.data());
    }
}
BENCHMARK(BM_TextLayout);

// Rasterising glyphs that are not in the atlas yet (a new size of a text).
void BM_GlyphRaster(benchmark::State& state) {
    int size = 8;
    ui::FontAtlas font(ui::FontAtlas::DefaultFontPath(), 1024, 1024);
    for (auto _ : state) {
        if (++size > 120) {
            state.PauseTiming();
            font.~FontAtlas();
            new (&font) ui::FontAtlas(ui::FontAtlas::DefaultFontPath(), 1024, 1024);
            size = 8;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(font.GetGlyph('A', size, 3));
    }
}
BENCHMARK(BM_GlyphRaster);

}  // namespace

BENCHMARK_MAIN();
