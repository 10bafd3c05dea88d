#pragma once

#include <string>
#include <vector>

#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {

// Record writers for the deformers: the rotation deformer (class 68) with its key
// values (class 69) and the warp deformer (class 65). Each takes a plain
// description and writes the record as its class reads it for the given format
// version, so a test or tool states a deformer in a few lines:
//
//   BDBoxGridDesc face;
//   face.name = "D_FACE";
//   face.col = 2;
//   face.row = 2;
//   face.pivots = {{"PARAM_ANGLE_X", {-30, 0, 30}}};
//   face.grids = {rectGrid(2, 2, 0, 0, 100, 100), ..., ...};   // one per key form
//   part.deformers.push_back(bdBoxGrid(face, 10));
//
// Deformer layout: own identifier (tag 51), parent identifier (tag 51, or null),
// the class's own fields, and from format version 10 the opacity keys as an
// untagged float array.

// Parent name that makes the canvas the parent.
extern const char* const CANVAS_PARENT;

// One key value of a rotation deformer: five floats, and from format version 10
// the two mirror flags.
struct AffineEntDesc {
    float originX = 0.0f;
    float originY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotationDeg = 0.0f;
    bool reflectX = false;
    bool reflectY = false;
};

// The fields every deformer has.
struct DeformerDesc {
    std::string name;
    // The parent deformer's name; CANVAS_PARENT ("DST_BASE") for the canvas; an
    // empty name writes a null parent identifier (also the canvas).
    std::string parent = CANVAS_PARENT;
    std::vector<PivotsDesc> pivots;
    // Opacity per key form, written from format version 10 on. Empty: 1.0 for
    // every key form the description has.
    std::vector<float> opacities;
};

// A rotation deformer: the base, the pivot manager, the vector of key values.
struct BDAffineDesc : DeformerDesc {
    std::vector<AffineEntDesc> affines;
};

// A warp deformer: the base, row, col, the pivot manager, the vector of grids
// (float arrays, tag 27; 2 * (col + 1) * (row + 1) floats each, see rectGrid).
struct BDBoxGridDesc : DeformerDesc {
    int col = 1;
    int row = 1;
    std::vector<std::vector<float>> grids;
};

// Each writes one tagged record and answers its index in the reader's table.
int writeAffineEnt(ModelWriter& writer, const AffineEntDesc& affine, int formatVersion);
int writeBDAffine(ModelWriter& writer, const BDAffineDesc& affine, int formatVersion);
int writeBDBoxGrid(ModelWriter& writer, const BDBoxGridDesc& grid, int formatVersion);

// Element writers for PartsDataDesc::deformers (copies of the descriptions).
ObjectWriteFn bdAffine(const BDAffineDesc& affine, int formatVersion);
ObjectWriteFn bdBoxGrid(const BDBoxGridDesc& grid, int formatVersion);

// The points of a col x row grid laid evenly over the rectangle from (left, top)
// with the given width and height, in the warp deformer's layout: point (c, r) =
// (left + width * c / col, top + height * r / row) at floats 2k, 2k + 1 with
// k = c + r * (col + 1).
std::vector<float> rectGrid(int col, int row, float left, float top, float width, float height);

}  // namespace kinemo
