#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kinemo/draw/IDrawContext.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "support/LibraryTest.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

// Every build (64- and 32-bit x86, arm64, armv7, the sanitizer build) must turn
// the same models and parameter settings into the same frames, bit for bit. The
// models below use every deformer kind, blends of one to five parameters, meshes
// under chains of deformers, parents driven out of their pivot range, and opacity
// and draw-order keys; a fixed sequence of parameter settings drives them. One
// 64-bit digest covers, per frame, every drawable's transformed points, draw order
// and opacity, and every draw call's texture number, opacity and vertices in
// draw order. It is compared with one committed value.

namespace kinemo {
namespace {

// The committed digest. A change that alters the frames on purpose updates it:
// run this test, take the digest it prints, put it here and say in the commit
// why the frames changed.
const std::uint64_t EXPECTED_DIGEST = 0x795c6d95e7c809c8ull;

const int FRAME_COUNT = 48;
const char* const PARAMS[] = {"P1", "P2", "P3", "P4", "P5"};
const int PARAM_COUNT = 5;

// FNV-1a over bytes fed in a fixed order (little-endian words), so the digest
// does not depend on the processor's byte order or struct layout.
class Digest {
public:
    void addWord(std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) addByte(static_cast<std::uint8_t>(word >> shift));
    }
    void addInt(int value) { addWord(static_cast<std::uint32_t>(value)); }
    void addFloat(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        addWord(bits);
    }
    void addPoints(const float* points, int floatCount) {
        for (int i = 0; i < floatCount; ++i) addFloat(points[i]);
    }
    std::uint64_t value() const { return hash; }

private:
    void addByte(std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    std::uint64_t hash = 0xcbf29ce484222325ull;
};

// A renderer that draws nothing and feeds every draw call into the digest.
class DigestDrawParam : public DrawParam {
public:
    explicit DigestDrawParam(Digest& digest) : digest(digest) {}
    void setupDraw() override { digest.addInt(-1); }
    void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indexArray,
                     float* vertexArray, float* /*uvArray*/, float opacity,
                     int colorCompositionType) override {
        digest.addInt(textureNo);
        digest.addInt(indexCount);
        digest.addInt(vertexCount);
        for (int i = 0; i < indexCount; ++i) digest.addInt(indexArray[i]);
        digest.addPoints(vertexArray, 2 * vertexCount);
        digest.addFloat(opacity);
        digest.addInt(colorCompositionType);
    }

private:
    Digest& digest;
};

class DigestModel : public AKinemoModel {
public:
    explicit DigestModel(Digest& digest) : renderer(digest) {}
    DrawParam* getDrawParam() override { return &renderer; }

private:
    DigestDrawParam renderer;
};

// ---- The models ---------------------------------------------------------------

// Pivots -30, 0, 30 on the first n parameters (a blend of n parameters), or two
// pivots each when twoPivots is set.
std::vector<PivotsDesc> pivotsOn(int n, bool twoPivots = false) {
    std::vector<PivotsDesc> pivots;
    for (int k = 0; k < n; ++k) {
        if (twoPivots) {
            pivots.push_back({PARAMS[k], {-30.0f, 30.0f}});
        } else {
            pivots.push_back({PARAMS[k], {-30.0f, 0.0f, 30.0f}});
        }
    }
    return pivots;
}

int keyFormCount(const std::vector<PivotsDesc>& pivots) {
    int count = 1;
    for (const PivotsDesc& p : pivots) count *= static_cast<int>(p.values.size());
    return count;
}

// A small number that differs per key form and per use, built from integers so
// that it is the same on every machine.
float wobble(int form, int salt) {
    return static_cast<float>((form * 37 + salt * 11) % 23 - 11) * 0.375f;
}

BDBoxGridDesc warp(const std::string& name, const std::string& parent, int col, int row,
                   std::vector<PivotsDesc> pivots, float left, float top, float size) {
    BDBoxGridDesc grid;
    grid.name = name;
    grid.parent = parent;
    grid.col = col;
    grid.row = row;
    grid.pivots = pivots;
    const int forms = keyFormCount(pivots);
    for (int form = 0; form < forms; ++form) {
        std::vector<float> points = rectGrid(col, row, left, top, size, size);
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i] += wobble(form, static_cast<int>(i)) * (size / 100.0f);
        }
        grid.grids.push_back(points);
        grid.opacities.push_back(1.0f - 0.0625f * static_cast<float>(form % 5));
    }
    return grid;
}

