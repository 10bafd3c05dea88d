#pragma once

#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/type/RefString.h"

namespace kinemo {

class MemoryParam;

// Decodes the primitive values of the model file from bytes held in memory:
//   byte     1 byte, 0 ... 255               boolean  1 byte, non-zero is true
//   short    2 bytes big-endian, sign-extended
//   int      4 bytes big-endian              long     8 bytes big-endian
//   float    4 bytes big-endian IEEE single  double   8 bytes big-endian IEEE double
//   num      1 to 4 bytes, 7 value bits each, most significant group first, bit 7
//            set on every byte but the last: 0 ... 2^28 - 1 (counts, lengths, tags)
//   string   num byte count, then the bytes (no terminator)
//   arrays   num element count, then the elements
//
// No read ever fails outright and none reads outside bufferStart ... bufferEnd:
// a read that does not fit, a bad num or an impossible count is recorded in the
// error list as "[offset] message" and yields zero or an empty result, so a
// damaged file still reads to its end. The messages are "range error",
// "readNum error" and "illegal size of array".
//
// Counts and lengths are checked against the bytes that are left: a string, or
// an array read in bulk (readArrayInt, readArrayIntAsUShort, readArrayFloat,
// readArrayIntAsVector), whose data would run past the end is a range error and
// reads as empty, with the position right after its count.
class ByteBuffer {
public:
    // Reads data[0 ... length - 1]; the data is not copied and not owned.
    ByteBuffer(const char* data, int length);
    // Destroys the error list; the data is left alone.
    virtual ~ByteBuffer();

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Records the processor's byte order (UtSystem::isBigEndian) in
    // isBigEndianSys. Called by Kinemo::init.
    static void staticInit_notForClientCall();

    // Moves the position by n bytes forward or back. Not checked: a read from a
    // position outside the data is a range error.
    void skip(int n) { readPos += n; }
    void rollback(int n) { readPos -= n; }

    // Scalar reads. When fewer bytes are left than the value needs: range error,
    // 0, and the position does not move.
    int readByte() {
        if (!hasBytes(1)) {
            setRangeError();
            return 0;
        }
        return static_cast<unsigned char>(*readPos++);
    }
    bool readBoolean();
    int readShort();
    int readInt();
    long long readLong();
    float readFloat();
    double readDouble();
    // The variable-length number, byte by byte through readByte (a missing byte
    // is a range error and counts as 0); a fourth byte with bit 7 set is
    // "readNum error" and gives 0 (four bytes consumed).
    int readNum();

    // A new LDString created in memParam holding the next num-counted bytes (its
    // buffer from the temporary memory); the caller owns it. Past the end: range
    // error and an empty string. Null only when there is no memory.
    LDString* readString(MemoryParam* memParam);
    // Fills this buffer's one RefString with the next num-counted bytes, without
    // copying, and answers it. Valid until the next readStringAsRef and as long
    // as the data. Past the end: range error and an empty view.
    RefString& readStringAsRef();

    // Raw arrays of a num count n, allocated from memParam (the caller frees them
    // with UtMemory::free_exe), n stored in *count. A count above twice the
    // buffer length is "illegal size of array"; a bulk read whose data runs past
    // the end is a range error; both answer null with *count 0. A count of 0
    // asks for a block of size 0.
    int* readArrayInt(MemoryParam* memParam, int* count);
    // The low 16 bits of each big-endian int: (byte 2 << 8) | byte 3.
    unsigned short* readArrayIntAsUShort(MemoryParam* memParam, int* count);
    float* readArrayFloat(MemoryParam* memParam, int* count);
    // Element by element (readDouble): missing elements are range errors and 0.
    double* readArrayDouble(MemoryParam* memParam, int* count);

    // Vectors of n elements created in memParam with their storage from it; the
    // caller owns them. On a bad count: an empty vector without storage.
    LDVector<int>* readArrayIntAsVector(MemoryParam* memParam);
    // Element by element (readFloat / readDouble).
    LDVector<float>* readArrayFloatAsVector(MemoryParam* memParam);
    LDVector<double>* readArrayDoubleAsVector(MemoryParam* memParam);

    // Appends "[offset] " and message to the error list, offset being the
    // current position from the start of the data.
    void setError(const LDString& message);
    // setError with "range error".
    void setRangeError();
    // Every message recorded so far, oldest first.
    LDVector<LDString>& getErrors() { return errorList; }

    // Current position from the start of the data, in bytes.
    int getPosition() const { return static_cast<int>(readPos - bufferStart); }
    // Bytes between the position and the end; 0 when the position lies outside the data.
    int getRemaining() const;
    // Length given at construction.
    int getLength() const { return bufferLength; }

    // True on a big-endian processor: multi-byte values are then copied as they
    // are; otherwise byte-reversed.
    static bool isBigEndianSys;

private:
    // True when n bytes can be read at the position.
    bool hasBytes(int n) const {
        return n >= 0 && readPos >= bufferStart && readPos <= bufferEnd && bufferEnd - readPos >= n;
    }
    // Copies n bytes (n <= 8) from the position to scratch in host order and moves on.
    void readOrdered(int n);
    // Reads a num count and checks it; -1 when it is illegal (already recorded).
    int readArrayCount();
    // True when count elements of elementSize bytes are left; records a range error otherwise.
    bool checkBulkData(int count, int elementSize);

    // First byte of the data; not owned.
    const char* bufferStart;
    // Next byte to read; points into the data, not owned.
    const char* readPos;
    // One past the last byte: bufferStart + length (bufferStart for a negative
    // length); not owned.
    const char* bufferEnd;
    // Length given at construction.
    int bufferLength;
    // Messages "[offset] text"; storage from the temporary memory.
    LDVector<LDString> errorList;
    // Scratch area for byte reversal.
    unsigned char scratch[8];
    // The view readStringAsRef fills and answers.
    RefString refString;
};

}  // namespace kinemo
