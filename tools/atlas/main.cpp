// atlas_tool: draws the HUD's sprites (coin, emojis, tick, ring, hand, dot, arrows, panels,
// bars) and packs them into one PNG with a JSON index of named regions.
//
//   atlas_tool <out-dir>     writes <out-dir>/ui.png and <out-dir>/ui.atlas.json
//
// Sprites meant to be tinted by an Image colour are drawn white; the coin and the emojis carry
// their own colours. Output is deterministic, so the committed files can be checked against it.
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Raster.h"

using namespace atlas;

namespace {

// Paints each sprite on its own transparent raster, then gathers them all on one sheet and writes
// its pixels and an index of the regions. The drawing functions work from back to front, because
// each fill composites over the ones before it. main wraps the results in Entry values, whose
// order decides both the packing and the index. Positions are assigned first, since the sheet's
// height follows from them, and only then are the images copied.
struct Entry {
    std::string name;
    Raster image;
    int border[4] = {0, 0, 0, 0};  // left, bottom, right, top (pixels), for sliced drawing
    int x = 0, y = 0;
};

constexpr uint32_t kInk = 0x5B3410;  // the emojis' eyes and mouths

V2 Center(const Raster& r) {
    return {r.width() * 0.5f, r.height() * 0.5f};
}

/// Turns a shape about c by `quarterTurns` x 90 degrees clockwise (on screen).
Sdf Turned(Sdf s, V2 c, int quarterTurns) {
    return [=](V2 p) {
        V2 d = p - c;
        // The sample point turns the opposite way to the shape. After one turn the offset (0, 10),
        // below the centre, reads the shape at (10, 0), so what pointed right now points down.
        for (int i = 0; i < quarterTurns; ++i) d = {d.y, -d.x};
        return s(c + d);
    };
}
/// The half plane below the line y = y0 (screen down), as a distance.
Sdf Below(float y0) {
    // Negative means inside: with y0 = 64, a point at y = 70 gives -6.
    return [=](V2 p) { return y0 - p.y; };
}

Raster Coin() {
    Raster r(128, 128);
    V2 c = Center(r);
    // Here and below, the gradient ends match the shape's extent: radius 62 about y = 64 spans 2
    // to 126.
    r.Fill(Circle(c, 62), VGradient(Hex(0xE8A42A), Hex(0xB5690A), 2, 126));
    r.Fill(Circle(c, 53), VGradient(Hex(0xFFE885), Hex(0xF5B120), 11, 117));
    r.Fill(Outline(Circle(c, 45), 1.6f), Solid(Hex(0xDC9414, 0.85f)));
    // The darker star lies 3 pixels lower and is painted first, so the bright one leaves only its
    // lower edges showing as a shadow.
    r.Fill(Star(c + V2{0, 3}, 27, 12), Solid(Hex(0xD08510)));
    r.Fill(Star(c, 27, 12), VGradient(Hex(0xFFF6CC), Hex(0xFFCC3A), 37, 85));
    // Angles run clockwise from the right with y down, so this negative range is the upper left.
    // Radius 57.5 keeps the highlight within the rim, between 53 and 62.
    r.Fill(Arc(c, 57.5f, 2.2f, -2.75f, -1.85f), Solid(Hex(0xFFFFFF, 0.75f)));
    return r;
}

Raster EmojiFace() {
    Raster r(128, 128);
    V2 c = Center(r);
    r.Fill(Circle(c, 62), Solid(Hex(0xE08A0C)));
    r.Fill(Circle(c, 58.5f), VGradient(Hex(0xFFE56E), Hex(0xFFAE1F), 6, 122));
    r.Fill(Ellipse(c + V2{-20, -34}, 20, 10), Solid(Hex(0xFFFFFF, 0.35f)));
    return r;
}

void Cheeks(Raster& r, V2 c) {
    // A softness of 4 spreads the edge over 4 pixels: coverage falls from full at radius 8 to
    // nothing at radius 12.
    r.Fill(Circle(c + V2{-38, 16}, 10), Solid(Hex(0xFF6F61, 0.4f)), 4.0f);
    r.Fill(Circle(c + V2{38, 16}, 10), Solid(Hex(0xFF6F61, 0.4f)), 4.0f);
}

// `top` is a y in the image, not an offset from c. Passing c.y, as the callers' values amount to,
// leaves the lower half of the disc.
Sdf OpenMouth(V2 c, float r, float top) {
    return Intersect(Circle(c, r), Below(top));
}

Raster EmojiHappy() {
    Raster r = EmojiFace();
    V2 c = Center(r);
    r.Fill(Ellipse(c + V2{-20, -13}, 7.5f, 11.5f), Solid(Hex(kInk)));
    r.Fill(Ellipse(c + V2{20, -13}, 7.5f, 11.5f), Solid(Hex(kInk)));
    r.Fill(Circle(c + V2{-18, -17}, 2.6f), Solid(Hex(0xFFFFFF)));
    r.Fill(Circle(c + V2{22, -17}, 2.6f), Solid(Hex(0xFFFFFF)));
    r.Fill(Arc(c + V2{0, 2}, 33, 4.8f, 0.42f, 2.72f), Solid(Hex(kInk)));
    Cheeks(r, c);
    return r;
}

Raster EmojiLaugh() {
    Raster r = EmojiFace();
    V2 c = Center(r);
    // The range is centred on straight up, which makes the closed eyes arch upwards; the smile in
    // EmojiHappy uses positive angles and curves down.
    r.Fill(Arc(c + V2{-21, -8}, 11, 4.2f, -2.75f, -0.4f), Solid(Hex(kInk)));
    r.Fill(Arc(c + V2{21, -8}, 11, 4.2f, -2.75f, -0.4f), Solid(Hex(kInk)));
    Sdf mouth = OpenMouth(c + V2{0, 8}, 36, c.y + 8);
    r.Fill(mouth, Solid(Hex(kInk)));
    r.Fill(Intersect(mouth, Circle(c + V2{0, 46}, 19)), Solid(Hex(0xFF5D6C)));
    // The subtraction leaves a band from y = 75 to 84 for the teeth. Shrinking the mouth by 3.5
    // keeps a dark margin between them and its edge.
    r.Fill(Intersect(Grow(mouth, -3.5f), Subtract(Below(c.y + 11), Below(c.y + 20))),
           Solid(Hex(0xFFFFFF)));
    Cheeks(r, c);
    return r;
}

Raster EmojiCool() {
    Raster r = EmojiFace();
    V2 c = Center(r);
    Sdf glasses = Union(
        Union(RoundRect(c + V2{-21, -12}, 18, 12.5f, 8), RoundRect(c + V2{21, -12}, 18, 12.5f, 8)),
        Capsule(c + V2{-40, -20}, c + V2{40, -20}, 3.2f));
    r.Fill(glasses, VGradient(Hex(0x2A2A35), Hex(0x101016), c.y - 25, c.y));
    // Both glints sit at the same place within their lens: they are 42 pixels apart, as the lens
    // centres are.
    r.Fill(Capsule(c + V2{-30, -16}, c + V2{-22, -8}, 2.4f), Solid(Hex(0xFFFFFF, 0.55f)));
    r.Fill(Capsule(c + V2{12, -16}, c + V2{20, -8}, 2.4f), Solid(Hex(0xFFFFFF, 0.55f)));
    r.Fill(Arc(c + V2{5, 6}, 27, 4.6f, 0.45f, 2.15f), Solid(Hex(kInk)));
    return r;
}

Sdf Heart(V2 h, float s) {
    // The lobes' radius of 0.56 s exceeds their 0.5 s distance from the middle, so they overlap
    // and leave no gap between them.
    Sdf lobes = Union(Circle(h + V2{-0.5f * s, -0.25f * s}, 0.56f * s),
                      Circle(h + V2{0.5f * s, -0.25f * s}, 0.56f * s));
    Sdf point = Polygon(
        {h + V2{-1.02f * s, -0.05f * s}, h + V2{1.02f * s, -0.05f * s}, h + V2{0, 1.05f * s}});
    return Grow(Union(lobes, Grow(point, -1.0f)), 0.5f);
}

Raster EmojiLove() {
    Raster r = EmojiFace();
    V2 c = Center(r);
    r.Fill(Heart(c + V2{-21, -12}, 12.5f), VGradient(Hex(0xFF5B79), Hex(0xE0143E), c.y - 25, c.y));
    r.Fill(Heart(c + V2{21, -12}, 12.5f), VGradient(Hex(0xFF5B79), Hex(0xE0143E), c.y - 25, c.y));
    r.Fill(Circle(c + V2{-26, -17}, 3), Solid(Hex(0xFFFFFF, 0.7f)));
    r.Fill(Circle(c + V2{16, -17}, 3), Solid(Hex(0xFFFFFF, 0.7f)));
    Sdf mouth = OpenMouth(c + V2{0, 14}, 24, c.y + 14);
    r.Fill(mouth, Solid(Hex(kInk)));
    r.Fill(Intersect(mouth, Circle(c + V2{0, 44}, 13)), Solid(Hex(0xFF5D6C)));
    Cheeks(r, c);
    return r;
}

Raster Tick() {
    Raster r(96, 96);
    r.Fill(Union(Capsule({22, 50}, {40, 68}, 9), Capsule({40, 68}, {74, 30}, 9)),
           Solid(Hex(0xFFFFFF)));
    return r;
}

Raster Ring() {
    Raster r(96, 96);
    // The band runs from radius 35.5 to 46.5, which just fits the half size of 48.
    r.Fill(Outline(Circle(Center(r), 41), 5.5f), Solid(Hex(0xFFFFFF)));
    return r;
}

Raster Disc(int size, float radius, float softness) {
    Raster r(size, size);
    r.Fill(Circle(Center(r), radius), Solid(Hex(0xFFFFFF)), softness);
    return r;
}

Raster Star() {
    Raster r(96, 96);
    V2 c = Center(r) + V2{0, 3};
    // Inside this function the plain name Star finds the function itself first. The shape of the
    // same name is still reached because the V2 argument brings namespace atlas into the lookup.
    r.Fill(Grow(Star(c, 40, 18), 2), Solid(Hex(0xD58A0E)));
    r.Fill(Star(c, 38, 17), VGradient(Hex(0xFFF0A0), Hex(0xFFBE21), 10, 80));
    return r;
}

Raster Hand() {
    Raster r(160, 160);
    Sdf index = Capsule({66, 24}, {66, 84}, 13.5f);
    Sdf palm = RoundRect({86, 106}, 33, 30, 20);
    Sdf knuckles =
        Union(Union(Circle({90, 80}, 12.5f), Circle({107, 84}, 11.5f)), Circle({118, 95}, 10));
    Sdf thumb = Capsule({56, 108}, {40, 90}, 12.5f);
    Sdf glove = Union(Union(index, palm), Union(knuckles, thumb));
    Sdf cuff = RoundRect({88, 140}, 27, 10, 6);
    // Glove and cuff are grown as one shape, so the dark outline surrounds both. The fills that
    // follow cover its inside and leave a rim of 5 pixels.
    r.Fill(Grow(Union(glove, cuff), 5), Solid(Hex(0x2D2A36)));
    r.Fill(glove, VGradient(Hex(0xFFFFFF), Hex(0xE2E6EE), 10, 136));
    r.Fill(Capsule({82, 92}, {112, 92}, 1.6f), Solid(Hex(0xC9CED9)));
    r.Fill(Capsule({60, 100}, {70, 110}, 1.6f), Solid(Hex(0xC9CED9)));
    r.Fill(Capsule({62, 32}, {62, 56}, 2.2f), Solid(Hex(0xFFFFFF, 0.9f)));
    r.Fill(cuff, VGradient(Hex(0x5AA8FF), Hex(0x2F6FD6), 130, 150));
    return r;
}

Raster Arrow(int quarterTurns) {
    Raster r(96, 96);
    V2 c = Center(r);
    // Growing a polygon by its distance also rounds its corners, here with a radius of 4.
    Sdf head = Grow(Polygon({{50, 20}, {82, 48}, {50, 76}}), 4);
    Sdf shaft = RoundRect({32, 48}, 20, 11, 5);
    r.Fill(Turned(Union(head, shaft), c, quarterTurns), Solid(Hex(0xFFFFFF)));
    return r;
}

Raster Panel() {
    Raster r(128, 128);
    V2 c = Center(r);
    r.Fill(RoundRect(c, 62, 62, 38), VGradient(Hex(0xFFFFFF), Hex(0xEEF1F7), 2, 126));
    r.Fill(Outline(RoundRect(c, 55.5f, 55.5f, 31.5f), 1.2f), Solid(Hex(0xDCE2EC)));
    return r;
}

Raster PanelFrame() {
    Raster r(128, 128);
    r.Fill(Outline(RoundRect(Center(r), 58, 58, 36), 4), Solid(Hex(0xFFFFFF)));
    return r;
}

Raster ButtonFace() {
    Raster r(128, 128);
    // The base is the same shape as the face but 10 pixels lower, so it shows as a lip from y =
    // 116 to 126.
    r.Fill(RoundRect({64, 69}, 62, 57, 32), Solid(Hex(0xB9BFCC)));
    r.Fill(RoundRect({64, 59}, 62, 57, 32), VGradient(Hex(0xFFFFFF), Hex(0xE9ECF2), 2, 116));
    r.Fill(RoundRect({64, 26}, 48, 14, 13), Solid(Hex(0xFFFFFF, 0.55f)), 3.0f);
    return r;
}

Raster Pill() {
    Raster r(64, 64);
    r.Fill(RoundRect(Center(r), 31, 31, 31), Solid(Hex(0xFFFFFF)));
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: atlas_tool <out-dir>\n");
        return 2;
    }
    std::string dir = argv[1];
    std::vector<Entry> entries;
    auto add = [&](std::string name, Raster img, int l = 0, int b = 0, int rr = 0, int t = 0) {
        Entry e{std::move(name), std::move(img)};
        e.border[0] = l, e.border[1] = b, e.border[2] = rr, e.border[3] = t;
        entries.push_back(std::move(e));
    };
    // The first seven names are repeated by hand in the "sheet" list written at the end; a renamed
    // sprite has to change in both places.
    add("coin", Coin());
    add("star", Star());
    add("tick", Tick());
    add("emoji_happy", EmojiHappy());
    add("emoji_laugh", EmojiLaugh());
    add("emoji_cool", EmojiCool());
    add("emoji_love", EmojiLove());
    add("ring", Ring());
    add("circle", Disc(96, 44, 1.0f));
    add("dot", Disc(48, 17, 2.5f));
    add("hand", Hand());
    add("arrow_right", Arrow(0));
    add("arrow_down", Arrow(1));
    add("arrow_left", Arrow(2));
    add("arrow_up", Arrow(3));
    // Borders must enclose the rounded corners, or stretching would distort them: the panel's
    // corner ends at 2 + 38 = 40, within 44. The pill's 31 on each side leaves 2 pixels to
    // stretch.
    add("panel", Panel(), 44, 44, 44, 44);
    add("panel_frame", PanelFrame(), 44, 44, 44, 44);
    add("button", ButtonFace(), 46, 46, 46, 46);
    add("pill", Pill(), 31, 31, 31, 31);

