/*
 * Serializes a mesh description as one tagged record by feeding its fields to a ModelWriter in a
 * fixed order. The drawable base goes first, then the mesh's own fields, and the format version
 * decides whether the option ints follow. ddTexture wraps the same call in a closure, so a part
 * can write the mesh when its drawable array is reached.
 */
#include "tools/writer/DDTextureWriter.h"

namespace kinemo {

namespace {

const int DD_TEXTURE_CLASS_NO = 70;
const int FIRST_VERSION_WITH_OPTIONS = 8;
const int OPTION_FLAG_HAS_VALUE = 0x01;

void writeDrawableBase(ModelWriter& writer, const DDTextureDesc& mesh) {
    writer.writeDrawDataID(mesh.name);
    if (mesh.parent.empty()) {
        writer.writeNull();
    } else {
        writer.writeBaseDataID(mesh.parent);
    }
    if (mesh.pivotManagerOverride) {
        mesh.pivotManagerOverride(writer);
    } else {
        writePivotManager(writer, mesh.pivots);
    }
    writer.writeInt(mesh.reservedValue);
    writer.writeIntArray(mesh.drawOrders);
    writer.writeFloatArray(mesh.opacities);
}

void writeKeyForms(ModelWriter& writer, const std::vector<std::vector<float>>& keyForms) {
    writer.beginVector(static_cast<int>(keyForms.size()));
    for (const std::vector<float>& points : keyForms) writer.writeFloatArrayObject(points);
    writer.endVector();
}

}  // namespace

int writeDDTexture(ModelWriter& writer, const DDTextureDesc& mesh, int formatVersion) {
    writer.beginRecord(DD_TEXTURE_CLASS_NO);
    writeDrawableBase(writer, mesh);
    writer.writeInt(mesh.textureNo);
    // Two floats make a vertex: six uvs floats write 3, and an odd float left over is not counted.
    writer.writeInt(mesh.numPts == -1 ? static_cast<int>(mesh.uvs.size() / 2) : mesh.numPts);
    writer.writeInt(mesh.numPolygons == -1 ? static_cast<int>(mesh.indices.size() / 3) : mesh.numPolygons);
    writer.writeIntArrayObject(mesh.indices);
    writeKeyForms(writer, mesh.keyForms);
    writer.writeFloatArrayObject(mesh.uvs);
    if (formatVersion >= FIRST_VERSION_WITH_OPTIONS) {
        writer.writeInt(mesh.optionFlag);
        // Flag 3 writes the extra int, flag 2 does not.
        if ((mesh.optionFlag & OPTION_FLAG_HAS_VALUE) != 0) writer.writeInt(mesh.optionValue);
    }
    return writer.endRecord();
}

ObjectWriteFn ddTexture(const DDTextureDesc& mesh, int formatVersion) {
    // Captures copies, so the caller's description may change or go away before the closure runs.
    return [mesh, formatVersion](ModelWriter& writer) { writeDDTexture(writer, mesh, formatVersion); };
}

}  // namespace kinemo
