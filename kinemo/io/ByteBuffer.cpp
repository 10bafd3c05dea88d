/*
 * Turns big-endian model data into host values by moving one read position through a borrowed byte
 * range. A scalar read checks that its bytes are there, lets readOrdered put them into scratch in
 * host order, and copies scratch into the typed result. An array read takes its count through
 * readNum and readArrayCount, allocates, converts the block with copyWordsToHostOrder and then
 * moves the position. Failures go through setError into one list, and reading continues with zero
 * or empty values. staticInit_notForClientCall has to run before the first read, because the
 * conversions depend on the byte order it stores.
 */
#include "kinemo/io/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"
#include "kinemo/util/UtString.h"
#include "kinemo/util/UtSystem.h"

namespace kinemo {

bool ByteBuffer::isBigEndianSys = false;

namespace {

// Four bytes of 7 value bits give 28 bits, so a num is at most 268435455 and never negative as an
// int.
const int NUM_BYTES_MAX = 4;

// Vector storage of a null MemoryParam comes from the temporary memory.
MemoryParam* storageFor(MemoryParam* memParam) {
    // Only the element storage is redirected here; the vector object itself is still created with
    // the memParam the caller passed, null or not.
    return memParam != nullptr ? memParam : UtMemory::tmpMemoryParam;
}

// Copies count words of wordSize bytes (4 or 8) from the file's big-endian
// order into host order: as they are on a big-endian processor, byte-reversed
// per word otherwise. The reversal happens on the way, so the words pass
// through the cache once; the source is the file's buffer and the destination
// fresh memory, they never overlap.
void copyWordsToHostOrder(void* destination, const char* source, int count, int wordSize) {
    const std::size_t wordCount = static_cast<std::size_t>(count);
    if (ByteBuffer::isBigEndianSys) {
        std::memcpy(destination, source, wordCount * static_cast<std::size_t>(wordSize));
        return;
    }
    unsigned char* out = static_cast<unsigned char*>(destination);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
    std::size_t index = 0;
    if (wordSize == 4) {
#if defined(__SSE2__)
        // Four words per register: swap the 16-bit halves of each word, then the
        // bytes of each half. (Without SSSE3's byte shuffle the compiler does not
        // vectorise a byte swap.)
        for (; index + 4 <= wordCount; index += 4) {
            // The unaligned load and store are needed because an array starts wherever its count
            // ended, which can be any byte offset.
            __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * index));
            // 0xB1 picks the halves in the order 1, 0, 3, 2: the bytes 11 22 33 44 become 33 44 11
            // 22, and the shifts below turn them into 44 33 22 11.
            words = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xB1), 0xB1);
            words = _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * index), words);
        }
#endif
        // Finishes what the vector loop left, at most three words: with 10 words it handles 8 and
        // 9. Without SSE2 it converts them all, as index is still 0.
        for (; index < wordCount; ++index) {
            std::uint32_t word;
            // memcpy rather than a pointer cast, since the source may not be aligned for a word.
            std::memcpy(&word, in + 4 * index, 4);
            word = __builtin_bswap32(word);
            std::memcpy(out + 4 * index, &word, 4);
        }
    } else {
        for (; index < wordCount; ++index) {
            std::uint64_t word;
            std::memcpy(&word, in + 8 * index, 8);
            word = __builtin_bswap64(word);
            std::memcpy(out + 8 * index, &word, 8);
        }
    }
}

}  // namespace

// A negative length makes the range empty, since bufferEnd then equals data, while bufferLength
// keeps the number as given. The error list takes tmpMemoryParam as it stands at construction.
ByteBuffer::ByteBuffer(const char* data, int length)
    : bufferStart(data),
      readPos(data),
      bufferEnd(length > 0 ? data + length : data),
      bufferLength(length),
      errorList(UtMemory::tmpMemoryParam),
      scratch(),
      refString() {}

ByteBuffer::~ByteBuffer() {}