    // Shelf packing, two pixels apart so bilinear sampling never bleeds between sprites.
    const int kWidth = 1024, kPad = 2;
    int x = kPad, y = kPad, shelf = 0;
    for (Entry& e : entries) {
        // A sprite that would pass the right edge opens a new shelf below the tallest one so far.
        // After the ring x is 946, and 946 + 96 + 2 exceeds 1024, so the circle starts at x = 2, y
        // = 2 + 128 + 2 = 132.
        if (x + e.image.width() + kPad > kWidth) x = kPad, y += shelf + kPad, shelf = 0;
        e.x = x, e.y = y;
        x += e.image.width() + kPad;
        shelf = std::max(shelf, e.image.height());
    }
    // The height is rounded up to a power of two: the last shelf starts at 294 and is 128 tall, so
    // 424 rows are needed and 512 are used.
    int height = 1;
    while (height < y + shelf + kPad) height *= 2;
    Raster sheet(kWidth, height);
    // Blit checks no bounds and relies on the positions above, which hold for sprites up to 1020
    // pixels wide.
    for (const Entry& e : entries) e.image.Blit(sheet, e.x, e.y);

    std::vector<uint8_t> bytes = sheet.Bytes();
    std::string png = dir + "/ui.png";
    if (!stbi_write_png(png.c_str(), kWidth, height, 4, bytes.data(), kWidth * 4)) {
        std::fprintf(stderr, "atlas_tool: cannot write %s\n", png.c_str());
        return 1;
    }
    std::string json = dir + "/ui.atlas.json";
    FILE* f = std::fopen(json.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "atlas_tool: cannot write %s\n", json.c_str());
        return 1;
    }
    std::fprintf(f, "{\n  \"image\": \"ui.png\",\n  \"sprites\": [\n");
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Names are written without escaping, so they must not contain quotes or backslashes. The
        // last entry gets no comma, which JSON would reject.
        std::fprintf(f,
                     "    {\"name\": \"%s\", \"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d, "
                     "\"border\": [%d, %d, %d, %d]}%s\n",
                     e.name.c_str(), e.x, e.y, e.image.width(), e.image.height(), e.border[0],
                     e.border[1], e.border[2], e.border[3], i + 1 < entries.size() ? "," : "");
    }
    // The inline sprite sheet of texts: <sprite=N> shows entry N.
    std::fprintf(f,
                 "  ],\n  \"sheet\": [\"coin\", \"star\", \"tick\", \"emoji_happy\", "
                 "\"emoji_laugh\", \"emoji_cool\", \"emoji_love\"]\n}\n");
    std::fclose(f);
    std::printf("atlas_tool: %zu sprites, %dx%d -> %s\n", entries.size(), kWidth, height,
                png.c_str());
    return 0;
}
