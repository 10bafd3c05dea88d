/*
 * Builds byte streams with ModelWriter and reads them back with BReader, comparing the objects,
 * the reader's table of loaded objects and its error list. Reads have to follow the order of the
 * writes, since the stream is consumed front to back. What a read returns belongs to the caller,
 * apart from interned identifiers, and is released by type or, with its contents, through
 * deleteLoadedObject. TestRecord plays the part of a model record and counts its live instances,
 * which the fixture checks after each test. expectNoLeak does the same for memory blocks by
 * comparing the temporary holder's count around a second run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/io/FileFormat2.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/memory/MHPageHeaderTmp.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDAffineTransform.h"
#include "kinemo/type/LDColor.h"
#include "kinemo/type/LDPoint.h"
#include "kinemo/type/LDPointF.h"
#include "kinemo/type/LDRect.h"
#include "kinemo/type/LDRectF.h"
#include "support/LibraryTest.h"
#include "tools/writer/ModelWriter.h"

using namespace kinemo;

namespace {

// Class number of the record below, registered for these tests only.
const int TEST_CLASS = 200;

// A record with an identifier, a list of records of its own class and a float
// array, read with the typed reads as the model's records read their fields.
class TestRecord : public ISerializableV2 {
public:
    // The null pointers let the destructor run on a record whose fields were not read. Counting up
    // here and down in the destructor keeps liveCount equal to the number of records alive.
    TestRecord() : paramID(nullptr), children(nullptr), values(nullptr), valueCount(0) { ++liveCount; }
    // Releases the children, then the list that holds them, then the float array. The identifier
    // is interned and shared, so it is left alone.
    ~TestRecord() override {
        if (children != nullptr) {
            for (int index = children->size() - 1; index >= 0; --index) {
                // The list stores void pointers, so the cast is needed for the child's destructor
                // to run and release the child's own fields. An element that was read as null
                // passes through delete without effect.
                delete static_cast<TestRecord*>((*children)[index]);
            }
            delete children;
        }
        UtMemory::free_exe(values);
        --liveCount;
    }
    // The fields carry no names in the stream, so this order has to match writeTestRecord:
    // identifier, list, array. The pattern turns an element that is not a record of TEST_CLASS
    // into null, and the destructor's cast of the elements depends on that.
    void readV2(BReader& reader, MemoryParam* memParam) override {
        paramID = reader.readParamID();
        children = reader.readVectorObject(memParam, ObjectPattern::record(TEST_CLASS));
        values = reader.readFloatArrayObject(memParam, &valueCount);
    }

    ParamID* paramID;           // not owned
    LDVector<void*>* children;  // owned with its TestRecord elements
    float* values;              // owned
    int valueCount;
    static int liveCount;
};

int TestRecord::liveCount = 0;

class BReaderTest : public kinemo::test::LibraryTest {
protected:
    // Without the registration, class number 200 would have no class behind it and a record would
    // read as null.
    void SetUp() override {
        LibraryTest::SetUp();
        FileFormat2::registerClass_TestImpl(TEST_CLASS, &FileFormat2::create<TestRecord>);
    }
    // Takes the class number back so that it does not stay registered for later tests. The live
    // count is compared here, after the test body has released its objects, so a record that was
    // read and forgotten fails the test that read it.
    void TearDown() override {
        FileFormat2::registerClass_TestImpl(TEST_CLASS, nullptr);
        EXPECT_EQ(TestRecord::liveCount, 0);
        LibraryTest::TearDown();
    }
};

// The written bytes in a heap block of exactly their size, so that the
// sanitizer build catches a read past the end.
std::vector<char> bytesOf(const ModelWriter& writer) {
    // An EXPECT rather than an ASSERT, because ASSERT returns without a value and cannot be used
    // in a function that returns one. A failed writer is reported and the bytes are returned all
    // the same.
    EXPECT_TRUE(writer.ok()) << writer.errorMessage();
    return std::vector<char>(writer.getData(), writer.getData() + writer.getSize());
}

// Copies the messages into standard strings so that a test can compare the whole list, its length
// included, in one expectation.
std::vector<std::string> errorsOf(BReader& reader) {
    std::vector<std::string> messages;
    for (int index = 0; index < reader.getErrors().size(); ++index)
        messages.push_back(reader.getErrors()[index].c_str());
    return messages;
}

// Blocks the temporary holder has handed out and not taken back.
int tmpBlocksInUse() {
    return UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
}

// Runs read twice over data: the first run interns the identifiers; the second
// must give back every block it took.
void expectNoLeak(const std::vector<char>& data, const std::function<void(BReader&)>& read) {
    {
        // The inner block destroys the warm-up reader before the blocks are counted, so what the
        // reader itself holds is not part of the starting count.
        BReader warmUp(data.data(), static_cast<int>(data.size()));
        read(warmUp);
    }
    // Counted after the warm-up, because identifiers interned by the first run stay alive and
    // would otherwise look like leaks of the second.
    const int blocksBefore = tmpBlocksInUse();
    {
        BReader reader(data.data(), static_cast<int>(data.size()));
        read(reader);
    }
    // Compared after the second reader is gone, so the count covers both what the callback failed
    // to delete and what the reader failed to give back.
    EXPECT_EQ(tmpBlocksInUse(), blocksBefore);
}

// Reads objects until the data ends and deletes each with what it holds.
void readAndDeleteAll(BReader& reader) {
    // The loop ends only because a read moves the position forward, on damaged data too; a read
    // that consumed nothing would repeat forever.
    while (reader.getByteBuffer().getRemaining() > 0) {
        ObjectInfo info;
        reader.readObject(nullptr, -1, 0, &info);
        // Deleting by table index needs no knowledge of the object's type, which suits a stream
        // whose contents are not known here.
        reader.deleteLoadedObject(info.index);
    }
}

// Writes a record in the field order that readV2 expects. The children are named after the parent
// and get no children or values of their own: "ROOT" with a childCount of 2 writes ROOT, ROOT_0
// and ROOT_1. A child is finished before its parent, so it takes the lower table index.
void writeTestRecord(ModelWriter& writer, const std::string& param, int childCount,
                     std::vector<float> values) {
    writer.beginRecord(TEST_CLASS);
    writer.writeParamID(param);
    writer.beginVector(childCount);
    for (int child = 0; child < childCount; ++child)
        writeTestRecord(writer, param + "_" + std::to_string(child), 0, {});
    writer.endVector();
    writer.writeFloatArrayObject(values);
    writer.endRecord();
}

}  // namespace

// --- Round trips ------------------------------------------------------------------------

TEST_F(BReaderTest, ValueTagsRoundTrip) {
    ModelWriter writer;
    // Each write returns the table index that the reader should give the same object, here 0 to 8.
    // The first and last are compared with what the reader reports, and the number of entries with
    // its object count.
    std::vector<int> indices;
    indices.push_back(writer.writeStringObject("layer"));
    // The literal does not fit a signed int, hence the cast. With its top bit set it becomes a
    // negative number, which shows that all 32 bits survive.
    indices.push_back(writer.writeColor(static_cast<int>(0xFF80FF00u)));
    indices.push_back(writer.writeRectFAsDoubles(1.5, 2.5, 3.5, 4.5));
    indices.push_back(writer.writeRectF(-1, 0.25f, 8, 9));
    indices.push_back(writer.writePointFAsDoubles(0.1, -7));
    indices.push_back(writer.writePointF(3, 4));
    // The values run column by column: the second, 1, is expected in m10 and the third, -1, in
    // m01. Their opposite signs make a swap of the two visible.
    indices.push_back(writer.writeAffine(0, 1, -1, 0, 0.5, 0));
    indices.push_back(writer.writeRect(-1, 2, 300, 400));
    indices.push_back(writer.writePoint(-5, 6));
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    ObjectInfo info;
    LDString* text = static_cast<LDString*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_STREQ(text->c_str(), "layer");
    EXPECT_EQ(info.kind, ObjectKind::STRING);
    EXPECT_EQ(info.count, 5);
    EXPECT_EQ(info.index, indices[0]);
    delete text;

    LDColor* color = static_cast<LDColor*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::COLOR);
    EXPECT_EQ(color->color, static_cast<int>(0xFF80FF00u));
    delete color;

    LDRectF* fromDoubles = static_cast<LDRectF*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::RECTF);
    EXPECT_EQ(fromDoubles->x, 1.5f);
    EXPECT_EQ(fromDoubles->y, 2.5f);
    EXPECT_EQ(fromDoubles->width, 3.5f);
    EXPECT_EQ(fromDoubles->height, 4.5f);
    delete fromDoubles;
    LDRectF* fromFloats = static_cast<LDRectF*>(reader.readObject(nullptr));
    EXPECT_EQ(fromFloats->x, -1.0f);
    EXPECT_EQ(fromFloats->y, 0.25f);
    EXPECT_EQ(fromFloats->height, 9.0f);
    delete fromFloats;

    LDPointF* pointFromDoubles = static_cast<LDPointF*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::POINTF);
    // 0.1 has no exact binary form, so this holds only if the double from the file is narrowed to
    // float, giving the same value as the literal 0.1f.
    EXPECT_EQ(pointFromDoubles->x, 0.1f);
    EXPECT_EQ(pointFromDoubles->y, -7.0f);
    delete pointFromDoubles;
    LDPointF* pointFromFloats = static_cast<LDPointF*>(reader.readObject(nullptr));
    EXPECT_EQ(pointFromFloats->y, 4.0f);
    delete pointFromFloats;

    LDAffineTransform* affine = static_cast<LDAffineTransform*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::AFFINE);
    EXPECT_EQ(affine->m10, 1.0f);  // file order is the constructor's order
    EXPECT_EQ(affine->m01, -1.0f);
    EXPECT_EQ(affine->m02, 0.5f);
    EXPECT_EQ(affine->kind, 5);
    delete affine;

    LDRect* rect = static_cast<LDRect*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::RECT);
    EXPECT_EQ(rect->x, -1);
    EXPECT_EQ(rect->height, 400);
    delete rect;
    LDPoint* point = static_cast<LDPoint*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::POINT);
    EXPECT_EQ(point->x, -5);
    EXPECT_EQ(point->y, 6);
    EXPECT_EQ(info.index, indices.back());
    delete point;

    EXPECT_EQ(reader.getLoadObjectCount(), static_cast<int>(indices.size()));
    EXPECT_EQ(reader.getByteBuffer().getRemaining(), 0);
    EXPECT_EQ(reader.getErrors().size(), 0);
}

TEST_F(BReaderTest, RawArraysComeWithTheirCounts) {
    ModelWriter writer;
    writer.writeIntArrayObject({1, -1, 65536});
    // Read below as unsigned shorts: 0x0102 becomes 258, whose two bytes differ and so reveal a
    // wrong byte order, and 0xFFFF becomes 65535, which would be -1 if the element were signed.
    writer.writeIntArrayObject({0x00000102, 0x0000FFFF});
    writer.writeDoubleArrayObject({2.5, -0.125});
    writer.writeFloatArrayObject({0.5f, 1.5f, 2.5f, 3.5f});
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    ObjectInfo info;
    int* ints = static_cast<int*>(reader.readObject(nullptr, -1, 0, &info));
    EXPECT_EQ(info.kind, ObjectKind::INT_ARRAY);
    ASSERT_EQ(info.count, 3);
    EXPECT_EQ(ints[2], 65536);
    UtMemory::free_exe(ints);

    // The third argument changes the element type of the result: with 0 the same kind of file
    // array came back as int, with 1 it comes back as unsigned short. The reported kind follows,
    // and the caller has to cast to match it.
    unsigned short* shorts = static_cast<unsigned short*>(reader.readObject(nullptr, -1, 1, &info));
    EXPECT_EQ(info.kind, ObjectKind::USHORT_ARRAY);
    ASSERT_EQ(info.count, 2);
    EXPECT_EQ(shorts[0], 258);
    EXPECT_EQ(shorts[1], 65535);
    UtMemory::free_exe(shorts);

    // Starts at a value that no array can have, so the count compared below must have been set by
    // the reader.
    int count = -1;
    double* doubles = reader.readDoubleArrayObject(nullptr, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(doubles[1], -0.125);
    UtMemory::free_exe(doubles);

    float* floats = reader.readFloatArrayObject(nullptr, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(floats[3], 3.5f);
    UtMemory::free_exe(floats);
    // The count stays in the table entry after the array has been freed. Only the entry's
    // description is read here, not the array.
    EXPECT_EQ(reader.getObjectInfo(3)->count, 4);
}

TEST_F(BReaderTest, IdentifierTagsInternByKind) {
    // The same text is used for all the kinds, so a lookup in another kind's list would return a
    // different pointer. The repeated ParamID must give the pointer of the first one, yet it still
    // takes a table entry of its own.
    ModelWriter writer;
    writer.writeDrawDataID("D_EYE");
    writer.writeBaseDataID("D_EYE");
    writer.writeParamID("D_EYE");
    writer.writePartsDataID("D_EYE");
    writer.writeParamID("D_EYE");
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    EXPECT_EQ(reader.readObject(nullptr), DrawDataID::getID(LDString("D_EYE")));
    EXPECT_EQ(reader.readObject(nullptr), BaseDataID::getID(LDString("D_EYE")));
    EXPECT_EQ(reader.readObject(nullptr), ParamID::getID("D_EYE"));
    EXPECT_EQ(reader.readObject(nullptr), PartsDataID::getID(LDString("D_EYE")));
    EXPECT_EQ(reader.readObject(nullptr), ParamID::getID("D_EYE"));
    const ObjectKind kinds[] = {ObjectKind::DRAW_DATA_ID, ObjectKind::BASE_DATA_ID, ObjectKind::PARAM_ID,
                                ObjectKind::PARTS_DATA_ID, ObjectKind::PARAM_ID};
    for (int index = 0; index < 5; ++index) EXPECT_EQ(reader.getObjectInfo(index)->kind, kinds[index]);
}

// Tags without data, and class numbers without a class, give null, register a
// null and read nothing more.
TEST_F(BReaderTest, TagsWithoutDataRegisterANull) {
    const int bareTags[] = {0,  2,  9,  16, 18, 20,  24,  28,  32,  34,  47,  48,  49,  52,   59,
                            61, 64, 65, 70, 71, 130, 131, 132, 135, 136, 141, 142, 143, 1000, 268435455};
    // Class numbers whose classes have joined the library read fields: not bare.
    std::vector<int> unregisteredTags;
    for (int tag : bareTags) {
        if (!FileFormat2::isRegistered(tag)) unregisteredTags.push_back(tag);
    }
    ModelWriter writer;
    for (int tag : unregisteredTags) {
        writer.writeTag(tag);
        // The array after each tag is a marker holding the tag's own number. If reading the tag
        // consumed even one byte too many, the marker would not come back intact.
        writer.writeIntArrayObject({tag});
    }
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));
    int index = 0;
    for (int tag : unregisteredTags) {
        ObjectInfo info;
        EXPECT_EQ(reader.readObject(nullptr, -1, 0, &info), nullptr) << tag;
        EXPECT_EQ(info.kind, ObjectKind::NONE);
        // The null takes an index of its own and the marker takes the next, so a tag moves the
        // index on by two: 0 and 1 for the first tag, 2 and 3 for the second.
        EXPECT_EQ(info.index, index++);
        int count = 0;
        int* marker = reader.readIntArrayObject(nullptr, &count);
        ASSERT_NE(marker, nullptr) << tag;
        EXPECT_EQ(marker[0], tag);
        UtMemory::free_exe(marker);
        ++index;
    }
    EXPECT_EQ(reader.getLoadObjectCount(), index);
    EXPECT_EQ(reader.getErrors().size(), 0);
}

TEST_F(BReaderTest, BitsComeFromTheTopOfAByteAndOtherReadsDropTheRest) {
    ModelWriter writer;
    writer.writeBit(true);
    writer.writeBit(false);
    writer.writeInt(0x01020304);
    // Nine bits, 1 0 0 1 0 0 1 0 0, fill one byte and put the last bit in a second, so the run
    // crosses a byte boundary.
    for (int bit = 0; bit < 9; ++bit) writer.writeBit(bit % 3 == 0);
    writer.writeByte(0x7E);
    std::vector<char> data = bytesOf(writer);
    // One byte for the first two bits, four for the int, two for the nine bits and one for the
    // last byte make 8. Unused bits are padding and are not shared with the value that follows.
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 0x80);
    BReader reader(data.data(), static_cast<int>(data.size()));

    EXPECT_EQ(reader.readBit(), 1);
    EXPECT_EQ(reader.readBit(), 0);
    EXPECT_EQ(reader.readInt(), 0x01020304);  // starts at the next byte
    for (int bit = 0; bit < 9; ++bit) EXPECT_EQ(reader.readBit(), bit % 3 == 0 ? 1 : 0) << bit;
    EXPECT_EQ(reader.readByte(), 0x7E);
    EXPECT_EQ(reader.getErrors().size(), 0);
}

// --- Arrays of objects and back-references ---------------------------------------------------

TEST_F(BReaderTest, ArrayElementsTakeIndicesBeforeTheArray) {
    ModelWriter writer;
    // The array gets its index in endVector, after its elements are complete. The strings
    // therefore take 0 and 1 and the array takes 2.
    writer.beginVector(2);
    EXPECT_EQ(writer.writeStringObject("first"), 0);
    EXPECT_EQ(writer.writeStringObject("second"), 1);
    EXPECT_EQ(writer.endVector(), 2);
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    ObjectInfo info;
    LDVector<void*>* strings = static_cast<LDVector<void*>*>(reader.readObject(nullptr, -1, 0, &info));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(info.kind, ObjectKind::VECTOR);
    EXPECT_EQ(info.classNo, 1);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.index, 2);
    // Together with index 2, this marks entries 0 to 2 as taken by the array and its elements.
    EXPECT_EQ(info.firstIndex, 0);
    ASSERT_EQ(strings->size(), 2);
    EXPECT_EQ(reader.getLoadObject(0), (*strings)[0]);
    EXPECT_EQ(reader.getLoadObject(1), (*strings)[1]);
    EXPECT_EQ(reader.getLoadObject(2), strings);
    EXPECT_STREQ(static_cast<LDString*>((*strings)[1])->c_str(), "second");
    // Deleting the array also deletes its elements and clears their entries, so the strings must
    // not be deleted separately.
    reader.deleteLoadedObject(2);
    EXPECT_EQ(reader.getLoadObject(0), nullptr);
    EXPECT_EQ(reader.getLoadObject(2), nullptr);
}

// Only an interned identifier can be shared: whoever receives a string, an
// array or a record owns and deletes it, so a second field must not get it.
TEST_F(BReaderTest, BackReferenceSharesOnlyIdentifiers) {
    ModelWriter writer;
    writer.beginVector(2);
    int paramIndex = writer.writeParamID("PARAM_ANGLE_X");
    int stringIndex = writer.writeStringObject("owned");
    int vectorIndex = writer.endVector();
    writer.writeBackReference(paramIndex);
    writer.writeBackReference(stringIndex);
    writer.writeBackReference(vectorIndex);
    writer.writeBackReference(-1);
    // Indices 0 to 2 are in use, so 3 is the first one past the end.
    writer.writeBackReference(3);  // the table's size
    writer.writeBackReference(paramIndex);
    writer.writeBackReference(paramIndex);
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    ObjectInfo vectorInfo;
    reader.readObject(nullptr, -1, 0, &vectorInfo);
    ParamID* param = ParamID::getID("PARAM_ANGLE_X");
    ObjectInfo info;
    // A back-reference reports the kind of the object it points at, but an index of -1, because it
    // adds no entry to the table.
    EXPECT_EQ(reader.readObject(nullptr, -1, 0, &info), param);
    EXPECT_EQ(info.kind, ObjectKind::PARAM_ID);
    EXPECT_EQ(info.index, -1);
    // Covers the references to the string, to the array, to -1 and to 3, in the order written.
    for (int unshared = 0; unshared < 4; ++unshared)
        EXPECT_EQ(reader.readObject(nullptr), nullptr) << unshared;
    EXPECT_EQ(reader.getLoadObjectCount(), 3);    // back-references take no index
    // The mismatch still consumes its back-reference, which is why the same index was written
    // twice at the end: the next read gets the second one and returns the identifier.
    EXPECT_EQ(reader.readBaseDataID(), nullptr);  // an identifier of another kind
    EXPECT_EQ(reader.readParamID(), param);
    reader.deleteLoadedObject(vectorInfo.index);
    EXPECT_EQ(reader.getLoadObject(paramIndex), param);  // identifiers stay shareable
}

TEST_F(BReaderTest, NestedArraysBuildVectorsOfVectors) {
    ModelWriter writer;
    // Writes a list of two lists, the first holding one string and the second empty. The string
    // takes index 0 and the whole structure index 1.
    writer.beginNestedArray(2, 15);
    writer.beginArrayLevel(2);
    writer.beginArrayLevel(1);
    EXPECT_EQ(writer.writeStringObject("only"), 0);
    writer.endArrayLevel();
    writer.beginArrayLevel(0);
    writer.endArrayLevel();
    writer.endArrayLevel();
    EXPECT_EQ(writer.endNestedArray(), 1);
    // Dimension 2 of an element tag 2 ... 9 ends after its count.
    writer.beginNestedArray(2, 5);
    writer.writeNum(3);
    // The array ends early, so it is not closed with endNestedArray. noteObject counts it instead
    // and keeps the writer's indices in step with the reader, which registers a null for it.
    EXPECT_EQ(writer.noteObject(), 2);
    // A dimension of 0 reads nothing after the element tag.
    writer.beginNestedArray(0, 15);
    EXPECT_EQ(writer.noteObject(), 3);
    // A marker: it reads back as 77 only if the two shortened arrays consumed exactly what was
    // written for them.
    writer.writeInt(77);
    // Copied without bytesOf and its check that the writer is ok, since two of the nested arrays
    // above were begun and never ended.
    std::vector<char> data(writer.getData(), writer.getData() + writer.getSize());
    BReader reader(data.data(), static_cast<int>(data.size()));

    ObjectInfo info;
    auto* outer = static_cast<LDVector<void*>*>(reader.readObject(nullptr, -1, 0, &info));
    ASSERT_NE(outer, nullptr);
    // For arrays this field carries the dimension, 2 here and 1 for a plain vector.
    EXPECT_EQ(info.classNo, 2);
    ASSERT_EQ(outer->size(), 2);
    auto* first = static_cast<LDVector<void*>*>((*outer)[0]);
    auto* second = static_cast<LDVector<void*>*>((*outer)[1]);
    ASSERT_EQ(first->size(), 1);
    EXPECT_STREQ(static_cast<LDString*>((*first)[0])->c_str(), "only");
    EXPECT_EQ(second->size(), 0);
    EXPECT_EQ(reader.getLoadObjectCount(), 2);  // inner vectors take no index
    // The inner vectors have no table entry, so they are reached and deleted through the outer
    // one.
    reader.deleteLoadedObject(info.index);

    EXPECT_EQ(reader.readObject(nullptr, -1, 0, &info), nullptr);
    EXPECT_EQ(info.index, 2);
    EXPECT_EQ(reader.readObject(nullptr, -1, 0, &info), nullptr);
    EXPECT_EQ(info.index, 3);
    EXPECT_EQ(reader.readInt(), 77);
    EXPECT_EQ(reader.getErrors().size(), 0);

    // The levels of a tag 23 read on their own.
    ModelWriter levels;
    levels.writeNum(2);
    levels.writeNull();
    levels.writeStringObject("x");
    std::vector<char> levelData = bytesOf(levels);
    BReader levelReader(levelData.data(), static_cast<int>(levelData.size()));
    LDVector<void*>* level = levelReader.read_array_ent(nullptr, 0, 1);
    ASSERT_EQ(level->size(), 2);
    EXPECT_EQ((*level)[0], nullptr);
    delete static_cast<LDString*>((*level)[1]);
    delete level;
    // A dimension below zero gives no vector at all, unlike an empty level, which gives a vector
    // of size 0.
    EXPECT_EQ(levelReader.read_array_ent(nullptr, 0, -3), nullptr);
}

// --- Records and typed reads ------------------------------------------------------------------

TEST_F(BReaderTest, RecordsReadTheirFieldsAndNestedRecordsComeFirst) {
    ModelWriter writer;
    writeTestRecord(writer, "ROOT", 2, {1, 2, 3});
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    TestRecord* root = reader.readRecord<TestRecord>(nullptr, TEST_CLASS);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->paramID, ParamID::getID("ROOT"));
    ASSERT_EQ(root->children->size(), 2);
    EXPECT_EQ(static_cast<TestRecord*>((*root->children)[1])->paramID, ParamID::getID("ROOT_1"));
    ASSERT_EQ(root->valueCount, 3);
    EXPECT_EQ(root->values[2], 3.0f);
    // Each child: its identifier, its empty list, its array, itself; then the list,
    // the root's array and the root.
    EXPECT_EQ(reader.getLoadObjectCount(), 1 + 4 + 4 + 1 + 1 + 1);
    EXPECT_EQ(reader.getLoadObject(reader.getLoadObjectCount() - 1), root);
    // Entry 0 is the root's identifier. The first child then takes 1 for its identifier, 2 for its
    // list, 3 for its array and 4 for itself.
    EXPECT_EQ(reader.getObjectInfo(4)->kind, ObjectKind::RECORD);
    EXPECT_EQ(reader.getObjectInfo(4)->classNo, TEST_CLASS);
    EXPECT_EQ(TestRecord::liveCount, 3);
    // The destructor deletes both children too, bringing the live count from 3 back to 0 for the
    // check in TearDown.
    delete root;
}

// A field that receives an object of another kind receives nothing, and what
// was read is deleted.
TEST_F(BReaderTest, WrongKindGivesNullAndLeaksNothing) {
    ModelWriter writer;
    writer.writeStringObject("not a record");  // for readRecord
    writer.beginVector(1);                     // for readRecord
    writeTestRecord(writer, "IN_A_VECTOR", 1, {});
    writer.endVector();
    writer.writeBaseDataID("DEFORMER");    // for readParamID
    writer.writeIntArrayObject({1, 2});    // for readFloatArrayObject
    writer.writeFloatArrayObject({1, 2});  // for an array of exactly 3
    writer.beginVector(3);                 // for a vector of records
    writeTestRecord(writer, "KEPT", 0, {4});
    writer.writeStringObject("stray");
    writer.writeColor(7);
    writer.endVector();
    writer.beginNestedArray(2, 15);  // for a vector of records
    writer.beginArrayLevel(1);
    writer.beginArrayLevel(1);
    writer.writeNull();
    writer.endArrayLevel();
    writer.endArrayLevel();
    writer.endNestedArray();
    writeTestRecord(writer, "WRONG_CLASS", 1, {5, 6});  // for a record of class 201
    writer.writeBackReference(0);                       // for readParamID: a string's index
    std::vector<char> data = bytesOf(writer);

    // Each read consumes one whole object even when it rejects it, so the reads have to stay in
    // the order of the writes above. A mismatch that stopped halfway through an object would upset
    // every read after it.
    expectNoLeak(data, [](BReader& reader) {
        EXPECT_EQ(reader.readRecord(nullptr, TEST_CLASS), nullptr);
        EXPECT_EQ(reader.readRecord(nullptr, TEST_CLASS), nullptr);
        EXPECT_EQ(reader.readParamID(), nullptr);
        int count = -1;
        EXPECT_EQ(reader.readFloatArrayObject(nullptr, &count), nullptr);
        // A rejected array sets the count to 0, so a loop over the values does not run on a null
        // pointer.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(reader.readObjectOf(nullptr, ObjectPattern::array(ObjectKind::FLOAT_ARRAY, 3)), nullptr);

        const ObjectPattern testRecord = ObjectPattern::record(TEST_CLASS);
        LDVector<void*>* records = reader.readVectorObject(nullptr, testRecord);
        ASSERT_NE(records, nullptr);
        // Rejected elements become null but keep their place, so the size stays at the 3 written
        // and the positions of the others do not shift.
        ASSERT_EQ(records->size(), 3);
        EXPECT_NE((*records)[0], nullptr);
        EXPECT_EQ((*records)[1], nullptr);
        EXPECT_EQ((*records)[2], nullptr);
        delete static_cast<TestRecord*>((*records)[0]);
        delete records;

        EXPECT_EQ(reader.readVectorObject(nullptr, testRecord), nullptr);  // dimension 2
        // The record is still read in full by its own class 200, with its child, before it is
        // rejected and deleted. That leaves the position at the back-reference that follows.
        EXPECT_EQ(reader.readRecord(nullptr, TEST_CLASS + 1), nullptr);
        EXPECT_EQ(TestRecord::liveCount, 0);
        EXPECT_EQ(reader.readParamID(), nullptr);
        EXPECT_EQ(reader.getByteBuffer().getRemaining(), 0);
        // An object of the wrong kind is not reported as an error; the null result is the caller's
        // only sign.
        EXPECT_EQ(reader.getErrors().size(), 0);
        // Every dropped object left a null entry; the identifiers stay.
        for (int index = 0; index < reader.getLoadObjectCount(); ++index) {
            const ObjectInfo* info = reader.getObjectInfo(index);
            if (info->kind == ObjectKind::NONE) {
                EXPECT_EQ(reader.getLoadObject(index), nullptr);
            } else if (info->kind == ObjectKind::PARAM_ID) {
                EXPECT_NE(reader.getLoadObject(index), nullptr);
            }
        }
    });
}

TEST_F(BReaderTest, RecordFilterAndExactArrayCount) {
    ModelWriter writer;
    writeTestRecord(writer, "A", 0, {});
    writer.writeFloatArrayObject({1, 2, 3});
    writer.writeFloatArrayObject({});
    writeTestRecord(writer, "B", 0, {});
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    int classNo = 0;
    // This form accepts a record whose class number satisfies the function and reports the number
    // through classNo, for a field that may hold one of several classes.
    ISerializableV2* record = reader.readRecord(
        nullptr, [](int n) { return n >= TEST_CLASS; }, &classNo);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(classNo, TEST_CLASS);
    delete record;
    ObjectInfo info;
    float* values = static_cast<float*>(
        reader.readObjectOf(nullptr, ObjectPattern::array(ObjectKind::FLOAT_ARRAY, 3), &info));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(info.count, 3);
    UtMemory::free_exe(values);
    // A count gone negative (a count from the file times two) matches no array,
    // not every array; nor does a negative class number match every record.
    EXPECT_EQ(reader.readObjectOf(nullptr, ObjectPattern::array(ObjectKind::FLOAT_ARRAY, -2)), nullptr);
    // The second record is read and dropped by this call, which is why no bytes remain and
    // TearDown finds no live record.
    EXPECT_EQ(reader.readObjectOf(nullptr, ObjectPattern::record(-1)), nullptr);
    EXPECT_EQ(reader.getByteBuffer().getRemaining(), 0);
}

// --- Damaged and hostile streams --------------------------------------------------------------

TEST_F(BReaderTest, TenThousandNestedArraysStopAtTheNestingLimit) {
    ModelWriter writer;
    // Arrays read before do not change how deep the reader may go.
    for (int sibling = 0; sibling < 1000; ++sibling) writer.writeBytes({15, 1, 23, 1, 0, 0});
    // Each pair opens an array of one element, which is the next pair's array, so the stream is
    // 10000 arrays deep.
    for (int level = 0; level < 10000; ++level) writer.writeBytes({15, 1});
    writer.writeNull();
    std::vector<char> data = bytesOf(writer);

    expectNoLeak(data, [](BReader& reader) {
        for (int sibling = 0; sibling < 1000; ++sibling) {
            ObjectInfo siblingInfo;
            reader.readObject(nullptr, -1, 0, &siblingInfo);
            reader.deleteLoadedObject(siblingInfo.index);
        }
        ObjectInfo info;
        void* outer = reader.readObject(nullptr, -1, 0, &info);
        ASSERT_NE(outer, nullptr);
        int depth = 0;
        // Follows the first element down until it meets the null left where the reader stopped, so
        // depth counts the arrays that were built.
        for (void* level = outer; level != nullptr; level = (*static_cast<LDVector<void*>*>(level))[0])
            ++depth;
        EXPECT_EQ(depth, BReader::MAX_NESTING);
        EXPECT_EQ(errorsOf(reader), std::vector<std::string>{"[6512] object nesting too deep"});
        // Reaching the limit ends the reading for good: the rest of the data counts as consumed
        // and the next read gives null. This also keeps the error list at one message instead of
        // one for each remaining level.
        EXPECT_EQ(reader.getByteBuffer().getRemaining(), 0);
        EXPECT_EQ(reader.readObject(nullptr), nullptr);
        reader.deleteLoadedObject(info.index);
    });

    // The same through one tag 23 of a huge dimension.
    ModelWriter deep;
    // Here a single tag announces the depth and each level adds only its count of 1. The levels
    // that were built are still returned, so the caller has something to delete.
    deep.beginNestedArray(100000, 15);
    for (int level = 0; level < 10000; ++level) deep.writeNum(1);
    std::vector<char> deepData(deep.getData(), deep.getData() + deep.getSize());
    expectNoLeak(deepData, [](BReader& reader) {
        ObjectInfo info;
        EXPECT_NE(reader.readObject(nullptr, -1, 0, &info), nullptr);
        EXPECT_EQ(reader.getErrors().size(), 1);
        reader.deleteLoadedObject(info.index);
    });
}

TEST_F(BReaderTest, ElementCountPastTheEndReadsAsAnEmptyArray) {
    ModelWriter writer;
    writer.writeBytes({15, 0xFF, 0xFF, 0xFF, 0x7F});  // 2^28 - 1 objects announced
    writer.writeNull();
    writer.writeNull();
    std::vector<char> data = bytesOf(writer);
    BReader reader(data.data(), static_cast<int>(data.size()));

    ObjectInfo info;
    auto* elements = static_cast<LDVector<void*>*>(reader.readObject(nullptr, -1, 0, &info));
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(elements->size(), 0);
    EXPECT_EQ(errorsOf(reader), std::vector<std::string>{"[5] range error"});
    delete elements;
    EXPECT_EQ(reader.readObject(nullptr), nullptr);
    // The announced elements were not consumed, so the read above took the first null and one byte
    // is left.
    EXPECT_EQ(reader.getByteBuffer().getRemaining(), 1);
}

// Every prefix of a stream that uses every tag reads to its end: under the
// sanitizer build any read past the data, double free or leak shows.
TEST_F(BReaderTest, EveryTruncationReadsToTheEnd) {
    ModelWriter writer;
    // Counts direct elements only: the nested array and the record count as one each, whatever
    // they hold, and the back-reference and the closing null count too.
    writer.beginVector(18);
    writer.writeStringObject("name");
    writer.writeColor(1);
    writer.writeRectFAsDoubles(1, 2, 3, 4);
    writer.writeRectF(1, 2, 3, 4);
    writer.writePointFAsDoubles(1, 2);
    writer.writePointF(1, 2);
    writer.writeAffine(1, 0, 0, 1, 2, 3);
    writer.writeRect(1, 2, 3, 4);
    writer.writePoint(1, 2);
    writer.writeIntArrayObject({1, 2, 3});
    writer.writeDoubleArrayObject({1, 2});
    writer.writeFloatArrayObject({1, 2});
    int param = writer.writeParamID("P");
    writer.writeBackReference(param);
    writer.writePartsDataID("PARTS");
    writer.beginNestedArray(2, 27);
    writer.beginArrayLevel(1);
    writer.beginArrayLevel(1);
    writer.writeFloatArrayObject({9});
    writer.endArrayLevel();
    writer.endArrayLevel();
    writer.endNestedArray();
    writeTestRecord(writer, "R", 2, {1});
    writer.writeNull();
    writer.endVector();
    std::vector<char> whole = bytesOf(writer);

    for (std::size_t length = 0; length <= whole.size(); ++length) {
        // Copied to a block of exactly this length, so that a read past the cut leaves the
        // allocation instead of landing in the rest of the stream.
        std::vector<char> prefix(whole.begin(), whole.begin() + length);
        expectNoLeak(prefix, readAndDeleteAll);
    }
    // The loop checks no values, so the complete stream is read once more to show that it is well
    // formed: 18 elements and no errors.
    BReader reader(whole.data(), static_cast<int>(whole.size()));
    ObjectInfo info;
    auto* all = static_cast<LDVector<void*>*>(reader.readObject(nullptr, -1, 0, &info));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->size(), 18);
    EXPECT_EQ(reader.getErrors().size(), 0);
    reader.deleteLoadedObject(info.index);
}