BDAffineDesc rotation(const std::string& name, const std::string& parent, std::vector<PivotsDesc> pivots,
                      float originX, float originY) {
    BDAffineDesc affine;
    affine.name = name;
    affine.parent = parent;
    affine.pivots = pivots;
    const int forms = keyFormCount(pivots);
    for (int form = 0; form < forms; ++form) {
        AffineEntDesc frame;
        frame.originX = originX + wobble(form, 1);
        frame.originY = originY + wobble(form, 2);
        frame.scaleX = 1.0f + 0.125f * static_cast<float>(form % 3);
        frame.scaleY = 1.0f - 0.0625f * static_cast<float>(form % 4);
        frame.rotationDeg = static_cast<float>(form * 17 % 90 - 45) + 0.3f;
        frame.reflectX = form % 7 == 3;
        frame.reflectY = form % 5 == 4;
        affine.affines.push_back(frame);
        affine.opacities.push_back(1.0f - 0.03125f * static_cast<float>(form % 7));
    }
    return affine;
}

// A mesh of a grid of quads over the square from (left, top) with the given size
// in its parent's space, keyed on pivots; vertices, draw orders and opacities
// differ per key form.
DDTextureDesc mesh(const std::string& name, const std::string& parent, std::vector<PivotsDesc> pivots,
                   int textureNo, float left, float top, float size, int quads = 3) {
    DDTextureDesc desc;
    desc.name = name;
    desc.parent = parent;
    desc.pivots = pivots;
    desc.textureNo = textureNo;
    const int side = quads + 1;
    for (int r = 0; r < quads; ++r) {
        for (int c = 0; c < quads; ++c) {
            const int k = r * side + c;
            for (int index : {k, k + 1, k + side, k + 1, k + side + 1, k + side})
                desc.indices.push_back(index);
        }
    }
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            desc.uvs.push_back(static_cast<float>(c) / quads);
            desc.uvs.push_back(static_cast<float>(r) / quads);
        }
    }
    const int forms = keyFormCount(pivots);
    for (int form = 0; form < forms; ++form) {
        std::vector<float> vertices;
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                vertices.push_back(left + size * static_cast<float>(c) / quads +
                                   wobble(form, c + 3 * r) * size / 40.0f);
                vertices.push_back(top + size * static_cast<float>(r) / quads +
                                   wobble(form, r + 5 * c) * size / 40.0f);
            }
        }
        desc.keyForms.push_back(vertices);
        desc.drawOrders.push_back(400 + (form * 53) % 200);
        desc.opacities.push_back(1.0f - 0.1f * static_cast<float>(form % 4));
    }
    return desc;
}

// A chain canvas -> warp -> rotation -> warp -> rotation with a mesh under every
// link, blends of one to five parameters, meshes that reach outside their warp's
// unit square (into the border zones and beyond), and a warp whose pivots cover
// only part of P4's range, so that it and its children drop out for some frames.
ModelImplDesc chainModel() {
    const int v = 10;
    ModelImplDesc model;
    model.canvasWidth = 1024;
    model.canvasHeight = 768;
    for (const char* name : PARAMS) model.params.push_back({name, -40.0f, 40.0f, 0.0f});

    PartsDataDesc part;
    part.name = "PARTS_CHAIN";
    part.deformers.push_back(
        bdBoxGrid(warp("W1", CANVAS_PARENT, 3, 3, pivotsOn(1), 100.0f, 80.0f, 600.0f), v));
    part.deformers.push_back(bdAffine(rotation("R1", "W1", pivotsOn(2, true), 0.5f, 0.5f), v));
    part.deformers.push_back(bdBoxGrid(warp("W2", "R1", 2, 2, pivotsOn(3, true), -80.0f, -80.0f, 160.0f), v));
    part.deformers.push_back(bdAffine(rotation("R2", "W2", pivotsOn(5, true), 0.25f, 0.75f), v));
    BDBoxGridDesc partial = warp("W3", "W1", 2, 1, {{"P4", {-10.0f, 10.0f}}}, 0.1f, 0.1f, 0.5f);
    part.deformers.push_back(bdBoxGrid(partial, v));
    part.deformers.push_back(bdAffine(rotation("R3", "W3", pivotsOn(4, true), 0.5f, 0.5f), v));

    part.drawables.push_back(ddTexture(mesh("M_W1", "W1", pivotsOn(1), 0, -0.2f, -0.1f, 1.4f, 4), v));
    part.drawables.push_back(ddTexture(mesh("M_R1", "R1", pivotsOn(2, true), 1, -60.0f, -40.0f, 120.0f), v));
    part.drawables.push_back(ddTexture(mesh("M_W2", "W2", pivotsOn(3, true), 2, -2.5f, 0.2f, 4.0f, 5), v));
    part.drawables.push_back(ddTexture(mesh("M_R2", "R2", pivotsOn(4, true), 3, -5.0f, -5.0f, 10.0f), v));
    part.drawables.push_back(
        ddTexture(mesh("M_W3", "W3", {{"P5", {-20.0f, 20.0f}}}, 4, 0.0f, 0.0f, 1.0f), v));
    part.drawables.push_back(ddTexture(mesh("M_R3", "R3", pivotsOn(1), 5, -3.0f, -3.0f, 6.0f), v));
    part.drawables.push_back(
        ddTexture(mesh("M_CANVAS", CANVAS_PARENT, pivotsOn(5, true), 6, 10.0f, 10.0f, 200.0f), v));
    model.parts.push_back(part);

    PartsDataDesc second;
    second.name = "PARTS_SIDE";
    second.deformers.push_back(bdAffine(rotation("R_SIDE", CANVAS_PARENT, pivotsOn(3), 700.0f, 300.0f), v));
    second.drawables.push_back(
        ddTexture(mesh("M_SIDE", "R_SIDE", pivotsOn(2), 7, -50.0f, -50.0f, 100.0f), v));
    model.parts.push_back(second);
    return model;
}

