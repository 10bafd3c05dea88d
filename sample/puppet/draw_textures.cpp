// Draws the sample puppet's texture atlas: every piece of the character (face,
// eyes, mouth, hair, strands, body, shadow and highlight) in one 512 x 512
// picture with straight alpha, as PNG files hold it. The pieces are shapes
// filled with 4 x 4 samples per pixel, so their edges are smooth; the same
// program always draws the same bytes.
//
//   kinemo_puppet_textures OUT.png
//
// The regions below are where puppet.json's texture coordinates point.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/headless/PngFile.h"

namespace {

const int SIZE = 512;
const int SAMPLES = 4;

struct Colour {
    float r, g, b, a;
};

// Premultiplied canvas: every piece is composited over what is there.
class Atlas {
public:
    Atlas() : pixels(SIZE * SIZE * 4, 0.0f) {}

    // Fills the samples of region [x0, x1) x [y0, y1) (pixels) for which
    // shade answers a colour with alpha above 0; (u, v) run 0 ... 1 across
    // the region.
    void paint(int x0, int y0, int x1, int y1, const std::function<Colour(float u, float v)>& shade) {
        const float w = static_cast<float>(x1 - x0);
        const float h = static_cast<float>(y1 - y0);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int sy = 0; sy < SAMPLES; ++sy) {
                    for (int sx = 0; sx < SAMPLES; ++sx) {
                        const float u = (static_cast<float>(x - x0) + (sx + 0.5f) / SAMPLES) / w;
                        const float v = (static_cast<float>(y - y0) + (sy + 0.5f) / SAMPLES) / h;
                        const Colour c = shade(u, v);
                        r += c.r * c.a;
                        g += c.g * c.a;
                        b += c.b * c.a;
                        a += c.a;
                    }
                }
                const float n = static_cast<float>(SAMPLES * SAMPLES);
                float* p = &pixels[(y * SIZE + x) * 4];
                const float coverage = a / n;
                p[0] = r / n + p[0] * (1.0f - coverage);
                p[1] = g / n + p[1] * (1.0f - coverage);
                p[2] = b / n + p[2] * (1.0f - coverage);
                p[3] = coverage + p[3] * (1.0f - coverage);
            }
        }
    }

    // Straight-alpha bytes for the PNG file.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const float a = pixels[i + 3];
            for (int c = 0; c < 3; ++c) {
                const float straight = a > 0.0f ? pixels[i + c] / a : 0.0f;
                out[i + c] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
            }
            out[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
        return out;
    }

private:
    std::vector<float> pixels;
};

Colour rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

const Colour CLEAR = {0, 0, 0, 0};

// Inside the ellipse of centre (cx, cy) and radii (rx, ry)?
float ellipse(float u, float v, float cx, float cy, float rx, float ry) {
    const float dx = (u - cx) / rx;
    const float dy = (v - cy) / ry;
    return dx * dx + dy * dy;
}

Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

const Colour SKIN = rgb(255, 224, 200);
const Colour SKIN_SHADE = rgb(240, 196, 172);
const Colour HAIR = rgb(92, 58, 140);
const Colour HAIR_DARK = rgb(62, 36, 104);
const Colour SHIRT = rgb(64, 132, 188);
const Colour SHIRT_DARK = rgb(44, 100, 150);

// The face: a skin-coloured egg with ears, soft cheeks and a chin; the whole
// region is the face warp's unit square.
Colour face(float u, float v) {
    const bool head = ellipse(u, v, 0.5f, 0.47f, 0.40f, 0.46f) <= 1.0f;
    const bool chin = ellipse(u, v, 0.5f, 0.70f, 0.30f, 0.26f) <= 1.0f;
    const bool earL = ellipse(u, v, 0.10f, 0.55f, 0.07f, 0.10f) <= 1.0f;
    const bool earR = ellipse(u, v, 0.90f, 0.55f, 0.07f, 0.10f) <= 1.0f;
    if (!head && !chin && !earL && !earR) return CLEAR;
    Colour c = (earL || earR) && !head ? SKIN_SHADE : SKIN;
    const float cheekL = ellipse(u, v, 0.27f, 0.70f, 0.09f, 0.05f);
    const float cheekR = ellipse(u, v, 0.73f, 0.70f, 0.09f, 0.05f);
    const float cheek = std::min(cheekL, cheekR);
    if (cheek < 1.0f) c = mix(c, rgb(250, 170, 170), (1.0f - cheek) * 0.6f);
    // Brows.
    for (float cx : {0.33f, 0.67f}) {
        const float d = ellipse(u, v, cx, 0.44f, 0.09f, 0.018f);
        if (d <= 1.0f) c = HAIR_DARK;
    }
    // A small nose.
    if (ellipse(u, v, 0.5f, 0.66f, 0.022f, 0.012f) <= 1.0f) c = SKIN_SHADE;
    return c;
}

// An open eye: white, a blue iris with a dark pupil and a light, and an upper lid line.
Colour eye(float u, float v) {
    const float white = ellipse(u, v, 0.5f, 0.55f, 0.46f, 0.40f);
    const float lid = ellipse(u, v, 0.5f, 0.58f, 0.50f, 0.50f);
    if (lid > 1.0f && white > 1.0f) return CLEAR;
    if (v < 0.25f && lid <= 1.0f && white > 1.0f) return HAIR_DARK;  // the lash line
    if (white > 1.0f) return CLEAR;
    Colour c = rgb(255, 255, 255);
    const float iris = ellipse(u, v, 0.5f, 0.56f, 0.22f, 0.34f);
    if (iris <= 1.0f) c = mix(rgb(40, 90, 190), rgb(90, 150, 230), v);
    if (ellipse(u, v, 0.5f, 0.58f, 0.10f, 0.17f) <= 1.0f) c = rgb(20, 20, 40);
    if (ellipse(u, v, 0.42f, 0.44f, 0.05f, 0.08f) <= 1.0f) c = rgb(255, 255, 255);
    return c;
}

