/*
 * Builds a complete small model of a face that turns with one parameter, and paints the texture
 * that goes with it. faceWarp makes one deformer grid per key angle, faceMesh makes a flat mesh
 * that hangs on that warp by name, and faceModelDesc puts both into a part as element writers. The
 * mesh itself has a single key form, so the turn comes entirely from the warp. The texture is
 * computed separately from ellipses in the same 0 ... 1 square that the mesh's coordinates span.
 */
#include "tools/writer/FaceModelWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"

namespace kinemo {

namespace {

const char* const ANGLE_PARAM = "PARAM_ANGLE_X";
const char* const FACE_PART = "PARTS_01_FACE";
const char* const FACE_WARP = "D_FACE_WARP";
const char* const FACE_MESH = "D_FACE";
const float TURN_ANGLES[] = {-30.0f, 0.0f, 30.0f};
const int FACE_DRAW_ORDER = 500;

// How far grid point G(c, r) moves at a full turn, as a share of FACE_TURN_SHIFT:
// the middle point fully, its neighbours in the moving block less, the rest not.
float turnShare(int c, int r) {
    if (c < FACE_MOVING_FIRST || c > FACE_MOVING_LAST || r < FACE_MOVING_FIRST || r > FACE_MOVING_LAST) {
        return 0.0f;
    }
    // With the block 2 ... 4 the middle is 3, so G(3, 3) gets 1, G(2, 3) gets 0.6, G(3, 2) gets
    // 0.7 and the corner G(2, 2) gets 0.6 * 0.7 = 0.42.
    const int middle = (FACE_MOVING_FIRST + FACE_MOVING_LAST) / 2;
    float columnShare = (c == middle) ? 1.0f : 0.6f;
    float rowShare = (r == middle) ? 1.0f : 0.7f;
    return columnShare * rowShare;
}

// The warp grid turned by direction (-1 left, 0 none, 1 right).
std::vector<float> turnedGrid(float direction) {
    std::vector<float> grid = rectGrid(FACE_GRID_CELLS, FACE_GRID_CELLS, FACE_GRID_LEFT, FACE_GRID_TOP,
                                       FACE_GRID_SIZE, FACE_GRID_SIZE);
    for (int r = 0; r <= FACE_GRID_CELLS; ++r) {
        for (int c = 0; c <= FACE_GRID_CELLS; ++c) {
            // Even floats hold x, so y stays as it is. G(3, 3) is point 3 + 3 * 7 = 24, its x is
            // float 48, and direction 1 moves it from 256 to 286.
            grid[2 * (c + r * (FACE_GRID_CELLS + 1))] += direction * FACE_TURN_SHIFT * turnShare(c, r);
        }
    }
    return grid;
}

BDBoxGridDesc faceWarp() {
    BDBoxGridDesc warp;
    warp.name = FACE_WARP;
    warp.parent = CANVAS_PARENT;
    warp.col = FACE_GRID_CELLS;
    warp.row = FACE_GRID_CELLS;
    warp.pivots = {{ANGLE_PARAM, std::vector<float>(std::begin(TURN_ANGLES), std::end(TURN_ANGLES))}};
    // The grids must follow the order of the pivot values above: angles -30, 0 and 30 give
    // directions -1, 0 and 1.
    for (float angle : TURN_ANGLES) warp.grids.push_back(turnedGrid(angle / 30.0f));
    return warp;
}

DDTextureDesc faceMesh() {
    DDTextureDesc mesh;
    mesh.name = FACE_MESH;
    mesh.parent = FACE_WARP;
    // No pivots are set, so there is one key form and therefore one draw order, one opacity and
    // one vertex array.
    mesh.drawOrders = {FACE_DRAW_ORDER};
    mesh.opacities = {1.0f};
    mesh.textureNo = FACE_TEXTURE_NO;
    // Twelve quads need 13 points a side, 169 vertices in all.
    const int side = FACE_MESH_QUADS + 1;
    std::vector<float> vertices;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            float u = (float)column / (float)FACE_MESH_QUADS;
            float v = (float)row / (float)FACE_MESH_QUADS;
            vertices.push_back(u);
            vertices.push_back(v);
        }
    }
    // Positions are local to the parent warp, in 0 ... 1, which is why the same list also serves
    // as the texture coordinates.
    mesh.keyForms = {vertices};
    mesh.uvs = vertices;
    for (int row = 0; row < FACE_MESH_QUADS; ++row) {
        for (int column = 0; column < FACE_MESH_QUADS; ++column) {
            // Vertices run row by row, so one row down is side further on. The first quad has
            // corners 0, 1, 13 and 14 and gives the triangles (0, 1, 13) and (1, 14, 13).
            int topLeft = column + row * side;
            int topRight = topLeft + 1;
            int bottomLeft = topLeft + side;
            int bottomRight = bottomLeft + 1;
            // Clockwise on the canvas, whose y axis points down.
            mesh.indices.insert(mesh.indices.end(), {topLeft, topRight, bottomLeft});
            mesh.indices.insert(mesh.indices.end(), {topRight, bottomRight, bottomLeft});
        }
    }
    return mesh;
}

// ---- The texture ---------------------------------------------------------------

struct Colour {
    float r, g, b, a;
};

// Inside the ellipse around (cx, cy) with radii rx, ry (texture units 0 ... 1).
bool inEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    // Dividing by the radii turns the ellipse into a unit circle; points on the border count as
    // inside. The radii must not be zero.
    float dx = (x - cx) / rx;
    float dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// The face's colour at (x, y), later layers over earlier ones.