// The parameter settings of frame f: the five parameters walk through their
// pivot range (-30 ... 30) each at its own pace, and every sixth frame one of them
// goes beyond it (to -38 or 38, within the limits of -40 ... 40). The values are
// made from integers, so they are the same everywhere.
float paramValue(int frame, int k) {
    if (frame % 6 == 5 && frame / 6 % PARAM_COUNT == k) return frame % 4 == 1 ? -38.0f : 38.0f;
    const int step = (frame * (2 * k + 3) + 5 * k) % 33;
    return static_cast<float>(step - 16) * 1.75f + static_cast<float>((frame + k) % 7) * 0.1f;
}

// The frames of one model, fed into digest.
void runFrames(const ModelImplDesc& desc, Digest& digest) {
    ModelWriter writer;
    writeModelFile(writer, desc, 10);
    ASSERT_TRUE(writer.ok()) << writer.errorMessage();
    DigestModel model(digest);
    ASSERT_EQ(AKinemoModel::loadModel_exe(&model, writer.getData(), writer.getSize()), 0);
    ModelContext* ctx = model.getModelContext();
    for (int frame = 0; frame < FRAME_COUNT; ++frame) {
        for (int k = 0; k < PARAM_COUNT; ++k) model.setParamFloat(PARAMS[k], paramValue(frame, k));
        model.setPartsOpacity(1, 1.0f - 0.015625f * static_cast<float>(frame % 9));
        model.update();
        for (int i = 0; i < ctx->getDrawDataCount(); ++i) {
            IDrawContext* drawContext = ctx->getDrawContext(i);
            digest.addInt(drawContext->interpolatedDrawOrder);
            digest.addFloat(drawContext->interpolatedOpacity);
            digest.addFloat(drawContext->baseOpacity);
            digest.addInt(drawContext->outOfRange ? 1 : 0);
            digest.addInt(drawContext->available ? 1 : 0);
            int pointCount = 0;
            const float* points = model.getTransformedPoints(i, &pointCount);
            if (points != nullptr) digest.addPoints(points, 2 * pointCount);
        }
        model.draw();
    }
}

class DeterminismTest : public kinemo::test::LibraryTest {};

TEST_F(DeterminismTest, FramesOfTheFixedModelsAndSettingsMatchTheCommittedDigest) {
    Digest digest;
    runFrames(chainModel(), digest);
    char printed[32];
    std::snprintf(printed, sizeof(printed), "0x%016llx", static_cast<unsigned long long>(digest.value()));
    EXPECT_EQ(digest.value(), EXPECTED_DIGEST)
        << "The frames differ from the committed ones: digest " << printed
        << ". If this change alters the frames on purpose, set EXPECTED_DIGEST in "
           "tests/model/DeterminismTest.cpp to "
        << printed << " and say in the commit message why the frames changed. If it does not, "
        << "something now depends on the processor, the compiler or the build.";
}

// a x b + c where fusing the two into one multiply-add changes the result:
// (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11 on its own (a tie, to
// even), so the sum is 0; a fused multiply-add keeps 2^-24. The compilers for
// ARM fuse such expressions unless -ffp-contract=off reaches this file too.
TEST(FloatContraction, TestsAreBuiltWithoutFusedMultiplyAdd) {
    volatile float factor = 1.0f + 1.0f / 4096.0f;
    volatile float offset = -(1.0f + 1.0f / 2048.0f);
    const float a = factor;
    const float c = offset;
    EXPECT_EQ(a * a + c, 0.0f);
}

}  // namespace
}  // namespace kinemo
