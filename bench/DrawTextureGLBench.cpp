// Cost of DrawParam_Android::drawTexture on a headless GLES 1 context: the
// per-mesh state it sets (blend factors, vertex colour, texture combiner) and
// the draw itself, for meshes from one triangle up to a few thousand.
//
//   bench_DrawTextureGLBench [--benchmark_filter=...]
//
// Every benchmark is reported as skipped, with the reason, when no GLES 1
// context can be made on this machine.

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/graphics/DrawParam_Android.h"
#include "kinemo/memory/UtMemory.h"
#include "tools/headless/HeadlessGL.h"

namespace {

// Pbuffer size in pixels and the canvas width in canvas units.
const int VIEW_WIDTH = 512;
const int VIEW_HEIGHT = 512;
const float CANVAS_WIDTH = 1024.0f;
const int TEXTURE_NO = 0;

// The renderer all benchmarks share, made once by main; null without a context.
kinemo::DrawParam_Android* sharedRenderer = nullptr;
std::string contextError;

// A grid of columns x rows quads (two triangles each) from the canvas's
// top-left corner over width x height canvas units, with the texture
// stretched over it.
struct GridMesh {
    std::vector<float> vertices;
    std::vector<float> uvs;
    std::vector<unsigned short> indices;

    GridMesh(int columns, int rows, float width, float height) {
        for (int row = 0; row <= rows; ++row) {
            for (int column = 0; column <= columns; ++column) {
                const float u = static_cast<float>(column) / columns;
                const float v = static_cast<float>(row) / rows;
                vertices.push_back(u * width);
                vertices.push_back(v * height);
                uvs.push_back(u);
                uvs.push_back(v);
            }
        }
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const unsigned short topLeft = static_cast<unsigned short>(row * (columns + 1) + column);
                const unsigned short topRight = static_cast<unsigned short>(topLeft + 1);
                const unsigned short bottomLeft = static_cast<unsigned short>(topLeft + columns + 1);
                const unsigned short bottomRight = static_cast<unsigned short>(bottomLeft + 1);
                const unsigned short quad[] = {topLeft, topRight,    bottomRight,
                                               topLeft, bottomRight, bottomLeft};
                indices.insert(indices.end(), quad, quad + 6);
            }
        }
    }

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    void draw(float opacity, int colorCompositionType) {
        sharedRenderer->drawTexture(TEXTURE_NO, static_cast<int>(indices.size()),
                                    static_cast<int>(uvs.size() / 2), indices.data(), vertices.data(),
                                    uvs.data(), opacity, colorCompositionType);
    }
};

GLuint createCheckerTexture(int size) {
    std::vector<GLubyte> texels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const GLubyte shade = ((x / 8 + y / 8) % 2 == 0) ? 255 : 64;
            texels.insert(texels.end(), {shade, shade, shade, 255});
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return name;
}

void useCanvasProjection() {
    glViewport(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, CANVAS_WIDTH, CANVAS_WIDTH * VIEW_HEIGHT / VIEW_WIDTH, 0.0f, 0.5f, -0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool skipWithoutContext(benchmark::State& state) {
    if (sharedRenderer != nullptr) {
        return false;
    }
    state.SkipWithError(("no OpenGL ES 1 context: " + contextError).c_str());
    return true;
}

// State changes and the call for a one-triangle mesh a few pixels large, so
// that the driver's fragment work stays small; the GL work is queued and
// finished once after the timed loop.
void BM_DrawTextureOneTriangleSubmit(benchmark::State& state) {
    if (skipWithoutContext(state)) {
        return;
    }
    GridMesh mesh(1, 1, 8.0f, 8.0f);
    mesh.indices.resize(3);
    sharedRenderer->setupDraw();
    for (auto _ : state) {
        mesh.draw(0.8f, static_cast<int>(state.range(0)));
    }
    glFinish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextureOneTriangleSubmit)->ArgName("composition")->Arg(0)->Arg(1)->Arg(2);

// A mesh over the whole view per iteration, rendered to the end (glFinish),
// so the time includes the driver's vertex and fragment work.
void BM_DrawTextureMeshFinished(benchmark::State& state) {
    if (skipWithoutContext(state)) {
        return;
    }
    const int side = static_cast<int>(state.range(0));
    GridMesh mesh(side, side, CANVAS_WIDTH, CANVAS_WIDTH * VIEW_HEIGHT / VIEW_WIDTH);
    sharedRenderer->setupDraw();
    for (auto _ : state) {
        mesh.draw(0.8f, 0);
        glFinish();
    }
    state.counters["triangles"] = mesh.triangleCount();
    state.SetItemsProcessed(state.iterations() * mesh.triangleCount());
}
BENCHMARK(BM_DrawTextureMeshFinished)
    ->ArgName("gridSide")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    kinemo::Kinemo::init();
    kinemo::headless::HeadlessGL gl;
    GLuint texture = 0;
    if (gl.open(VIEW_WIDTH, VIEW_HEIGHT)) {
        sharedRenderer = new (kinemo::UtMemory::tmpMemoryParam) kinemo::DrawParam_Android();
        texture = createCheckerTexture(256);
        sharedRenderer->setTexture(TEXTURE_NO, texture);
        useCanvasProjection();
    } else {
        contextError = gl.getErrorMessage();
        std::fprintf(stderr, "no OpenGL ES 1 context (%s): every benchmark is skipped\n",
                     contextError.c_str());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete sharedRenderer;
    sharedRenderer = nullptr;
    if (texture != 0) {
        glDeleteTextures(1, &texture);
    }
    gl.close();
    kinemo::Kinemo::dispose();
    return 0;
}
