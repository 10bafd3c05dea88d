/*
 * Writes the upper levels of a model file, from the header and root record down to parts,
 * parameter definitions and pivots. Each writer opens a record, sends its fields in order, lets
 * nested writers add their records while it is still open, and closes it. Deformers and drawables
 * come in as callbacks, so this code needs no knowledge of their layouts.
 */
#include "tools/writer/ModelRecordWriter.h"

namespace kinemo {

namespace {

const int PARAM_DEF_FLOAT_CLASS_NO = 131;
const int PARTS_DATA_CLASS_NO = 133;
const int MODEL_IMPL_CLASS_NO = 136;
const int PARAM_DEF_SET_CLASS_NO = 137;
const int AVATAR_PARTS_ITEM_CLASS_NO = 142;
const int PIVOT_MANAGER_CLASS_NO = 66;
const int PARAM_PIVOTS_CLASS_NO = 67;
const int FIRST_VERSION_WITH_END_MARK = 8;

// An object array (tag 15) of one object per element writer.
int writeObjectVector(ModelWriter& writer, const std::vector<ObjectWriteFn>& elements) {
    writer.beginVector((int)elements.size());
    // The count is already written, so a callback that writes no object or two would shift
    // everything after it.
    for (const ObjectWriteFn& writeElement : elements) writeElement(writer);
    return writer.endVector();
}

}  // namespace

int writeParamDefFloat(ModelWriter& writer, const ParamDefDesc& definition) {
    writer.beginRecord(PARAM_DEF_FLOAT_CLASS_NO);
    writer.writeFloat(definition.minValue);
    writer.writeFloat(definition.maxValue);
    writer.writeFloat(definition.defaultValue);
    writer.writeParamID(definition.name);
    return writer.endRecord();
}

int writeParamDefSet(ModelWriter& writer, const std::vector<ParamDefDesc>& definitions) {
    writer.beginRecord(PARAM_DEF_SET_CLASS_NO);
    writer.beginVector((int)definitions.size());
    for (const ParamDefDesc& definition : definitions) writeParamDefFloat(writer, definition);
    writer.endVector();
    return writer.endRecord();
}

int writeParamPivots(ModelWriter& writer, const PivotsDesc& pivots) {
    writer.beginRecord(PARAM_PIVOTS_CLASS_NO);
    writer.writeParamID(pivots.paramName);
    // Any negative count selects the array's size, while 0 is written as 0 even when values exist.
    writer.writeInt(pivots.pivotCount < 0 ? (int)pivots.values.size() : pivots.pivotCount);
    writer.writeFloatArrayObject(pivots.values);
    return writer.endRecord();
}

int writePivotManager(ModelWriter& writer, const std::vector<PivotsDesc>& pivots) {
    writer.beginRecord(PIVOT_MANAGER_CLASS_NO);
    // An empty list still writes a manager with an empty vector, not null; a drawable or deformer
    // without parameters relies on this.
    writer.beginVector((int)pivots.size());
    for (const PivotsDesc& parameterPivots : pivots) writeParamPivots(writer, parameterPivots);
    writer.endVector();
    return writer.endRecord();
}

int writePartsData(ModelWriter& writer, const PartsDataDesc& part) {
    writer.beginRecord(PARTS_DATA_CLASS_NO);
    // The two flags must stay next to each other and in this order, since they share one byte.
    writer.writeBit(part.extraFlag);
    writer.writeBit(part.visible);
    writer.writePartsDataID(part.name);
    writeObjectVector(writer, part.deformers);
    writeObjectVector(writer, part.drawables);
    return writer.endRecord();
}

int writeAvatarPartsItem(ModelWriter& writer, const AvatarPartsItemDesc& item) {
    writer.beginRecord(AVATAR_PARTS_ITEM_CLASS_NO);
    writer.writePartsDataID(item.name);
    // The reverse of the order in writePartsData, so the two bodies cannot be merged as they
    // stand.
    writeObjectVector(writer, item.drawables);
    writeObjectVector(writer, item.deformers);
    return writer.endRecord();
}

int writeModelImpl(ModelWriter& writer, const ModelImplDesc& model) {
    writer.beginRecord(MODEL_IMPL_CLASS_NO);
    // The definition set is written inside the open root record, as its first field, before the
    // parts.
    writeParamDefSet(writer, model.params);
    writer.beginVector((int)model.parts.size());
    for (const PartsDataDesc& part : model.parts) writePartsData(writer, part);
    writer.endVector();
    writer.writeInt(model.canvasWidth);
    writer.writeInt(model.canvasHeight);
    return writer.endRecord();
}

void writeModelFile(ModelWriter& writer, const ModelImplDesc& model, int formatVersion) {
    writer.writeHeader(formatVersion);
    writeModelImpl(writer, model);
    // The mark depends on the version given here: a version 7 file ends with the root record, a
    // version 8 file with the mark.
    if (formatVersion >= FIRST_VERSION_WITH_END_MARK) writer.writeEndMark();
}

}  // namespace kinemo
