/*
 * Checks how a ByteBuffer decodes numbers, scalars, strings and arrays from a caller's byte block,
 * and what it does when that block is too short. The tests spell the bytes by hand or produce them
 * with a ModelWriter, then read them back from the front. A buffer carries two pieces of state: a
 * position that successful reads advance, and an error list that failed reads append to. An error
 * message starts with the position in brackets, so the expected lists also pin where a read
 * stopped. Results the buffer allocates belong to the test: free_exe for raw arrays, delete for
 * strings and vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kinemo/io/ByteBuffer.h"
#include "kinemo/memory/UtMemory.h"
#include "support/LibraryTest.h"
#include "tools/writer/ModelWriter.h"

using kinemo::ByteBuffer;
using kinemo::LDString;
using kinemo::LDVector;
using kinemo::ModelWriter;
using kinemo::RefString;
using kinemo::UtMemory;

namespace {

using ByteBufferTest = kinemo::test::LibraryTest;

// The bytes in a heap block of exactly their size, so that the sanitizer build
// catches a read past the end.
std::vector<char> exactBytes(const std::vector<std::uint8_t>& bytes) {
    // Taking unsigned bytes as input lets the tests write values above 0x7F in braces, which would
    // be a narrowing error for a signed char; the range constructor converts them one by one.
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Copies the messages into standard strings, so that a test can compare the whole list at once,
// including order and number. The buffer's own list is not cleared: a later call returns the
// earlier errors again.
std::vector<std::string> errorsOf(ByteBuffer& buffer) {
    std::vector<std::string> messages;
    LDVector<LDString>& errors = buffer.getErrors();
    for (int index = 0; index < errors.size(); ++index) messages.push_back(errors[index].c_str());
    return messages;
}

}  // namespace

// A num holds seven bits per byte, highest group first, and a set top bit says that another byte
// follows. Four bytes are the limit, which makes 2^28 - 1 the largest value.
TEST_F(ByteBufferTest, NumDecodesOneToFourGroups) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int value;
        // Position after the read; since the buffer starts at 0, it is also the number of bytes
        // taken.
        int consumed;
        std::vector<std::string> errors;
    };
    // For example, 0x81 0x80 0x00 gives the groups 1, 0, 0, so 1 * 128 * 128 = 16384. Four
    // continuation bytes in a row give 0 and an error at position 4, with the fifth byte left
    // unread. The lone 0x81 gives 1 * 128 + 0 = 128 and keeps that value despite the error.
    const Case cases[] = {
        {{0x05}, 5, 1, {}},
        {{0x81, 0x00}, 128, 2, {}},
        {{0xFF, 0x7F}, 16383, 2, {}},
        {{0x81, 0x80, 0x00}, 16384, 3, {}},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 268435455, 4, {}},
        {{0x80, 0x80, 0x80, 0x80, 0x01}, 0, 4, {"[4] readNum error"}},
        // A continuation at the end of the data: the missing byte counts as 0.
        {{0x81}, 128, 1, {"[1] range error"}},
    };
    for (const Case& testCase : cases) {
        std::vector<char> data = exactBytes(testCase.bytes);
        ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(buffer.readNum(), testCase.value) << testCase.value;
        EXPECT_EQ(buffer.getPosition(), testCase.consumed) << testCase.value;
        EXPECT_EQ(errorsOf(buffer), testCase.errors) << testCase.value;
    }
}

TEST_F(ByteBufferTest, ScalarsAreBigEndian) {
    // The fields lie back to back without padding, so a scalar that consumed the wrong number of
    // bytes would also spoil the ones after it.
    std::vector<char> data = exactBytes({0x3F, 0x80, 0x00, 0x00,                          // float 1.0
                                         0xFF, 0xFE,                                      // short -2
                                         0x80, 0x00, 0x00, 0x01,                          // int
                                         0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18,  // double -pi
                                         0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // long
                                         0xF0, 0x00});                                    // byte, boolean
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(buffer.readFloat(), 1.0f);
    EXPECT_EQ(buffer.readShort(), -2);
    // The top bit is set, so the expected value is written as unsigned and converted; as an int it
    // is negative.
    EXPECT_EQ(buffer.readInt(), static_cast<int>(0x80000001u));
    EXPECT_EQ(buffer.readDouble(), -3.141592653589793);
    EXPECT_EQ(buffer.readLong(), 0x0102030405060708LL);
    // The byte comes back unsigned: 0xF0 reads as 240, not as -16.
    EXPECT_EQ(buffer.readByte(), 0xF0);
    EXPECT_FALSE(buffer.readBoolean());
    EXPECT_TRUE(buffer.getErrors().size() == 0);
}

TEST_F(ByteBufferTest, ShortReadIsARangeErrorThatDoesNotMove) {
    std::vector<char> data = exactBytes({0x00, 0x11, 0x22, 0x33, 0x44});
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
    // Leaves three bytes, 0x22 0x33 0x44: too few for an int, a long or a double, enough for one
    // short and one byte.
    buffer.skip(2);
    EXPECT_EQ(buffer.readInt(), 0);
    EXPECT_EQ(buffer.getPosition(), 2);
    EXPECT_EQ(buffer.readLong(), 0);
    EXPECT_EQ(buffer.readDouble(), 0.0);
    EXPECT_EQ(buffer.readShort(), 0x2233);  // what fits is still read
    EXPECT_EQ(buffer.readShort(), 0);
    EXPECT_EQ(buffer.readByte(), 0x44);
    EXPECT_EQ(buffer.readByte(), 0);
    // The three wide reads fail at position 2. The short then moves to 4, where a second short
    // finds only one byte; the byte read moves to 5, the end, where the last read fails.
    EXPECT_EQ(errorsOf(buffer),
              (std::vector<std::string>{"[2] range error", "[2] range error", "[2] range error",
                                        "[4] range error", "[5] range error"}));
    // A position moved outside the data reads nothing either.
    buffer.rollback(9);
    // Going back 9 from position 5 lands before the first byte. That byte is 0x00 too, so it is
    // the remaining count of 0 below that shows the position was not pulled back to the start.
    EXPECT_EQ(buffer.readByte(), 0);
    EXPECT_EQ(buffer.getRemaining(), 0);
}

TEST_F(ByteBufferTest, StringsCopyOrViewTheirBytes) {
    ModelWriter writer;
    writer.writeString("PARAM_ANGLE_X");
    writer.writeString("");
    writer.writeString("ab");
    // The copy ends exactly at the last written byte, so nothing such as a terminator follows
    // "ab".
    std::vector<char> data(writer.getData(), writer.getData() + writer.getSize());
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));

    LDString* copied = buffer.readString(nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->c_str(), "PARAM_ANGLE_X");
    // A string built from the file must hash like one built from a literal.
    EXPECT_EQ(copied->getHashcode(), LDString("PARAM_ANGLE_X").getHashcode());
    delete copied;

    // The empty string must be checked before the next call, because that call overwrites the same
    // view.
    RefString& empty = buffer.readStringAsRef();
    EXPECT_EQ(empty.charCount, 0);
    RefString& second = buffer.readStringAsRef();
    EXPECT_EQ(&second, &empty);  // one view per buffer, now the second string
    // The characters are not terminated, so the length has to come from charCount.
    EXPECT_EQ(std::string(second.chars, second.charCount), "ab");
    // The view points into the caller's block, which therefore has to outlive both the buffer and
    // the view.
    EXPECT_EQ(second.chars, data.data() + data.size() - 2);  // no copy
    EXPECT_EQ(buffer.getErrors().size(), 0);
}

// A length of 2^28 - 1 in a ten-byte file: nothing is read past the end.
TEST_F(ByteBufferTest, StringLongerThanTheDataReadsAsEmpty) {
    // The first four bytes are the length, which leaves six bytes for 268435455 characters.
    std::vector<char> data = exactBytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd', 'e', 'f'});
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
    LDString* copied = buffer.readString(nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->length(), 0);
    delete copied;
    // The length stays consumed while the characters are not skipped, so the position is 4 rather
    // than the end.
    EXPECT_EQ(buffer.getPosition(), 4);

    // Back to the length, so that the second way of reading meets the same bytes; the first error
    // stays in the list.
    buffer.rollback(4);
    RefString& view = buffer.readStringAsRef();
    EXPECT_EQ(view.charCount, 0);
    EXPECT_EQ(buffer.getPosition(), 4);
    EXPECT_EQ(errorsOf(buffer), (std::vector<std::string>{"[4] range error", "[4] range error"}));
}

TEST_F(ByteBufferTest, ArraysReadTheirElements) {
    // Arrays are stored as a count followed by the elements. The reads below must keep the order
    // of these writes, because the data does not say which element type comes next.
    ModelWriter writer;
    writer.writeIntArray({1, -2, 0x7FFFFFFF});
    writer.writeIntArray({0x00010002, static_cast<int>(0xABCDFFFFu)});
    writer.writeFloatArray({0.5f, -1.25f});
    writer.writeDoubleArray({1e300, -0.0});
    writer.writeIntArray({7, 8});
    writer.writeFloatArray({2.5f});
    writer.writeDoubleArray({-4.0});
    std::vector<char> data(writer.getData(), writer.getData() + writer.getSize());
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));

    int count = -1;
    int* ints = buffer.readArrayInt(nullptr, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], 0x7FFFFFFF);
    // Raw arrays are released with free_exe, while the vectors further down are objects and take
    // delete.
    UtMemory::free_exe(ints);

    // Reads an array stored as four-byte ints: 0x00010002 becomes 2 and 0xABCDFFFF becomes 0xFFFF.
    unsigned short* shorts = buffer.readArrayIntAsUShort(nullptr, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(shorts[0], 2);  // the high half is dropped
    EXPECT_EQ(shorts[1], 0xFFFF);
    UtMemory::free_exe(shorts);

    float* floats = buffer.readArrayFloat(nullptr, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(floats[0], 0.5f);
    EXPECT_EQ(floats[1], -1.25f);
    UtMemory::free_exe(floats);

    double* doubles = buffer.readArrayDouble(nullptr, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(doubles[0], 1e300);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(doubles[1]));
    UtMemory::free_exe(doubles);

    LDVector<int>* intVector = buffer.readArrayIntAsVector(UtMemory::tmpMemoryParam);
    ASSERT_EQ(intVector->size(), 2);
    EXPECT_EQ((*intVector)[1], 8);
    delete intVector;
    LDVector<float>* floatVector = buffer.readArrayFloatAsVector(UtMemory::tmpMemoryParam);
    ASSERT_EQ(floatVector->size(), 1);
    EXPECT_EQ((*floatVector)[0], 2.5f);
    delete floatVector;
    LDVector<double>* doubleVector = buffer.readArrayDoubleAsVector(UtMemory::tmpMemoryParam);
    ASSERT_EQ(doubleVector->size(), 1);
    EXPECT_EQ((*doubleVector)[0], -4.0);
    delete doubleVector;
    EXPECT_EQ(buffer.getErrors().size(), 0);
}

TEST_F(ByteBufferTest, CountZeroIsNoError) {
    // Four arrays of count 0, one byte each, for the four reads below.
    std::vector<char> data = exactBytes({0, 0, 0, 0});
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
    // Starts at a value no read returns, so that the 0 must have been stored by the call.
    int count = -1;
    int* ints = buffer.readArrayInt(nullptr, &count);
    EXPECT_EQ(count, 0);
    UtMemory::free_exe(ints);
    float* floats = buffer.readArrayFloat(nullptr, &count);
    EXPECT_EQ(count, 0);
    UtMemory::free_exe(floats);
    LDVector<int>* intVector = buffer.readArrayIntAsVector(UtMemory::tmpMemoryParam);
    EXPECT_EQ(intVector->size(), 0);
    // An empty vector has no storage at all, not just size 0.
    EXPECT_EQ(intVector->getPtr(), nullptr);
    delete intVector;
    LDVector<float>* floatVector = buffer.readArrayFloatAsVector(UtMemory::tmpMemoryParam);
    EXPECT_EQ(floatVector->getPtr(), nullptr);
    delete floatVector;
    EXPECT_EQ(buffer.getErrors().size(), 0);
}

// Bulk reads never copy past the end: a count that overruns the data reads as
// empty; one above twice the length is illegal. Element-by-element reads give
// zeros for the missing elements.
TEST_F(ByteBufferTest, ArrayCountPastTheEndReadsAsEmpty) {
    std::vector<char> data = exactBytes({0x03, 0, 0, 0, 1, 0, 0, 0, 2});  // three ints announced, two there
    struct BulkRead {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one frees
        // what it reads and answers whether the result was empty.
        bool (*read)(ByteBuffer& buffer);
    };
    const BulkRead bulkReads[] = {
        {"int",
         [](ByteBuffer& b) {
             int n = -1;
             void* p = b.readArrayInt(nullptr, &n);
             return p == nullptr && n == 0;
         }},
        {"ushort",
         [](ByteBuffer& b) {
             int n = -1;
             void* p = b.readArrayIntAsUShort(nullptr, &n);
             return p == nullptr && n == 0;
         }},
        {"float",
         [](ByteBuffer& b) {
             int n = -1;
             void* p = b.readArrayFloat(nullptr, &n);
             return p == nullptr && n == 0;
         }},
        {"int vector",
         [](ByteBuffer& b) {
             LDVector<int>* v = b.readArrayIntAsVector(UtMemory::tmpMemoryParam);
             bool empty = v->size() == 0 && v->getPtr() == nullptr;
             delete v;
             return empty;
         }},
    };
    for (const BulkRead& bulkRead : bulkReads) {
        // A fresh buffer per read, so that position and error list start clean and one expectation
        // fits all forms.
        ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
        EXPECT_TRUE(bulkRead.read(buffer)) << bulkRead.name;
        // Three elements need 12 bytes and only 8 follow the count, so the read stops right after
        // the count.
        EXPECT_EQ(buffer.getPosition(), 1) << bulkRead.name;
        EXPECT_EQ(errorsOf(buffer), std::vector<std::string>{"[1] range error"}) << bulkRead.name;
    }

    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
    // This form reads element by element: two floats fit and take the position to 9, the third
    // fails there and becomes 0, and the size stays at the announced 3.
    LDVector<float>* floats = buffer.readArrayFloatAsVector(UtMemory::tmpMemoryParam);
    ASSERT_EQ(floats->size(), 3);
    EXPECT_EQ((*floats)[2], 0.0f);
    delete floats;
    EXPECT_EQ(errorsOf(buffer), std::vector<std::string>{"[9] range error"});

    // Both leading bytes are counts of 19. The refused first array leaves the position behind its
    // count, at 1, so the second read takes the next 19 and fails at 2.
    std::vector<char> tooLarge = exactBytes({0x13, 0x13, 0, 0, 0, 0, 0, 0, 0});  // 19 > 2 * 9
    ByteBuffer illegal(tooLarge.data(), static_cast<int>(tooLarge.size()));
    int count = -1;
    EXPECT_EQ(illegal.readArrayDouble(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
    LDVector<double>* doubles = illegal.readArrayDoubleAsVector(UtMemory::tmpMemoryParam);
    EXPECT_EQ(doubles->size(), 0);
    delete doubles;
    EXPECT_EQ(errorsOf(illegal),
              (std::vector<std::string>{"[1] illegal size of array", "[2] illegal size of array"}));
}

// Long arrays go through the bulk copy and byte reversal: every element of
// every form has the bits its four (or eight) big-endian bytes spell, however
// many elements there are, and the position ends right after the data.
TEST_F(ByteBufferTest, LongArraysKeepTheBitsOfEveryElement) {
    // Up to 127 the count takes one byte, for 130 it takes two, so the elements start at offset 1
    // or 2. Counts that are no multiple of four also test the elements left over after full
    // groups.
    for (int elementCount : {1, 3, 4, 37, 130}) {
        SCOPED_TRACE(elementCount);
        // Two words per element, enough for the doubles. Word 1, for example, is 01 81 41 03, so
        // the int is 0x01814103 and the unsigned short 0x4103.
        std::vector<std::uint8_t> words;  // word i: i, 0x80 | i, 0x40 + i, 3 * i
        for (int i = 0; i < 2 * elementCount; ++i) {
            for (int value : {i, 0x80 | i, 0x40 + i, 3 * i})
                words.push_back(static_cast<std::uint8_t>(value));
        }
        // The casts come before the shifts because a byte promotes to a signed int, which a byte
        // of 0x80 or more shifted by 24 would overflow.
        auto wordAt = [&](int i) {
            return static_cast<std::uint32_t>(words[4 * i]) << 24 |
                   static_cast<std::uint32_t>(words[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(words[4 * i + 2]) << 8 | words[4 * i + 3];
        };
        // Puts the count in front of the raw words: one word per element for the 32-bit forms, two
        // for the doubles.
        auto arrayOf = [&](int wordsPerElement) {
            ModelWriter writer;
            writer.writeNum(elementCount);
            std::vector<char> data(writer.getData(), writer.getData() + writer.getSize());
            data.insert(data.end(), words.begin(), words.begin() + 4 * wordsPerElement * elementCount);
            return data;
        };
        std::vector<char> single = arrayOf(1);
        std::vector<char> twice = arrayOf(2);
        // For 37 elements this is 1 + 4 * 37 = 149; the doubles end at 1 + 8 * 37 = 297.
        const int end32 = static_cast<int>(single.size());
        const int end64 = static_cast<int>(twice.size());

        int count = -1;
        ByteBuffer intBuffer(single.data(), end32);
        int* ints = intBuffer.readArrayInt(nullptr, &count);
        ASSERT_EQ(count, elementCount);
        ByteBuffer shortBuffer(single.data(), end32);
        unsigned short* shorts = shortBuffer.readArrayIntAsUShort(nullptr, &count);
        ByteBuffer floatBuffer(single.data(), end32);
        float* floats = floatBuffer.readArrayFloat(nullptr, &count);
        ByteBuffer intVectorBuffer(single.data(), end32);
        LDVector<int>* intVector = intVectorBuffer.readArrayIntAsVector(UtMemory::tmpMemoryParam);
        ByteBuffer floatVectorBuffer(single.data(), end32);
        LDVector<float>* floatVector = floatVectorBuffer.readArrayFloatAsVector(UtMemory::tmpMemoryParam);
        ByteBuffer doubleBuffer(twice.data(), end64);
        double* doubles = doubleBuffer.readArrayDouble(nullptr, &count);
        ByteBuffer doubleVectorBuffer(twice.data(), end64);
        LDVector<double>* doubleVector = doubleVectorBuffer.readArrayDoubleAsVector(UtMemory::tmpMemoryParam);

        for (int i = 0; i < elementCount; ++i) {
            SCOPED_TRACE(i);
            std::uint32_t expected = wordAt(i);
            // The first word of a double is its high half: element 0 is 0x0080400001814103.
            std::uint64_t expected64 = static_cast<std::uint64_t>(wordAt(2 * i)) << 32 | wordAt(2 * i + 1);
            std::uint32_t bits = 0;
            ASSERT_EQ(static_cast<std::uint32_t>(ints[i]), expected);
            ASSERT_EQ(shorts[i], expected & 0xFFFF);
            // Compared as bits because some words are NaN, which is unequal even to itself: word
            // 127 is 0x7FFFBF7D.
            std::memcpy(&bits, &floats[i], 4);
            ASSERT_EQ(bits, expected);
            ASSERT_EQ(static_cast<std::uint32_t>((*intVector)[i]), expected);
            std::memcpy(&bits, &(*floatVector)[i], 4);
            ASSERT_EQ(bits, expected);
            std::uint64_t bits64 = 0;
            std::memcpy(&bits64, &doubles[i], 8);
            ASSERT_EQ(bits64, expected64);
            std::memcpy(&bits64, &(*doubleVector)[i], 8);
            ASSERT_EQ(bits64, expected64);
        }
        for (ByteBuffer* buffer :
             {&intBuffer, &shortBuffer, &floatBuffer, &intVectorBuffer, &floatVectorBuffer})
            EXPECT_EQ(buffer->getPosition(), end32);
        EXPECT_EQ(doubleBuffer.getPosition(), end64);
        EXPECT_EQ(doubleVectorBuffer.getPosition(), end64);
        UtMemory::free_exe(ints);
        UtMemory::free_exe(shorts);
        UtMemory::free_exe(floats);
        UtMemory::free_exe(doubles);
        delete intVector;
        delete floatVector;
        delete doubleVector;
    }
}

// A double array whose last element is cut off still reads the whole
// elements and reports the missing one.
TEST_F(ByteBufferTest, DoubleArrayCutShortReadsWhatIsThere) {
    ModelWriter writer;
    writer.writeDoubleArray({1.5, -2.0, 4.0});
    // One count byte and 24 bytes of doubles, less the last byte: 24 bytes in all.
    std::vector<char> data(writer.getData(), writer.getData() + writer.getSize() - 1);
    ByteBuffer buffer(data.data(), static_cast<int>(data.size()));
    int count = -1;
    double* doubles = buffer.readArrayDouble(nullptr, &count);
    // The count stays as announced, even though only two elements are complete.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(doubles[0], 1.5);
    EXPECT_EQ(doubles[1], -2.0);
    // The third double starts at 1 + 2 * 8 = 17 with seven bytes left. It becomes 0 as a whole
    // instead of being built from the bytes that are there.
    EXPECT_EQ(doubles[2], 0.0);
    EXPECT_EQ(errorsOf(buffer), std::vector<std::string>{"[17] range error"});
    UtMemory::free_exe(doubles);
}
