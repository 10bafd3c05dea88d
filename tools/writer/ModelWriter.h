#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinemo {

// Writes model files: the header, every primitive, strings, arrays and every type
// tag of the object stream, exactly as BReader and ByteBuffer decode them, and
// back-references to what was written before.
//
// Tagged objects answer the index the reader's table will give them; a
// back-reference takes no index and answers nothing. Objects that contain others get their index
// when they end, after everything inside them, as the reader counts:
//
//   ModelWriter writer;
//   writer.writeHeader(10);
//   writer.beginRecord(136);                    // a class-typed object: tag, then its fields
//   int names = writer.beginVector(2);          // -1 now; endVector answers the index
//   int first = writer.writeParamID("PARAM_ANGLE_X");
//   writer.writeBackReference(first);           // the same identifier again
//   names = writer.endVector();
//   writer.writeInt(640);                       // untagged fields
//   writer.endRecord();
//   writer.writeEndMark();
//   writer.saveTo("angle.kmodel");
//
// Later record writers are free functions on a ModelWriter that call beginRecord
// with their class number, write their fields in file order and call endRecord.
//
// Misuse (an element count that does not match, ending what was not begun, a num
// out of range) is recorded: ok() turns false and errorMessage() says what went
// wrong first; the bytes are written anyway, so broken files can be made on purpose.
class ModelWriter {
public:
    ModelWriter();

    // --- File frame ---------------------------------------------------------------
    // The bytes 'm', 'o', 'c' and the format version byte.
    void writeHeader(int formatVersion);
    // The end mark that follows the root object from format version 8: the int 0x88888888.
    void writeEndMark();

    // --- Primitives (untagged) ------------------------------------------------------
    void writeByte(int value);        // the low 8 bits
    void writeBoolean(bool value);    // 1 or 0
    void writeShort(int value);       // the low 16 bits, big-endian
    void writeInt(int value);         // big-endian
    void writeLong(long long value);  // big-endian
    void writeFloat(float value);     // big-endian IEEE single
    void writeDouble(double value);   // big-endian IEEE double
    // The variable-length number, 0 ... 2^28 - 1, in its shortest form.
    void writeNum(int value);
    // Bytes as they are (for damaged files and hand-made encodings).
    void writeBytes(const std::vector<std::uint8_t>& bytes);
    // num length, then the bytes.
    void writeString(const std::string& text);
    // num count, then the elements.
    void writeIntArray(const std::vector<int>& values);
    void writeFloatArray(const std::vector<float>& values);
    void writeDoubleArray(const std::vector<double>& values);
    // One bit of a bit byte, from bit 7 down; the next write of anything else,
    // or the ninth bit, starts a new byte (unused bits are 0).
    void writeBit(bool value);

    // --- Tagged objects -----------------------------------------------------------
    int writeNull();  // tag 0
    // A bare tag: a tag without data (2 ... 9, 16, 18 ... 20, 24, 28 ... 32, 34 ...
    // 47) or a class number whose record has no fields here.
    int writeTag(int tag);
    int writeStringObject(const std::string& text);                                           // tag 1
    int writeColor(int color);                                                                // tag 10
    int writeRectFAsDoubles(double x, double y, double width, double height);                 // tag 11
    int writeRectF(float x, float y, float width, float height);                              // tag 12
    int writePointFAsDoubles(double x, double y);                                             // tag 13
    int writePointF(float x, float y);                                                        // tag 14
    int writeAffine(double m00, double m10, double m01, double m11, double m02, double m12);  // tag 17
    int writeRect(int x, int y, int width, int height);                                       // tag 21
    int writePoint(int x, int y);                                                             // tag 22
    int writeIntArrayObject(const std::vector<int>& values);                                  // tag 25
    int writeDoubleArrayObject(const std::vector<double>& values);                            // tag 26
    int writeFloatArrayObject(const std::vector<float>& values);                              // tag 27
    int writeDrawDataID(const std::string& name);                                             // tag 50
    int writeBaseDataID(const std::string& name);                                             // tag 51
    int writeParamID(const std::string& name);                                                // tag 60
    int writePartsDataID(const std::string& name);                                            // tag 134
    // Tag 33 with index: the object at that index of the reader's table.
    void writeBackReference(int index);

    // Tag 15 with count; then exactly count objects, then endVector, which
    // answers the vector's index. beginVector answers -1.
    int beginVector(int count);
    int endVector();

    // Tag 23 with dimension and element tag. Then the levels: beginArrayLevel(n)
    // holds n levels of the next lower dimension, or n objects at dimension 1;
    // endArrayLevel closes one. endNestedArray answers the array's index.
    void beginNestedArray(int dimension, int elementTag);
    void beginArrayLevel(int count);
    void endArrayLevel();
    int endNestedArray();

    // A class-typed object: the class number as its tag; then the caller writes
    // the record's fields (primitives and objects); endRecord answers its index.
    void beginRecord(int classNo);
    int endRecord();

    // Counts one object the caller wrote by hand (writeBytes) and answers its index.
    int noteObject();

    // --- Result -------------------------------------------------------------------
    const std::vector<std::uint8_t>& bytes() const { return data; }
    const char* getData() const { return reinterpret_cast<const char*>(data.data()); }
    int getSize() const { return static_cast<int>(data.size()); }
    // The index the next registered object will get.
    int getObjectCount() const { return objectCount; }
    // False after the first misuse; errorMessage() tells which.
    bool ok() const { return errorText.empty(); }
    const std::string& errorMessage() const { return errorText; }
    // Writes the bytes to path; false when the file cannot be written.
    bool saveTo(const std::string& path) const;

private:
    enum class FrameType { VECTOR, NESTED, LEVEL, RECORD };
    struct Frame {
        FrameType type;
        int expected;   // VECTOR, LEVEL: the element count announced
        int written;    // VECTOR, LEVEL: elements written so far
        int dimension;  // NESTED, LEVEL: dimension of the level
    };

    void fail(const std::string& message);
    void flushBits();
    void writeTagNum(int tag);
    void countElement();
    int finishObject();
    void writeBigEndian(std::uint64_t value, int byteCount);
    bool closeFrame(FrameType type, const char* what);

    // The file so far.
    std::vector<std::uint8_t> data;
    // Objects, arrays levels and records not yet ended, innermost last.
    std::vector<Frame> frames;
    // Index of the next registered object.
    int objectCount;
    // Bits written into the current bit byte (0 ... 8); 0 when none is open.
    int bitCount;
    // Offset of the open bit byte in data.
    std::size_t bitByteOffset;
    // First misuse; empty while all is well.
    std::string errorText;
};

}  // namespace kinemo