Colour faceColourAt(float x, float y) {
    const Colour clear = {0.0f, 0.0f, 0.0f, 0.0f};
    const Colour skin = {1.0f, 0.84f, 0.68f, 1.0f};
    const Colour outline = {0.55f, 0.36f, 0.24f, 1.0f};
    const Colour cheek = {0.98f, 0.66f, 0.62f, 1.0f};
    const Colour white = {1.0f, 1.0f, 1.0f, 1.0f};
    const Colour iris = {0.16f, 0.34f, 0.58f, 1.0f};
    const Colour pupil = {0.06f, 0.06f, 0.1f, 1.0f};
    const Colour brow = {0.33f, 0.2f, 0.12f, 1.0f};
    const Colour lip = {0.82f, 0.2f, 0.24f, 1.0f};

    if (!inEllipse(x, y, 0.5f, 0.5f, 0.47f, 0.47f)) return clear;
    // The ring between radius 0.445 and 0.47 keeps the outline colour.
    Colour colour = inEllipse(x, y, 0.5f, 0.5f, 0.445f, 0.445f) ? skin : outline;
    // Mirrors the features about x = 0.5, with eye centres at 0.35 and 0.65. The order matters:
    // white, iris and pupil shrink, so painting them the other way round would hide the inner
    // ones.
    for (float side : {-1.0f, 1.0f}) {
        float eyeX = 0.5f + side * 0.15f;
        if (inEllipse(x, y, 0.5f + side * 0.2f, 0.63f, 0.07f, 0.045f)) colour = cheek;
        if (inEllipse(x, y, eyeX, 0.43f, 0.075f, 0.05f)) colour = white;
        if (inEllipse(x, y, eyeX, 0.435f, 0.035f, 0.04f)) colour = iris;
        if (inEllipse(x, y, eyeX, 0.435f, 0.016f, 0.018f)) colour = pupil;
        if (inEllipse(x, y, eyeX, 0.345f, 0.075f, 0.016f)) colour = brow;
    }
    // Nose: a short vertical stroke with a rounded tip.
    if (std::fabs(x - 0.5f) < 0.012f && y > 0.47f && y < 0.58f) colour = outline;
    if (inEllipse(x, y, 0.5f, 0.585f, 0.03f, 0.014f)) colour = outline;
    // Mouth: the lower half of a ring.
    float mouthX = (x - 0.5f) / 0.13f;
    // Scaled like an ellipse, so the ring has radius 1 outside and 0.72 inside. On the middle line
    // x = 0.5 the lip runs from y = 0.7248 to 0.75.
    float mouthY = (y - 0.66f) / 0.09f;
    float mouthRadius = std::sqrt(mouthX * mouthX + mouthY * mouthY);
    if (y > 0.66f && mouthRadius > 0.72f && mouthRadius < 1.0f) colour = lip;
    return colour;
}

std::uint8_t toByte(float value) {
    // The clamp keeps the rounded value within a byte, as the cast would wrap anything above 255.
    // 0.5 becomes 127.5 and rounds to 128.
    float clamped = std::min(1.0f, std::max(0.0f, value));
    return (std::uint8_t)std::lround(clamped * 255.0f);
}

}  // namespace

ModelImplDesc faceModelDesc(int formatVersion) {
    ModelImplDesc model;
    model.params = {{ANGLE_PARAM, -30.0f, 30.0f, 0.0f}};
    PartsDataDesc part;
    part.name = FACE_PART;
    // The closure copies the temporary description, so it outlives this call.
    part.deformers = {bdBoxGrid(faceWarp(), formatVersion)};
    part.drawables = {ddTexture(faceMesh(), formatVersion)};
    model.parts = {part};
    model.canvasWidth = FACE_CANVAS_SIZE;
    model.canvasHeight = FACE_CANVAS_SIZE;
    return model;
}

void writeFaceModel(ModelWriter& writer, int formatVersion) {
    // The version goes in twice: the element writers already carry theirs, and it must match the
    // one in the header.
    writeModelFile(writer, faceModelDesc(formatVersion), formatVersion);
}

std::vector<std::uint8_t> paintFaceTexture(int size) {
    // Smaller sizes are raised, so a request for 4 returns 16 * 16 * 4 = 1024 bytes; callers must
    // not assume their own size then.
    size = std::max(size, 16);
    // Four by four samples per pixel smooth the edges.
    const int samples = 4;
    std::vector<std::uint8_t> pixels((size_t)size * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Colour sum = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel's width.
                    float x = ((float)px + ((float)sx + 0.5f) / samples) / (float)size;
                    float y = ((float)py + ((float)sy + 0.5f) / samples) / (float)size;
                    Colour sample = faceColourAt(x, y);
                    // Weighting by alpha here and dividing by the sample count below gives
                    // premultiplied colour. With 8 of 16 samples skin and the rest clear, red and
                    // alpha both become 0.5, byte 128.
                    sum.r += sample.r * sample.a;
                    sum.g += sample.g * sample.a;
                    sum.b += sample.b * sample.a;
                    sum.a += sample.a;
                }
            }
            const float count = (float)(samples * samples);
            std::uint8_t* pixel = &pixels[((size_t)py * size + px) * 4];
            pixel[0] = toByte(sum.r / count);
            pixel[1] = toByte(sum.g / count);
            pixel[2] = toByte(sum.b / count);
            pixel[3] = toByte(sum.a / count);
        }
    }
    return pixels;
}

}  // namespace kinemo
