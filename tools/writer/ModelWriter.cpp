/*
 * Builds a model file in memory as one growing byte vector and saves it on request. Primitive
 * writes append bytes directly; a tagged object is its tag, then its data, then finishObject,
 * which hands out the next table index. Containers also push a frame, and for vectors and array
 * levels it counts what is written inside so that the end call can compare it with the announced
 * count. Begin and end calls must therefore nest strictly. Misuse does not stop the output: the
 * first message is kept and writing goes on.
 */
#include "tools/writer/ModelWriter.h"

#include <cstdio>
#include <cstring>

#include "kinemo/io/TypeTag.h"

namespace kinemo {

namespace {

using namespace TypeTag;

// Four groups of 7 bits give 28 bits, the most that writeNum can spread over its four bytes.
const int NUM_MAX = (1 << 28) - 1;
const unsigned int END_MARK = 0x88888888u;

}  // namespace

ModelWriter::ModelWriter() : objectCount(0), bitCount(0), bitByteOffset(0) {}

// Keeps only the first message, since later ones are often just consequences of it.
void ModelWriter::fail(const std::string& message) {
    if (errorText.empty()) errorText = message;
}

// Any write other than a bit closes the open bit byte, as any other read does in the reader.
void ModelWriter::flushBits() {
    // The open byte is already in data with its unused bits 0, so forgetting the count is enough:
    // the next writeBit appends a fresh byte.
    bitCount = 0;
}

void ModelWriter::writeBigEndian(std::uint64_t value, int byteCount) {
    flushBits();
    // Takes the highest byte first: 0x1234 with byteCount 2 is shifted by 8 for 0x12, then by 0
    // for 0x34.
    for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8) {
        data.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void ModelWriter::writeHeader(int formatVersion) {
    writeBytes({'m', 'o', 'c'});
    writeByte(formatVersion);
}

void ModelWriter::writeEndMark() {
    writeInt(static_cast<int>(END_MARK));
}

void ModelWriter::writeByte(int value) {
    writeBigEndian(static_cast<std::uint8_t>(value), 1);
}

void ModelWriter::writeBoolean(bool value) {
    writeByte(value ? 1 : 0);
}

void ModelWriter::writeShort(int value) {
    writeBigEndian(static_cast<std::uint16_t>(value), 2);
}

void ModelWriter::writeInt(int value) {
    writeBigEndian(static_cast<std::uint32_t>(value), 4);
}

void ModelWriter::writeLong(long long value) {
    writeBigEndian(static_cast<std::uint64_t>(value), 8);
}

void ModelWriter::writeFloat(float value) {
    std::uint32_t bits = 0;
    // Copies the bit pattern without converting the number, so 1.0f goes out as 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    writeBigEndian(bits, 4);
}

void ModelWriter::writeDouble(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeBigEndian(bits, 8);
}

// Splits the value into 7-bit groups, highest first. 300 is 2 * 128 + 44, so it becomes 0x82 0x2C.
// A value out of range is recorded as misuse and written as 0, which keeps the stream at one
// well-formed num.
void ModelWriter::writeNum(int value) {
    flushBits();
    if (value < 0 || value > NUM_MAX) {
        fail("num out of range: " + std::to_string(value));
        value = 0;
    }
    // Starts at 1 so that 0 still takes one byte.
    int groupCount = 1;
    while (groupCount < 4 && (value >> (7 * groupCount)) != 0) ++groupCount;
    for (int group = groupCount - 1; group >= 0; --group) {
        int bits = (value >> (7 * group)) & 0x7F;
        // The top bit says that another group follows; the last group leaves it clear.
        data.push_back(static_cast<std::uint8_t>(group > 0 ? (bits | 0x80) : bits));
    }
}

void ModelWriter::writeBytes(const std::vector<std::uint8_t>& bytes) {
    flushBits();
    data.insert(data.end(), bytes.begin(), bytes.end());
}

void ModelWriter::writeString(const std::string& text) {
    // The length counts bytes, not characters. This call also closes an open bit byte, even when
    // the text is empty.
    writeNum(static_cast<int>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
}

void ModelWriter::writeIntArray(const std::vector<int>& values) {
    writeNum(static_cast<int>(values.size()));
    for (int value : values) writeInt(value);
}

void ModelWriter::writeFloatArray(const std::vector<float>& values) {
    writeNum(static_cast<int>(values.size()));
    for (float value : values) writeFloat(value);
}

void ModelWriter::writeDoubleArray(const std::vector<double>& values) {
    writeNum(static_cast<int>(values.size()));
    for (double value : values) writeDouble(value);
}

void ModelWriter::writeBit(bool value) {
    if (bitCount == 0 || bitCount == 8) {
        data.push_back(0);
        // An offset stays valid when data reallocates, where a pointer to the byte would not.
        bitByteOffset = data.size() - 1;
        bitCount = 0;
    }
    // The bits 1, 0, 1 turn the byte from 0x80 to 0xA0.
    if (value) data[bitByteOffset] |= static_cast<std::uint8_t>(0x80 >> bitCount);
    ++bitCount;
}

// --- Tagged objects ---------------------------------------------------------------

// An object begins: it is one element of the vector or array level it is written in.
void ModelWriter::countElement() {
    // With no frame open the object stands at the top of the stream and no count applies. Inside a
    // record nothing is counted either, because its fields mix primitives and objects.
    if (frames.empty()) return;
    Frame& frame = frames.back();
    if (frame.type == FrameType::VECTOR || (frame.type == FrameType::LEVEL && frame.dimension == 1)) {
        ++frame.written;
    } else if (frame.type == FrameType::NESTED || frame.type == FrameType::LEVEL) {
        fail("an object written where a nested array expects a level");
    }
}

void ModelWriter::writeTagNum(int tag) {
    // Counts before the caller pushes a frame of its own, so a container is counted in its parent
    // and not in itself.
    countElement();
    writeNum(tag);
}

// An object is complete: it takes the next index of the reader's table.
int ModelWriter::finishObject() {
    return objectCount++;
}

int ModelWriter::noteObject() {
    return finishObject();
}

int ModelWriter::writeNull() {
    return writeTag(TAG_NULL);
}

int ModelWriter::writeTag(int tag) {
    writeTagNum(tag);
    return finishObject();
}

int ModelWriter::writeStringObject(const std::string& text) {
    writeTagNum(TAG_STRING);
    writeString(text);
    return finishObject();
}

int ModelWriter::writeColor(int color) {
    writeTagNum(TAG_COLOR);
    writeInt(color);
    return finishObject();
}

int ModelWriter::writeRectFAsDoubles(double x, double y, double width, double height) {
    writeTagNum(TAG_RECTF_DOUBLE);
    for (double value : {x, y, width, height}) writeDouble(value);
    return finishObject();
}

int ModelWriter::writeRectF(float x, float y, float width, float height) {
    writeTagNum(TAG_RECTF);
    for (float value : {x, y, width, height}) writeFloat(value);
    return finishObject();
}

int ModelWriter::writePointFAsDoubles(double x, double y) {
    writeTagNum(TAG_POINTF_DOUBLE);
    writeDouble(x);
    writeDouble(y);
    return finishObject();
}

int ModelWriter::writePointF(float x, float y) {
    writeTagNum(TAG_POINTF);
    writeFloat(x);
    writeFloat(y);
    return finishObject();
}

int ModelWriter::writeAffine(double m00, double m10, double m01, double m11, double m02, double m12) {
    writeTagNum(TAG_AFFINE);
    for (double value : {m00, m10, m01, m11, m02, m12}) writeDouble(value);
    return finishObject();
}

int ModelWriter::writeRect(int x, int y, int width, int height) {
    writeTagNum(TAG_RECT);
    for (int value : {x, y, width, height}) writeInt(value);
    return finishObject();
}

int ModelWriter::writePoint(int x, int y) {
    writeTagNum(TAG_POINT);
    writeInt(x);
    writeInt(y);
    return finishObject();
}

int ModelWriter::writeIntArrayObject(const std::vector<int>& values) {
    writeTagNum(TAG_INT_ARRAY);
    writeIntArray(values);
    return finishObject();
}

int ModelWriter::writeDoubleArrayObject(const std::vector<double>& values) {
    writeTagNum(TAG_DOUBLE_ARRAY);
    writeDoubleArray(values);
    return finishObject();
}

int ModelWriter::writeFloatArrayObject(const std::vector<float>& values) {
    writeTagNum(TAG_FLOAT_ARRAY);
    writeFloatArray(values);
    return finishObject();
}

int ModelWriter::writeDrawDataID(const std::string& name) {
    writeTagNum(TAG_DRAW_DATA_ID);
    writeString(name);
    return finishObject();
}

int ModelWriter::writeBaseDataID(const std::string& name) {
    writeTagNum(TAG_BASE_DATA_ID);
    writeString(name);
    return finishObject();
}

int ModelWriter::writeParamID(const std::string& name) {
    writeTagNum(TAG_PARAM_ID);
    writeString(name);
    return finishObject();
}

int ModelWriter::writePartsDataID(const std::string& name) {
    writeTagNum(TAG_PARTS_DATA_ID);
    writeString(name);
    return finishObject();
}

void ModelWriter::writeBackReference(int index) {
    // Counts as an element of the enclosing vector or level like any other object, but
    // finishObject is not called, so later indices do not shift.
    writeTagNum(TAG_BACK_REFERENCE);
    writeInt(index);
}

// --- Containers -------------------------------------------------------------------

bool ModelWriter::closeFrame(FrameType type, const char* what) {
    // On a mismatch the frames stay as they are, so the container that is really open can still be
    // ended properly.
    if (frames.empty() || frames.back().type != type) {
        fail(std::string(what) + " without its begin");
        return false;
    }
    const Frame& frame = frames.back();
    // A wrong count is only recorded; the frame is popped all the same, so that the enclosing
    // containers still match their own end calls.
    if ((type == FrameType::VECTOR || type == FrameType::LEVEL) && frame.written != frame.expected) {
        fail(std::string(what) + ": " + std::to_string(frame.written) + " elements written, " +
             std::to_string(frame.expected) + " announced");
    }
    frames.pop_back();
    return true;
}

int ModelWriter::beginVector(int count) {
    writeTagNum(TAG_VECTOR);
    writeNum(count);
    frames.push_back(Frame{FrameType::VECTOR, count, 0, 1});
    // The index is not known yet, because the elements take theirs first: in an empty table, a
    // vector of two strings gives them 0 and 1 and gets 2 itself.
    return -1;
}

int ModelWriter::endVector() {
    closeFrame(FrameType::VECTOR, "endVector");
    return finishObject();
}

void ModelWriter::beginNestedArray(int dimension, int elementTag) {
    writeTagNum(TAG_NESTED_ARRAY);
    writeNum(dimension);
    writeNum(elementTag);
    frames.push_back(Frame{FrameType::NESTED, 1, 0, dimension});
}

// The outermost level takes the array's own dimension and each level inside it one less. For
// dimension 2, beginArrayLevel(2) opens a level of dimension 2, and each beginArrayLevel(3) within
// it opens one of dimension 1, which takes three objects.
void ModelWriter::beginArrayLevel(int count) {
    if (frames.empty() ||
        (frames.back().type != FrameType::NESTED && frames.back().type != FrameType::LEVEL)) {
        fail("beginArrayLevel outside a nested array");
        writeNum(count);
        return;
    }
    Frame& parent = frames.back();
    int levelDimension = parent.dimension;
    if (parent.type == FrameType::LEVEL) {
        if (parent.dimension <= 1) fail("beginArrayLevel inside a level of dimension 1");
        // The parent has to be updated before the push_back below, which may move the frames and
        // leave the reference dangling.
        ++parent.written;
        levelDimension = parent.dimension - 1;
    } else {
        if (parent.written > 0) fail("a nested array holds one outermost level");
        ++parent.written;
    }
    writeNum(count);
    frames.push_back(Frame{FrameType::LEVEL, count, 0, levelDimension});
}

void ModelWriter::endArrayLevel() {
    // A level takes no index; only the whole nested array is an object of the table.
    closeFrame(FrameType::LEVEL, "endArrayLevel");
}

int ModelWriter::endNestedArray() {
    closeFrame(FrameType::NESTED, "endNestedArray");
    return finishObject();
}

void ModelWriter::beginRecord(int classNo) {
    writeTagNum(classNo);
    // The zeros are unused: closeFrame compares no count for a record, so it may hold any number
    // of fields.
    frames.push_back(Frame{FrameType::RECORD, 0, 0, 0});
}

int ModelWriter::endRecord() {
    closeFrame(FrameType::RECORD, "endRecord");
    return finishObject();
}

bool ModelWriter::saveTo(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), file);
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed save. The
    // file is closed after a short write too.
    bool closed = std::fclose(file) == 0;
    return closed && written == data.size();
}

}  // namespace kinemo