// A closed eye: a lash curve, thick in the middle.
Colour closedLash(float u, float v) {
    const float curve = 0.35f + 0.9f * (u - 0.5f) * (u - 0.5f);
    const float thickness = 0.22f * (1.0f - std::fabs(u - 0.5f) * 1.6f);
    if (thickness <= 0.0f || std::fabs(v - curve) > thickness) return CLEAR;
    return HAIR_DARK;
}

// An open mouth: dark red with a tongue; squashed flat it reads as a closed mouth.
Colour mouth(float u, float v) {
    const float d = ellipse(u, v, 0.5f, 0.5f, 0.48f, 0.46f);
    if (d > 1.0f) return CLEAR;
    if (ellipse(u, v, 0.5f, 0.85f, 0.30f, 0.30f) <= 1.0f) return rgb(230, 110, 120);
    return mix(rgb(150, 30, 50), rgb(110, 20, 40), v);
}

// The hair behind the head: a wide rounded mass, darker at the bottom.
Colour hairBack(float u, float v) {
    const bool top = ellipse(u, v, 0.5f, 0.42f, 0.49f, 0.42f) <= 1.0f;
    const bool fall = u > 0.06f && u < 0.94f && v > 0.4f && v < 0.98f - 0.1f * std::fabs(std::sin(u * 18.0f));
    if (!top && !fall) return CLEAR;
    return mix(HAIR, HAIR_DARK, v);
}

// The bangs: a cap over the forehead with a jagged lower edge.
Colour bangs(float u, float v) {
    if (ellipse(u, v, 0.5f, 0.62f, 0.50f, 0.62f) > 1.0f) return CLEAR;
    const float edge = 0.62f + 0.16f * std::fabs(std::sin(u * 3.14159f * 5.0f));
    if (v > edge) return CLEAR;
    return mix(HAIR, HAIR_DARK, v * 0.6f);
}

// A strand: a lock that narrows to a point at the bottom.
Colour strand(float u, float v) {
    const float half = 0.48f * (1.0f - v * v);
    if (std::fabs(u - 0.5f) > half) return CLEAR;
    return mix(HAIR, HAIR_DARK, 0.3f + 0.5f * std::fabs(u - 0.5f) / 0.5f);
}

// The body: shoulders and a shirt with a collar.
Colour torso(float u, float v) {
    const float shoulder = ellipse(u, v, 0.5f, 0.42f, 0.50f, 0.42f);
    if (v < 0.42f && shoulder > 1.0f) return CLEAR;
    if (u < 0.02f || u > 0.98f) return CLEAR;
    Colour c = mix(SHIRT, SHIRT_DARK, v);
    const float collar = ellipse(u, v, 0.5f, 0.02f, 0.16f, 0.14f);
    if (collar <= 1.0f) c = rgb(240, 240, 245);
    if (ellipse(u, v, 0.5f, 0.0f, 0.10f, 0.10f) <= 1.0f) c = SKIN;
    return c;
}

Colour neck(float u, float v) {
    if (u < 0.08f || u > 0.92f) return CLEAR;
    return mix(SKIN_SHADE, SKIN, v);
}

// A soft shadow to multiply under the chin: darker in the middle, opaque white
// (no change) at the edge and around it, so that it multiplies to nothing
// there whether the renderer reads alpha or not.
Colour shadow(float u, float v) {
    const float d = ellipse(u, v, 0.5f, 0.5f, 0.5f, 0.5f);
    if (d > 1.0f) return rgb(255, 255, 255);
    const float t = 1.0f - d;
    return mix(rgb(255, 255, 255), rgb(214, 178, 170), t);
}

// A soft highlight to add on the hair.
Colour shine(float u, float v) {
    const float d = ellipse(u, v, 0.5f, 0.5f, 0.5f, 0.5f);
    if (d > 1.0f) return CLEAR;
    const float t = (1.0f - d) * 0.8f;
    return {t, t, t, 1.0f};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kinemo_puppet_textures OUT.png\n");
        return 2;
    }
    Atlas atlas;
    atlas.paint(0, 0, 256, 256, face);
    atlas.paint(256, 0, 512, 256, hairBack);
    atlas.paint(0, 256, 256, 352, bangs);
    atlas.paint(256, 256, 512, 448, torso);
    atlas.paint(0, 352, 64, 400, eye);
    atlas.paint(64, 352, 128, 384, closedLash);
    atlas.paint(128, 352, 192, 400, mouth);
    atlas.paint(192, 352, 256, 416, neck);
    atlas.paint(0, 416, 32, 512, strand);
    atlas.paint(32, 416, 96, 448, shadow);
    atlas.paint(96, 416, 160, 448, shine);

    std::string error;
    if (!kinemo::headless::PngFile::write(argv[1], SIZE, SIZE, atlas.bytes(), &error)) {
        std::fprintf(stderr, "kinemo_puppet_textures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