void ByteBuffer::staticInit_notForClientCall() {
    // Until this has run the flag is false, so a big-endian processor would reverse bytes that are
    // already in its order.
    isBigEndianSys = UtSystem::isBigEndian();
}

int ByteBuffer::getRemaining() const {
    // skip and rollback can leave the position outside the data; answering 0 keeps the bulk checks
    // from accepting elements there.
    if (readPos < bufferStart || readPos > bufferEnd) return 0;
    return static_cast<int>(bufferEnd - readPos);
}

// Does no range check of its own: callers must have passed hasBytes(n) first, and n must not
// exceed the 8 bytes of scratch. The bytes stay valid only until the next call, so each caller
// copies them out at once.
void ByteBuffer::readOrdered(int n) {
    if (isBigEndianSys) {
        std::memcpy(scratch, readPos, n);
    } else if (n == 4) {
        copyWordsToHostOrder(scratch, readPos, 1, 4);
    } else if (n == 8) {
        copyWordsToHostOrder(scratch, readPos, 1, 8);
    } else {
        // Reached for the 2-byte short: file bytes FF FE are stored as FE FF, which a
        // little-endian processor reads as -2.
        for (int byteIndex = 0; byteIndex < n; ++byteIndex) scratch[byteIndex] = readPos[n - 1 - byteIndex];
    }
    readPos += n;
}

// --- Scalars --------------------------------------------------------------------------

bool ByteBuffer::readBoolean() {
    return readByte() != 0;
}

int ByteBuffer::readShort() {
    if (!hasBytes(2)) {
        setRangeError();
        return 0;
    }
    readOrdered(2);
    short value = 0;
    // Copying through memcpy gives the bytes their new type without breaking the aliasing rules;
    // the other scalar reads do the same.
    std::memcpy(&value, scratch, sizeof value);
    return value;
}

int ByteBuffer::readInt() {
    if (!hasBytes(4)) {
        setRangeError();
        return 0;
    }
    readOrdered(4);
    int value = 0;
    std::memcpy(&value, scratch, sizeof value);
    return value;
}

long long ByteBuffer::readLong() {
    if (!hasBytes(8)) {
        setRangeError();
        return 0;
    }
    readOrdered(8);
    long long value = 0;
    std::memcpy(&value, scratch, sizeof value);
    return value;
}

float ByteBuffer::readFloat() {
    if (!hasBytes(4)) {
        setRangeError();
        return 0;
    }
    readOrdered(4);
    float value = 0;
    std::memcpy(&value, scratch, sizeof value);
    return value;
}

double ByteBuffer::readDouble() {
    if (!hasBytes(8)) {
        setRangeError();
        return 0;
    }
    readOrdered(8);
    double value = 0;
    std::memcpy(&value, scratch, sizeof value);
    return value;
}

int ByteBuffer::readNum() {
    int value = 0;
    for (int byteIndex = 0; byteIndex < NUM_BYTES_MAX; ++byteIndex) {
        const int nextByte = readByte();
        // Earlier groups move up by 7 bits and the new one fills the low end. The bytes 81 48 give
        // 1, then (1 << 7) | 72 = 200.
        value = (value << 7) | (nextByte & 0x7F);
        // A missing byte arrives as 0, which has bit 7 clear, so the loop also ends at the end of
        // the data: a lone 81 gives 128 and one range error.
        if ((nextByte & 0x80) == 0) return value;
    }
    setError(LDString("readNum error"));
    return 0;
}

// --- Strings --------------------------------------------------------------------------

LDString* ByteBuffer::readString(MemoryParam* memParam) {
    int length = readNum();
    if (!hasBytes(length)) {
        setRangeError();
        // With length 0 the code below still builds a string, and the position stays right after
        // the num.
        length = 0;
    }
    LDString* text = new (memParam) LDString(readPos, length, nullptr);
    readPos += length;
    // The position has already moved by the length in the file, so a mismatch is only printed and
    // the next read still starts in the right place.
    if (text != nullptr && text->length() != length) UtDebug::println("string length not match!!");
    return text;
}

