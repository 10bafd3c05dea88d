/*
 * Builds byte images of model files in memory, each paired with text expected to name the problem
 * found in it. A case starts from a sound mesh or deformer description, alters a copy through a
 * callback, and passes it down through the file builders to a ModelWriter that lives only for that
 * one file. Damage that a description cannot express is written record by record through an
 * ObjectWriteFn, placed as a list entry, as a part or as the root object. Most expected texts
 * depend on counts and positions set by the sound starting points, so a change to those must be
 * carried into the texts.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "support/MeshModelFiles.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace test {

// Format version of the files below.
const int MALFORMED_FILE_VERSION = 10;

// A sound mesh with two key forms over PARAM_X (pivots 0 and 1) and draw-order
// keys 0 and 1000, the starting point of the broken meshes below. Its draw-order
// keys widen the process-wide range when it is read, so a test can see the
// range put back after a rejected file.
inline DDTextureDesc soundTwoKeyMesh() {
    DDTextureDesc mesh = rectangleMesh("D_BROKEN", 0, 0, 10, 20);
    // Two pivots on a single parameter make two key forms, so the draw orders, opacities and
    // vertex forms below must hold two entries each, or cases that alter something else would fail
    // on these lists first.
    mesh.pivots = {{"PARAM_X", {0.0f, 1.0f}}};
    mesh.drawOrders = {0, 1000};
    mesh.opacities = {1.0f, 0.5f};
    // Replaces the single form from rectangleMesh. Each form holds 8 floats, x and y for 4
    // vertices; the second is the first moved right by 5.
    mesh.keyForms = {{0, 0, 10, 0, 0, 20, 10, 20}, {5, 0, 15, 0, 5, 20, 15, 20}};
    return mesh;
}

// An empty part named name.
inline PartsDataDesc namedPart(const std::string& name) {
    PartsDataDesc part;
    part.name = name;
    return part;
}

// A model file whose one part holds the mesh.
inline std::vector<std::uint8_t> fileWithMesh(const DDTextureDesc& mesh) {
    // The version is given twice because the mesh entry is bound to it when the model is built and
    // the file is written with it afterwards; the two must agree.
    return modelFileBytes(meshModel({mesh}, MALFORMED_FILE_VERSION), MALFORMED_FILE_VERSION);
}

// A model file whose one part holds a sound mesh and then what `drawable` writes
// in the drawable list (or, with asDeformer, in the deformer list).
inline std::vector<std::uint8_t> fileWithListEntry(const ObjectWriteFn& entry, bool asDeformer) {
    // The sound mesh takes place 0 among the drawables, so an added drawable is reported as
    // drawable 1, while an added deformer is alone in its list and is reported as deformer 0.
    ModelImplDesc model = meshModel({soundTwoKeyMesh()}, MALFORMED_FILE_VERSION);
    if (asDeformer) {
        model.parts[0].deformers.push_back(entry);
    } else {
        model.parts[0].drawables.push_back(entry);
    }
    return modelFileBytes(model, MALFORMED_FILE_VERSION);
}

// A model file whose root record's part list holds what `entry` writes.
inline std::vector<std::uint8_t> fileWithPartEntry(const ObjectWriteFn& entry) {
    ModelWriter writer;
    writer.writeHeader(MALFORMED_FILE_VERSION);
    writer.beginRecord(136);
    writeParamDefSet(writer, {});
    // The count is fixed at 1, so entry must write exactly one object, null included; otherwise
    // the fields after the list would be read from the wrong place.
    writer.beginVector(1);
    entry(writer);
    writer.endVector();
    // The same 400 and 300 that meshModel uses as its default canvas size.
    writer.writeInt(400);
    writer.writeInt(300);
    writer.endRecord();
    writer.writeEndMark();
    return writer.bytes();
}

// A model file whose root object is what `root` writes.
inline std::vector<std::uint8_t> fileWithRoot(const ObjectWriteFn& root) {
    ModelWriter writer;
    writer.writeHeader(MALFORMED_FILE_VERSION);
    // No enclosing record is opened here, so root must write one complete object by itself.
    root(writer);
    writer.writeEndMark();
    return writer.bytes();
}

// A mesh changed by `change` from the sound two-key mesh.
inline std::vector<std::uint8_t> fileWithChangedMesh(const std::function<void(DDTextureDesc&)>& change) {
    // A fresh mesh is built on each call, so a change made for one case can't reach another.
    DDTextureDesc mesh = soundTwoKeyMesh();
    change(mesh);
    return fileWithMesh(mesh);
}

// A sound rotation deformer with two key values over PARAM_X (pivots 0 and 1).
inline BDAffineDesc soundRotationDeformer() {
    BDAffineDesc affine;
    affine.name = "B_BROKEN";
    affine.pivots = {{"PARAM_X", {0.0f, 1.0f}}};
    // One key value per pivot; the two differ only in the rotation set on the second.
    affine.affines = {AffineEntDesc(), AffineEntDesc()};
    affine.affines[1].rotationDeg = 30.0f;
    affine.opacities = {1.0f, 0.5f};
    return affine;
}

// A sound 2 x 2 warp deformer with two grids over PARAM_X (pivots 0 and 1).
inline BDBoxGridDesc soundWarpDeformer() {
    BDBoxGridDesc grid;
    grid.name = "W_BROKEN";
    grid.col = 2;
    grid.row = 2;
    grid.pivots = {{"PARAM_X", {0.0f, 1.0f}}};
    // A grid of 2 x 2 cells has 3 x 3 = 9 points, so each key form holds 18 floats.
    grid.grids = {rectGrid(2, 2, 0.0f, 0.0f, 100.0f, 100.0f), rectGrid(2, 2, 10.0f, 0.0f, 100.0f, 100.0f)};
    grid.opacities = {1.0f, 0.5f};
    return grid;
}

// A model file whose one part holds the sound mesh and the deformer changed by `change`.
template <class Desc, class Change>
std::vector<std::uint8_t> fileWithChangedDeformer(Desc deformer, Change change) {
    change(deformer);
    // Captures the changed deformer by value, because the entry is stored in the model and runs
    // only when the file is written.
    ObjectWriteFn entry = [deformer](ModelWriter& w) {
        // Chosen at compile time, since each writer takes its own description type; whatever is
        // not a BDAffineDesc goes to the warp writer.
        if constexpr (std::is_same<Desc, BDAffineDesc>::value) {
            writeBDAffine(w, deformer, MALFORMED_FILE_VERSION);
        } else {
            writeBDBoxGrid(w, deformer, MALFORMED_FILE_VERSION);
        }
    };
    return fileWithListEntry(entry, true);
}

// A rotation deformer whose key value vector holds a rectangle instead of a key value.
inline ObjectWriteFn rotationDeformerWithRectKeyValue() {
    return [](ModelWriter& w) {
        w.beginRecord(68);
        w.writeBaseDataID("B_BROKEN");
        w.writeBaseDataID("DST_BASE");
        // Without parameters there is one key form, so the single key value and the single opacity
        // below have the right count and only the class of the key value is wrong.
        writePivotManager(w, {});
        w.beginVector(1);
        w.writeRectF(1.0f, 2.0f, 3.0f, 4.0f);
        w.endVector();
        w.writeFloatArray({1.0f});
        w.endRecord();
    };
}

// One class of malformed model file: what is wrong, the file, and a piece of the
// text that names the problem.
struct MalformedFile {
    std::string what;
    std::vector<std::uint8_t> bytes;
    // Only a fragment, so it can leave out the surrounding text, such as which part or drawable is
    // concerned.
    std::string problem;
};

// Every class of malformed file the loader rejects, each with one broken thing
// in an otherwise sound model (all of format version 10, with the end mark).
inline std::vector<MalformedFile> malformedFiles() {
    std::vector<MalformedFile> files;
    auto add = [&files](const std::string& what, std::vector<std::uint8_t> bytes,
                        const std::string& problem) {
        files.push_back(MalformedFile{what, std::move(bytes), problem});
    };

    // The tree.
    add("root is a part record",
        fileWithRoot([](ModelWriter& w) { writePartsData(w, namedPart("PARTS_01")); }), "no model record");
    add("root is null", fileWithRoot([](ModelWriter& w) { w.writeNull(); }), "no model record");
    add("part entry is null", fileWithPartEntry([](ModelWriter& w) { w.writeNull(); }), "part 0 is missing");
    // A well-formed record of another class is expected to be reported with the same text as a
    // null entry.
    add("part entry is a definition", fileWithPartEntry([](ModelWriter& w) {
            writeParamDefFloat(w, ParamDefDesc{"PARAM_X", 0, 1, 0});
        }),
        "part 0 is missing");
    add("drawable entry is null", fileWithListEntry([](ModelWriter& w) { w.writeNull(); }, false),
        "drawable 1 of part 0 \"PARTS_01\" is missing");
    add("drawable entry is a part",
        fileWithListEntry([](ModelWriter& w) { writePartsData(w, namedPart("PARTS_02")); }, false),
        "drawable 1 of part 0 \"PARTS_01\" is missing");
    add("deformer entry is null", fileWithListEntry([](ModelWriter& w) { w.writeNull(); }, true),
        "deformer 0 of part 0 \"PARTS_01\" is missing");
    add("deformer entry is a mesh",
        fileWithListEntry(
            [](ModelWriter& w) { writeDDTexture(w, soundTwoKeyMesh(), MALFORMED_FILE_VERSION); }, true),
        "deformer 0 of part 0 \"PARTS_01\" is missing");

    // Pivots.
    add("no pivot manager", fileWithChangedMesh([](DDTextureDesc& m) {
            m.pivotManagerOverride = [](ModelWriter& w) { w.writeNull(); };
        }),
        "has no pivot manager");
    add("pivot manager is a part", fileWithChangedMesh([](DDTextureDesc& m) {
            m.pivotManagerOverride = [](ModelWriter& w) { writePartsData(w, namedPart("PARTS_02")); };
        }),
        "has no pivot manager");
    add("pivot list entry is null", fileWithChangedMesh([](DDTextureDesc& m) {
            m.pivotManagerOverride = [](ModelWriter& w) {
                w.beginRecord(66);
                // The list length of 1 counts the null, so the list itself is well formed and only
                // its entry is bad.
                w.beginVector(1);
                w.writeNull();
                w.endVector();
                w.endRecord();
            };
        }),
        "pivots of parameter 0 are missing");
    add("no pivots", fileWithChangedMesh([](DDTextureDesc& m) {
            m.pivots = {{"PARAM_X", {}}};
            // With no pivots there are 0 key forms, so the key lists are emptied to match and the
            // pivot count stays the only fault.
            m.drawOrders = {};
            m.opacities = {};
            m.keyForms = {};
        }),
        "parameter 0 \"PARAM_X\" has 0 pivots");
    add("negative pivot count", fileWithChangedMesh([](DDTextureDesc& m) {
            m.pivotManagerOverride = [](ModelWriter& w) {
                w.beginRecord(66);
                w.beginVector(1);
                w.beginRecord(67);
                w.writeParamID("PARAM_X");
                // The declared count is written separately from the array, which still holds two
                // values.
                w.writeInt(-5);
                w.writeFloatArrayObject({0.0f, 1.0f});
                w.endRecord();
                w.endVector();
                w.endRecord();
            };
        }),
        "has -5 pivots");
    add("pivot count above its values",
        fileWithChangedMesh([](DDTextureDesc& m) { m.pivots[0].pivotCount = 3; }),
        "has 3 pivots but 2 pivot values");
    add("pivot count below its values", fileWithChangedMesh([](DDTextureDesc& m) {
            m.pivots[0].values = {0.0f, 1.0f, 2.0f};
            // Keeps the declared count at 2, so the other lists still match two key forms and only
            // the third pivot value is too many.
            m.pivots[0].pivotCount = 2;
        }),
        "has 2 pivots but 3 pivot values");
    add("key forms overflow", fileWithChangedMesh([](DDTextureDesc& m) {
            std::vector<float> manyPivots(2048);
            for (int i = 0; i < 2048; ++i) manyPivots[i] = static_cast<float>(i);
            // 2048 x 2048 x 2048 is 2^33, which doesn't fit in 32 bits, although the product of
            // the first two, 4194304, does. Each pivot list agrees with its own count.
            m.pivots = {{"PARAM_A", manyPivots}, {"PARAM_B", manyPivots}, {"PARAM_C", manyPivots}};
        }),
        "number of key forms overflows");

    // Key-value lists of the drawable base.
    add("draw-order keys short", fileWithChangedMesh([](DDTextureDesc& m) { m.drawOrders = {500}; }),
        "draw-order keys hold 1 entries for 2 key forms");
    add("opacity keys long", fileWithChangedMesh([](DDTextureDesc& m) {
            m.opacities = {1, 1, 1};
        }),
        "opacity keys hold 3 entries for 2 key forms");
    add("draw order above the range", fileWithChangedMesh([](DDTextureDesc& m) {
            // The bad value is in second place here and in first place in the next case, so the
            // reported key index is checked too.
            m.drawOrders = {500, 500001};
        }),
        "draw-order key 1 is 500001");
    add("draw order below the range", fileWithChangedMesh([](DDTextureDesc& m) {
            m.drawOrders = {-500001, 500};
        }),
        "draw-order key 0 is -500001");

    // The mesh's own arrays.
    add("negative vertex count", fileWithChangedMesh([](DDTextureDesc& m) { m.numPts = -4; }),
        "vertex count -4 is out of range");
    add("vertex count too large for a buffer",
        fileWithChangedMesh([](DDTextureDesc& m) { m.numPts = 300000000; }),
        "vertex count 300000000 is out of range");
    add("negative triangle count", fileWithChangedMesh([](DDTextureDesc& m) { m.numPolygons = -1000; }),
        "triangle count -1000 is out of range");
    // Three triangles need 9 indices and the rectangle has 6.
    add("index array short", fileWithChangedMesh([](DDTextureDesc& m) { m.numPolygons = 3; }),
        "the index array holds 6 indices for 3 triangles");
    add("index array missing", fileWithChangedMesh([](DDTextureDesc& m) {
            // Set explicitly so that the file still declares two triangles once the indices are
            // gone.
            m.numPolygons = 2;
            m.indices = {};
        }),
        "the index array holds 0 indices for 2 triangles");
    // Four vertices allow indices 0 to 3, so 4 is the smallest one out of range. FixtureModels.h
    // makes the same change for one of its fixture files.
    add("index past the vertices", fileWithChangedMesh([](DDTextureDesc& m) { m.indices[4] = 4; }),
        "index 4 is 4, not below the vertex count 4");
    // The largest unsigned 16-bit value; the expected text wants it reported as 65535, not as -1.
    add("index far past the vertices", fileWithChangedMesh([](DDTextureDesc& m) { m.indices[0] = 65535; }),
        "index 0 is 65535");
    add("one vertex key form too few", fileWithChangedMesh([](DDTextureDesc& m) { m.keyForms.pop_back(); }),
        "vertex key forms hold 1 entries for 2 key forms");
    // Six floats are three vertices where the mesh has four.
    add("vertex key form short", fileWithChangedMesh([](DDTextureDesc& m) { m.keyForms[1].resize(6); }),
        "vertex key form 1 is missing or does not hold 8 floats");
    add("vertices missing", fileWithChangedMesh([](DDTextureDesc& m) { m.keyForms = {}; }),
        "vertex key forms hold 0 entries for 2 key forms");
    add("texture coordinates short", fileWithChangedMesh([](DDTextureDesc& m) {
            // Holds the vertex count at 4, which needs 8 texture floats, while the array is cut to
            // 6.
            m.numPts = 4;
            m.uvs.resize(6);
        }),
        "the texture coordinates hold 6 floats for 4 vertices");
    // Five vertices need 10 floats, but each form has 8. The texture coordinates are too short as
    // well, yet the text expected is the one about the key form.
    add("vertex count above the arrays", fileWithChangedMesh([](DDTextureDesc& m) { m.numPts = 5; }),
        "vertex key form 0 is missing or does not hold 10 floats");
    add("key form of another length without vertices", fileWithChangedMesh([](DDTextureDesc& m) {
            m.indices = {};
            m.uvs = {};
            // The empty first form is right for zero vertices, so only the stray float in the
            // second is wrong.
            m.keyForms = {{}, {1.0f}};
        }),
        "vertex key form 1 is missing or does not hold 0 floats");

    // Deformers.
    add("rotation key values short",
        fileWithChangedDeformer(soundRotationDeformer(), [](BDAffineDesc& d) { d.affines.pop_back(); }),
        "deformer 0 of part 0 \"PARTS_01\": key values hold 1 entries for 2 key forms");
    add("rotation key value of another class", fileWithListEntry(rotationDeformerWithRectKeyValue(), true),
        "key value 0 is missing");
    add("rotation opacity keys long",
        fileWithChangedDeformer(soundRotationDeformer(),
                                [](BDAffineDesc& d) {
                                    d.opacities = {1.0f, 1.0f, 1.0f};
                                }),
        "opacity keys hold 3 entries for 2 key forms");
    // Only the columns change, so the text still shows the 2 rows of the sound grid.
    add("warp without columns",
        fileWithChangedDeformer(soundWarpDeformer(), [](BDBoxGridDesc& d) { d.col = 0; }),
        "a grid of 0 x 2 cells is out of range");
    add("warp with negative rows",
        fileWithChangedDeformer(soundWarpDeformer(), [](BDBoxGridDesc& d) { d.row = -1; }),
        "a grid of 2 x -1 cells is out of range");
    add("warp point count overflows",
        fileWithChangedDeformer(soundWarpDeformer(),
                                [](BDBoxGridDesc& d) {
                                    // Either side fits in an int, but the grid would have 65537 x
                                    // 65537 = 4295098369 points. Cut to 32 bits that is 131073, a
                                    // plausible positive count, so a check for negative results
                                    // alone would not notice it.
                                    d.col = 65536;
                                    d.row = 65536;
                                }),
        "a grid of 65536 x 65536 cells is out of range");
    // 16 floats are 8 of the 9 points; the next case has 20 floats, 10 points, in the other key
    // form.
    add("warp grid one point short",
        fileWithChangedDeformer(soundWarpDeformer(), [](BDBoxGridDesc& d) { d.grids[1].resize(16); }),
        "grid key form 1 is missing or does not hold 18 floats");
    add("warp grid one point long",
        fileWithChangedDeformer(soundWarpDeformer(), [](BDBoxGridDesc& d) { d.grids[0].resize(20); }),
        "grid key form 0 is missing or does not hold 18 floats");
    add("warp grid key forms short",
        fileWithChangedDeformer(soundWarpDeformer(), [](BDBoxGridDesc& d) { d.grids.pop_back(); }),
        "grid key forms hold 1 entries for 2 key forms");
    add("warp opacity keys short",
        fileWithChangedDeformer(soundWarpDeformer(), [](BDBoxGridDesc& d) { d.opacities = {1.0f}; }),
        "opacity keys hold 1 entries for 2 key forms");
    return files;
}

}  // namespace test
}  // namespace kinemo
