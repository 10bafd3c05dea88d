/*
 * Writes rotation and warp deformers as tagged records, and builds regular point grids for the
 * warps. Both deformer writers share the helpers for the identifiers and for the opacity keys,
 * which close the record in newer formats. The element writers bdAffine and bdBoxGrid only store a
 * copy and the version; the record is produced when the part that holds them is written.
 */
#include "tools/writer/DeformerRecordWriter.h"

namespace kinemo {

const char* const CANVAS_PARENT = "DST_BASE";

namespace {

const int BOX_GRID_CLASS_NO = 65;
const int AFFINE_CLASS_NO = 68;
const int AFFINE_ENT_CLASS_NO = 69;
const int FIRST_VERSION_WITH_DEFORMER_OPACITY = 10;
const int FIRST_VERSION_WITH_REFLECT = 10;

void writeDeformerIdentifiers(ModelWriter& writer, const DeformerDesc& deformer) {
    writer.writeBaseDataID(deformer.name);
    if (deformer.parent.empty()) {
        writer.writeNull();
    } else {
        writer.writeBaseDataID(deformer.parent);
    }
}

void writeDeformerOpacity(ModelWriter& writer, const DeformerDesc& deformer, int keyFormCount,
                          int formatVersion) {
    // Older formats have no such field, so nothing is written, not even an empty array.
    if (formatVersion < FIRST_VERSION_WITH_DEFORMER_OPACITY) return;
    if (deformer.opacities.empty()) {
        // One opaque key per key form: a warp with three grids gets {1, 1, 1}.
        writer.writeFloatArray(std::vector<float>(keyFormCount, 1.0f));
    } else {
        writer.writeFloatArray(deformer.opacities);
    }
}

}  // namespace

int writeAffineEnt(ModelWriter& writer, const AffineEntDesc& affine, int formatVersion) {
    writer.beginRecord(AFFINE_ENT_CLASS_NO);
    writer.writeFloat(affine.originX);
    writer.writeFloat(affine.originY);
    writer.writeFloat(affine.scaleX);
    writer.writeFloat(affine.scaleY);
    writer.writeFloat(affine.rotationDeg);
    if (formatVersion >= FIRST_VERSION_WITH_REFLECT) {
        writer.writeBoolean(affine.reflectX);
        writer.writeBoolean(affine.reflectY);
    }
    return writer.endRecord();
}

int writeBDAffine(ModelWriter& writer, const BDAffineDesc& affine, int formatVersion) {
    writer.beginRecord(AFFINE_CLASS_NO);
    writeDeformerIdentifiers(writer, affine);
    writePivotManager(writer, affine.pivots);
    writer.beginVector((int)affine.affines.size());
    // Nested records go straight into the open vector, so their number must equal the count given
    // to beginVector. The returned indexes are not needed here.
    for (const AffineEntDesc& key : affine.affines) writeAffineEnt(writer, key, formatVersion);
    writer.endVector();
    writeDeformerOpacity(writer, affine, (int)affine.affines.size(), formatVersion);
    return writer.endRecord();
}

int writeBDBoxGrid(ModelWriter& writer, const BDBoxGridDesc& grid, int formatVersion) {
    writer.beginRecord(BOX_GRID_CLASS_NO);
    writeDeformerIdentifiers(writer, grid);
    // The row count comes first.
    writer.writeInt(grid.row);
    writer.writeInt(grid.col);
    writePivotManager(writer, grid.pivots);
    writer.beginVector((int)grid.grids.size());
    for (const std::vector<float>& points : grid.grids) writer.writeFloatArrayObject(points);
    writer.endVector();
    writeDeformerOpacity(writer, grid, (int)grid.grids.size(), formatVersion);
    return writer.endRecord();
}

ObjectWriteFn bdAffine(const BDAffineDesc& affine, int formatVersion) {
    return [affine, formatVersion](ModelWriter& writer) { writeBDAffine(writer, affine, formatVersion); };
}

ObjectWriteFn bdBoxGrid(const BDBoxGridDesc& grid, int formatVersion) {
    return [grid, formatVersion](ModelWriter& writer) { writeBDBoxGrid(writer, grid, formatVersion); };
}

std::vector<float> rectGrid(int col, int row, float left, float top, float width, float height) {
    std::vector<float> points;
    // Keeps the divisions by col and row below from dividing by zero; such a grid comes back
    // empty.
    if (col < 1 || row < 1) return points;
    points.reserve(2 * (size_t)(col + 1) * (size_t)(row + 1));
    // Both loops include their upper bound, because n cells have n + 1 points: a 2 x 2 grid gives
    // 9 points, 18 floats.
    for (int r = 0; r <= row; ++r) {
        for (int c = 0; c <= col; ++c) {
            // The last column computes width * col / col, which puts it on the right edge; with
            // width 100 and col 2 the offsets are 0, 50 and 100.
            points.push_back(left + width * (float)c / (float)col);
            points.push_back(top + height * (float)r / (float)row);
        }
    }
    return points;
}

}  // namespace kinemo