RefString& ByteBuffer::readStringAsRef() {
    int length = readNum();
    if (!hasBytes(length)) {
        setRangeError();
        length = 0;
    }
    // The view points straight into the data, where no terminator follows the text, so it must be
    // used together with charCount.
    refString.chars = readPos;
    refString.charCount = length;
    readPos += length;
    return refString;
}

// --- Arrays ---------------------------------------------------------------------------

int ByteBuffer::readArrayCount() {
    const int count = readNum();
    // A coarse limit that stops absurd counts before anything is allocated: with 100 bytes of
    // data, 200 passes and 201 does not. Whether the elements are really there is checked
    // separately.
    if (count < 0 || count > 2LL * bufferLength) {
        setError(LDString("illegal size of array"));
        // -1 keeps a bad count apart from 0, which is a valid empty array.
        return -1;
    }
    return count;
}

bool ByteBuffer::checkBulkData(int count, int elementSize) {
    // For example, 3 elements of 4 bytes need 12 bytes; with 10 left this is a range error, and
    // the position stays right after the count.
    const long long byteCount = static_cast<long long>(count) * elementSize;
    if (byteCount > getRemaining()) {
        setRangeError();
        return false;
    }
    return true;
}

int* ByteBuffer::readArrayInt(MemoryParam* memParam, int* count) {
    *count = 0;
    const int elementCount = readArrayCount();
    // The order matters: an illegal count ends here without a second error, and the data check
    // comes before the allocation, so a damaged count cannot ask for more memory than the data
    // could fill.
    if (elementCount < 0 || !checkBulkData(elementCount, 4)) return nullptr;
    int* values =
        static_cast<int*>(UtMemory::malloc_exe(memParam, static_cast<unsigned int>(elementCount) * 4u));
    if (values == nullptr) return nullptr;
    copyWordsToHostOrder(values, readPos, elementCount, 4);
    readPos += 4LL * elementCount;
    *count = elementCount;
    return values;
}

unsigned short* ByteBuffer::readArrayIntAsUShort(MemoryParam* memParam, int* count) {
    *count = 0;
    const int elementCount = readArrayCount();
    if (elementCount < 0 || !checkBulkData(elementCount, 4)) return nullptr;
    // An element takes 4 bytes in the data but 2 in the result, hence the different factors in the
    // check, the allocation and the move of the position.
    unsigned short* values = static_cast<unsigned short*>(
        UtMemory::malloc_exe(memParam, static_cast<unsigned int>(elementCount) * 2u));
    if (values == nullptr) return nullptr;
    // The low half of each big-endian word, in a loop the compiler vectorises.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(readPos);
    for (std::size_t index = 0; index < static_cast<std::size_t>(elementCount); ++index) {
        // Built with shifts, so it needs no byte-order case. The int 100000 is 00 01 86 A0 and
        // gives 0x86A0 = 34464; the upper half is dropped.
        values[index] = static_cast<unsigned short>((in[4 * index + 2] << 8) | in[4 * index + 3]);
    }
    readPos += 4LL * elementCount;
    *count = elementCount;
    return values;
}

float* ByteBuffer::readArrayFloat(MemoryParam* memParam, int* count) {
    *count = 0;
    const int elementCount = readArrayCount();
    if (elementCount < 0 || !checkBulkData(elementCount, 4)) return nullptr;
    float* values =
        static_cast<float*>(UtMemory::malloc_exe(memParam, static_cast<unsigned int>(elementCount) * 4u));
    if (values == nullptr) return nullptr;
    copyWordsToHostOrder(values, readPos, elementCount, 4);
    readPos += 4LL * elementCount;
    *count = elementCount;
    return values;
}

