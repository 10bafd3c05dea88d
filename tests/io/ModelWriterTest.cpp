/*
 * Pins the exact bytes a ModelWriter produces for numbers, scalars, objects and nested containers,
 * and how it reports wrong use. Calls append to a byte list held by the writer, while objects
 * receive running indices that later back references can name. Misuse does not stop the writing:
 * it turns ok() false or leaves a message in errorMessage(), so a caller has to ask afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/writer/ModelWriter.h"

using kinemo::ModelWriter;

namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

// Each step in the table is a power of 128, where one more byte becomes necessary: 127 fits in
// one, 128 needs 0x81 0x00. ByteBufferTest decodes the same form.
TEST(ModelWriter, NumTakesItsShortestForm) {
    struct Case {
        int value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& testCase : cases) {
        ModelWriter writer;
        writer.writeNum(testCase.value);
        EXPECT_EQ(writer.bytes(), testCase.bytes) << testCase.value;
        EXPECT_TRUE(writer.ok());
    }
    ModelWriter tooLarge;
    // 2^28, the first value that four groups of seven bits cannot hold.
    tooLarge.writeNum(268435456);
    EXPECT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.errorMessage(), "num out of range: 268435456");
}

TEST(ModelWriter, ScalarsAreBigEndian) {
    ModelWriter writer;
    writer.writeHeader(10);
    writer.writeShort(-2);
    writer.writeInt(0x01020304);
    writer.writeFloat(1.0f);
    writer.writeDouble(-2.0);
    writer.writeLong(-1);
    writer.writeBoolean(true);
    writer.writeEndMark();
    const Bytes expected = {'m',  'o',  'c',  10,   0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x3F, 0x80,
                            0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x88, 0x88, 0x88, 0x88};
    EXPECT_EQ(writer.bytes(), expected);
}

// An object gets its index when it is complete, so a container comes after everything inside it.
TEST(ModelWriter, IndicesFollowTheReadersTable) {
    ModelWriter writer;
    writer.beginRecord(136);
    EXPECT_EQ(writer.writeParamID("A"), 0);
    // -1 means no index yet; the vector gets 4 from endVector, after its contents took 1 to 3.
    EXPECT_EQ(writer.beginVector(3), -1);
    EXPECT_EQ(writer.writeNull(), 1);
    writer.writeBackReference(0);  // counts as an element, takes no index
    // The record is the vector's third element after the null and the back reference; the float
    // array inside it does not count towards the vector.
    writer.beginRecord(67);
    EXPECT_EQ(writer.writeFloatArrayObject({1}), 2);
    EXPECT_EQ(writer.endRecord(), 3);
    EXPECT_EQ(writer.endVector(), 4);
    EXPECT_EQ(writer.endRecord(), 5);
    EXPECT_EQ(writer.getObjectCount(), 6);
    EXPECT_TRUE(writer.ok()) << writer.errorMessage();
    // The end calls add no bytes: the data stops with the float 1.0.
    const Bytes expected = {0x81, 0x08, 60, 1, 'A', 15, 3, 0, 33, 0, 0, 0, 0, 67, 27, 1, 0x3F, 0x80, 0, 0};
    EXPECT_EQ(writer.bytes(), expected);
}

TEST(ModelWriter, MisuseIsReportedAndTheBytesStillWritten) {
    // Each misuse gets its own writer, so that no message can stem from an earlier one.
    ModelWriter shortVector;
    shortVector.beginVector(2);
    shortVector.writeNull();
    shortVector.endVector();
    EXPECT_EQ(shortVector.errorMessage(), "endVector: 1 elements written, 2 announced");
    // The announced count of 2 stays in the bytes; it is not corrected to the one element written.
    EXPECT_EQ(shortVector.bytes(), (Bytes{15, 2, 0}));

    ModelWriter unopened;
    unopened.endRecord();
    EXPECT_EQ(unopened.errorMessage(), "endRecord without its begin");

    ModelWriter levels;
    levels.beginNestedArray(1, 0);
    levels.writeNull();
    EXPECT_EQ(levels.errorMessage(), "an object written where a nested array expects a level");
}

TEST(ModelWriter, SavesItsBytes) {
    ModelWriter writer;
    writer.writeStringObject("saved");
    const std::string path = testing::TempDir() + "model_writer_test.kmodel";
    ASSERT_TRUE(writer.saveTo(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::uint8_t read[16];
    std::size_t readCount = std::fread(read, 1, sizeof read, file);
    std::fclose(file);
    std::remove(path.c_str());
    // Uses the count fread returned, so a truncated file gives a shorter list and fails.
    EXPECT_EQ(Bytes(read, read + readCount), writer.bytes());
    // Missing folders are not created; saving there answers false.
    EXPECT_FALSE(writer.saveTo(testing::TempDir() + "no/such/folder/x.kmodel"));
}
