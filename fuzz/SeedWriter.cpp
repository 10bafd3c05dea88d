// Writes the seed corpus of the object stream fuzz target into the folder given
// as the only argument: one file per seed, its first byte the target's mode
// and format version.

#include <cstdio>
#include <string>

#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

using kinemo::ModelWriter;

namespace {

// Class number of the fuzz target's record.
const int FUZZ_CLASS = 200;

// The mode is the lowest bit of a seed's first byte and the format version sits above it, so a
// seed that writes only the mode has version 0.
const int MODE_ANY_KIND = 0;
const int MODE_TYPED = 1;

// Writes one record and, through the recursion, its children. These get a childCount of 0, so
// nesting stops after one level: "ROOT" with 2 children yields "ROOT0" and "ROOT1".
void writeFuzzRecord(ModelWriter& writer, const std::string& name, int childCount) {
    writer.beginRecord(FUZZ_CLASS);
    writer.writeBit(true);
    writer.writeBit(false);
    int param = writer.writeParamID("PARAM_" + name);
    writer.writeBaseDataID("B_" + name);
    writer.beginVector(childCount);
    for (int child = 0; child < childCount; ++child) writeFuzzRecord(writer, name + std::to_string(child), 0);
    writer.endVector();
    writer.writeFloatArrayObject({0, 0.5f, 1});
    writer.writeIntArrayObject({0, 1, 2, 2, 1, 3});
    writer.beginVector(2);
    writer.writeFloatArrayObject({0, 0, 1, 0, 0, 1});
    writer.writeFloatArrayObject({1, 1, 2, 1, 1, 2});
    writer.endVector();
    writer.writeStringObject(name);
    writer.writeInt(childCount);
    writer.endRecord();
    (void)param;
}

ModelWriter anyKinds() {
    ModelWriter writer;
    writer.writeByte(MODE_ANY_KIND);
    // Must equal the number of objects written before endVector(). The nested array counts as one
    // however many levels it has, and the bare tag and the null count as one each.
    writer.beginVector(19);
    writer.writeStringObject("layer");
    writer.writeColor(0x7F00FF00);
    writer.writeRectFAsDoubles(0, 0, 640, 480);
    writer.writeRectF(1, 2, 3, 4);
    writer.writePointFAsDoubles(0.5, -0.5);
    writer.writePointF(1, 2);
    writer.writeAffine(0, 1, -1, 0, 10, 20);
    writer.writeRect(0, 0, 1024, 1024);
    writer.writePoint(-3, 4);
    writer.writeIntArrayObject({1, 2, 3});
    writer.writeDoubleArrayObject({0.25, 1e10});
    writer.writeFloatArrayObject({1, 2, 3, 4});
    int param = writer.writeParamID("PARAM_ANGLE_X");
    writer.writeBackReference(param);
    writer.writeDrawDataID("D_FACE");
    writer.writePartsDataID("PARTS_01_FACE");
    writer.beginNestedArray(2, 27);
    writer.beginArrayLevel(2);
    writer.beginArrayLevel(1);
    writer.writeFloatArrayObject({9, 8});
    writer.endArrayLevel();
    writer.beginArrayLevel(0);
    writer.endArrayLevel();
    writer.endArrayLevel();
    writer.endNestedArray();
    writer.writeTag(132);
    writer.writeNull();
    writer.endVector();
    return writer;
}

ModelWriter typedRecords() {
    ModelWriter writer;
    writer.writeByte(MODE_TYPED);
    writeFuzzRecord(writer, "ROOT", 2);
    writeFuzzRecord(writer, "SECOND", 0);
    return writer;
}

// Each pair is a list tag, 15, with a count of 1, so every list holds just the next one and the
// final null fills the innermost. All counts are right; only the depth is unusual.
ModelWriter deepNesting() {
    ModelWriter writer;
    writer.writeByte(MODE_ANY_KIND);
    for (int level = 0; level < 300; ++level) writer.writeBytes({15, 1});
    writer.writeNull();
    return writer;
}

// Writes raw bytes, so the counts can promise more than follows. 0x90 0x00 is 16 * 128 = 2048
// floats with four bytes of data behind it, and 0x8F 0x7F is 15 * 128 + 127 = 2047 objects with
// one null.
ModelWriter oversizedCounts() {
    ModelWriter writer;
    writer.writeByte(MODE_ANY_KIND);
    writer.writeBytes({1, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});  // a string of 2^28 - 1 bytes
    writer.writeBytes({27, 0x90, 0x00, 0, 0, 0, 0});           // a float array of 2048
    writer.writeBytes({15, 0x8F, 0x7F, 0});                    // 2047 objects
    return writer;
}

// The demo face's records read as objects of any kind, at the format version
// they were written for.
ModelWriter faceRecords() {
    const int formatVersion = 10;
    ModelWriter writer;
    // The shift binds tighter than the |, so this is 10 * 2 + 0 = 20. The same version goes to
    // faceModelDesc(), and the two must agree for the records to be read with the right layout.
    writer.writeByte(formatVersion << 1 | MODE_ANY_KIND);
    kinemo::writeModelImpl(writer, kinemo::faceModelDesc(formatVersion));
    return writer;
}

bool save(const ModelWriter& writer, const std::string& folder, const char* name) {
    const std::string path = folder + "/" + name;
    // ok() is tested first, so a writer already in an error state never reaches saveTo().
    if (!writer.ok() || !writer.saveTo(path)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), writer.errorMessage().c_str());
        return false;
    }
    std::printf("wrote %s (%d bytes)\n", path.c_str(), writer.getSize());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool saved = save(anyKinds(), folder, "any_kinds");
    // save() comes before && so that a failed seed does not keep the later ones from being
    // written. The exit code is 1 if one of them failed, and 2 is kept for wrong usage.
    saved = save(typedRecords(), folder, "typed_records") && saved;
    saved = save(deepNesting(), folder, "deep_nesting") && saved;
    saved = save(oversizedCounts(), folder, "oversized_counts") && saved;
    saved = save(faceRecords(), folder, "face_records") && saved;
    return saved ? 0 : 1;
}