double* ByteBuffer::readArrayDouble(MemoryParam* memParam, int* count) {
    *count = 0;
    const int elementCount = readArrayCount();
    // No checkBulkData here: a count that goes past the data still gives a full-length array,
    // filled out with zeros by the loop below.
    if (elementCount < 0) return nullptr;
    double* values =
        static_cast<double*>(UtMemory::malloc_exe(memParam, static_cast<unsigned int>(elementCount) * 8u));
    if (values == nullptr) return nullptr;
    // With 5 elements and 20 bytes left the block does not fit: two are decoded, three become 0
    // with a range error each, and the last 4 bytes stay unread.
    if (8LL * elementCount <= getRemaining()) {
        copyWordsToHostOrder(values, readPos, elementCount, 8);
        readPos += 8LL * elementCount;
    } else {
        // Element by element, so that every missing one is its own range error.
        for (int index = 0; index < elementCount; ++index) values[index] = readDouble();
    }
    *count = elementCount;
    return values;
}

LDVector<int>* ByteBuffer::readArrayIntAsVector(MemoryParam* memParam) {
    const int elementCount = readArrayCount();
    if (elementCount < 0 || !checkBulkData(elementCount, 4)) return new (memParam) LDVector<int>(memParam);
    LDVector<int>* values =
        new (memParam) LDVector<int>(storageFor(memParam), elementCount, elementCount, false);
    if (values == nullptr) return nullptr;
    // The vector did not get the size asked for, so nothing is copied into it, but the elements
    // are still skipped and the next read starts behind the array.
    if (values->size() != elementCount) {
        readPos += 4LL * elementCount;
        return values;
    }
    // An empty vector has no element 0 whose address could be taken.
    if (elementCount > 0) copyWordsToHostOrder(&(*values)[0], readPos, elementCount, 4);
    readPos += 4LL * elementCount;
    return values;
}

LDVector<float>* ByteBuffer::readArrayFloatAsVector(MemoryParam* memParam) {
    const int elementCount = readArrayCount();
    if (elementCount < 0) return new (memParam) LDVector<float>(memParam);
    LDVector<float>* values =
        new (memParam) LDVector<float>(storageFor(memParam), elementCount, elementCount, false);
    if (values == nullptr) return nullptr;
    // The block copy needs both a vector of full size and all of the data; if either is lacking,
    // the loop below takes over.
    if (values->size() == elementCount && 4LL * elementCount <= getRemaining()) {
        if (elementCount > 0) copyWordsToHostOrder(&(*values)[0], readPos, elementCount, 4);
        readPos += 4LL * elementCount;
        return values;
    }
    // Element by element, so that every missing one is its own range error.
    for (int index = 0; index < elementCount; ++index) {
        const float value = readFloat();
        // Values beyond the vector's size are read and dropped, so the position and the errors
        // come out the same as with a full vector.
        if (index < values->size()) (*values)[index] = value;
    }
    return values;
}

LDVector<double>* ByteBuffer::readArrayDoubleAsVector(MemoryParam* memParam) {
    const int elementCount = readArrayCount();
    if (elementCount < 0) return new (memParam) LDVector<double>(memParam);
    LDVector<double>* values =
        new (memParam) LDVector<double>(storageFor(memParam), elementCount, elementCount, false);
    if (values == nullptr) return nullptr;
    // As for floats, but with 8 bytes an element: 3 elements with 24 bytes left go in one block,
    // with 20 left one at a time.
    if (values->size() == elementCount && 8LL * elementCount <= getRemaining()) {
        if (elementCount > 0) copyWordsToHostOrder(&(*values)[0], readPos, elementCount, 8);
        readPos += 8LL * elementCount;
        return values;
    }
    // Element by element, so that every missing one is its own range error.
    for (int index = 0; index < elementCount; ++index) {
        const double value = readDouble();
        if (index < values->size()) (*values)[index] = value;
    }
    return values;
}

// --- Errors ---------------------------------------------------------------------------

void ByteBuffer::setError(const LDString& message) {
    // The offset is taken when the error is recorded: a short that fails at byte 12 gives "[12]
    // range error", while a bad string length reports the place after its num.
    errorList.push_back(UtString::toString("[%d] ", getPosition()) + message, true);
}

void ByteBuffer::setRangeError() {
    setError(LDString("range error"));
}

}  // namespace kinemo
