/*
 * Exercises the root record of a model: how it is read from bytes, where its memory comes from,
 * how it is built in code and in what order it is torn down. Most tests fill a ModelImplDesc,
 * which is written out as a record and read back, and then compare the result. Others write the
 * record field by field or drive the reader themselves, to misplace records or to watch the memory
 * holders. Probe deformers and drawables log their names when destroyed, so deletion shows up as a
 * list of names. A test deletes the root it made, and that takes everything below it along.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/PartsData.h"
#include "support/LibraryTest.h"
#include "support/RecordProbes.h"

namespace kinemo {
namespace {

using test::destroyedProbes;
using test::ProbeDeformer;
using test::ProbeDrawable;

class ModelImplTest : public test::ProbeRecordsTest {
protected:
    // The caller owns the returned root and has to delete it.
    static ModelImpl* readModel(const ModelImplDesc& desc) {
        return test::readDescribed<ModelImpl>(desc, &writeModelImpl);
    }

    static PartsDataDesc part(const std::string& name, std::vector<ObjectWriteFn> deformers = {},
                              std::vector<ObjectWriteFn> drawables = {}) {
        PartsDataDesc desc;
        desc.name = name;
        desc.deformers = std::move(deformers);
        desc.drawables = std::move(drawables);
        return desc;
    }
};

TEST_F(ModelImplTest, ReadsDefinitionsPartsInOrderAndCanvasSize) {
    ModelImplDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}};
    desc.parts = {part("PARTS_01_FACE"), part("PARTS_01_HAIR")};
    desc.canvasWidth = 640;
    desc.canvasHeight = 480;
    ModelImpl* model = readModel(desc);
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->getParamDefSet());
    ASSERT_NE(nullptr, model->getParamDefSet()->getParamDefList());
    EXPECT_EQ(1, model->getParamDefSet()->getParamDefList()->size());
    LDVector<PartsData*>* parts = model->getPartsDataList();
    ASSERT_NE(nullptr, parts);
    ASSERT_EQ(2, parts->size());
    // Identifiers are compared by address: asking for the same name twice gives the same object.
    EXPECT_EQ(PartsDataID::getID(LDString("PARTS_01_FACE")), (*parts)[0]->getPartsDataID());
    EXPECT_EQ(PartsDataID::getID(LDString("PARTS_01_HAIR")), (*parts)[1]->getPartsDataID());
    EXPECT_EQ(640, model->getCanvasWidth());
    EXPECT_EQ(480, model->getCanvasHeight());
    delete model;
}

TEST_F(ModelImplTest, EmptyPartListStillReadsTheCanvasSize) {
    ModelImplDesc desc;
    desc.canvasWidth = 1024;
    desc.canvasHeight = 2048;
    ModelImpl* model = readModel(desc);
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, model->getPartsDataList());
    // A model without parts still gets a list, one of size 0 rather than a null pointer.
    EXPECT_EQ(0, model->getPartsDataList()->size());
    EXPECT_EQ(1024, model->getCanvasWidth());
    EXPECT_EQ(2048, model->getCanvasHeight());
    delete model;
}

TEST_F(ModelImplTest, EverythingBelowTheRootIsAllocatedInTheRootsOwnPages) {
    // Only the root object itself is placed through the temporary memory param. The root sets up
    // its own main and GPU holders, which the next checks look at.
    ModelImpl* model = new (UtMemory::tmpMemoryParam) ModelImpl();
    MemoryHolderFixed* main = static_cast<MemoryHolderFixed*>(model->getMemoryParam()->getMemoryHolderMain());
    EXPECT_STREQ("ModelImpl", main->getHolderName());
    EXPECT_EQ(LDAllocator::MAIN, main->getAllocType());
    MemoryHolderFixed* gpu = static_cast<MemoryHolderFixed*>(model->getMemoryParam()->getMemoryHolderGPU());
    EXPECT_STREQ("ModelImpl-GPU", gpu->getHolderName());
    EXPECT_EQ(LDAllocator::GPU, gpu->getAllocType());
    // No page is held yet, so a page found after readV2 can only have been requested by the read.
    EXPECT_EQ(nullptr, main->getPages());

    ModelImplDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}};
    desc.parts = {part("PARTS_01_FACE")};
    ModelWriter writer;
    writeModelImpl(writer, desc);
    BReader reader(writer.getData(), writer.getSize());
    // The writer produced a bare record without a file header, so the format version has to be set
    // by hand before reading.
    reader.setFormatVersion(10);
    // Skip the root's tag, as the stream does before it hands the record its fields.
    EXPECT_EQ(ModelImpl::CLASS_NO, reader.readNum());
    // The temporary param is passed in, yet the pages appear in the root's own main holder: the
    // root reads its children with its own param instead.
    model->readV2(reader, UtMemory::tmpMemoryParam);
    EXPECT_NE(nullptr, main->getPages());
    ASSERT_NE(nullptr, model->getPartsDataList());
    EXPECT_EQ(1, model->getPartsDataList()->size());
    delete model;
}

TEST_F(ModelImplTest, DestructionDeletesDefinitionsThenPartsLastToFirst) {
    ModelImplDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}};
    desc.parts = {part("PARTS_01", {ProbeDeformer::write("D1")}, {ProbeDrawable::write("M1")}),
                  part("PARTS_02", {ProbeDeformer::write("D2")})};
    ModelImpl* model = readModel(desc);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(1, ModelImpl::INSTANCE_COUNT);
    EXPECT_EQ(2, PartsData::INSTANCE_COUNT);
    delete model;
    EXPECT_EQ(0, ModelImpl::INSTANCE_COUNT);
    EXPECT_EQ(0, PartsData::INSTANCE_COUNT);
    // Parts go last to first, so D2 of PARTS_02 comes before anything of PARTS_01. Within PARTS_01
    // the deformer D1 goes before the drawable M1.
    EXPECT_EQ((std::vector<std::string>{"D2", "D1", "M1"}), destroyedProbes());
}

TEST_F(ModelImplTest, FieldsOfAnotherKindReceiveNothing) {
    // A part record where the definition set belongs, a definition set among the parts.
    ModelWriter writer;
    // The fields follow the order the root reads them in: definition set, vector of parts, canvas
    // width, canvas height. The count given to beginVector must match the records written before
    // endVector.
    writer.beginRecord(ModelImpl::CLASS_NO);
    writePartsData(writer, part("PARTS_01", {ProbeDeformer::write("D1")}));
    writer.beginVector(2);
    writeParamDefSet(writer, {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}});
    writePartsData(writer, part("PARTS_02"));
    writer.endVector();
    writer.writeInt(640);
    writer.writeInt(480);
    writer.endRecord();
    ModelImpl* model = test::readRecordFrom<ModelImpl>(writer, ModelImpl::CLASS_NO);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(nullptr, model->getParamDefSet());
    // Of the two part records only PARTS_02 is alive. The one in the definition set's place was
    // read, found to be of the wrong kind and deleted, which is why D1 is in the log.
    EXPECT_EQ(1, PartsData::INSTANCE_COUNT);
    EXPECT_EQ((std::vector<std::string>{"D1"}), destroyedProbes());
    ASSERT_EQ(2, model->getPartsDataList()->size());
    // The misplaced element keeps its slot as null, so PARTS_02 stays at index 1. Code walking
    // this list has to expect null entries.
    EXPECT_EQ(nullptr, (*model->getPartsDataList())[0]);
    EXPECT_EQ(PartsDataID::getID(LDString("PARTS_02")), (*model->getPartsDataList())[1]->getPartsDataID());
    // The height is the last field, so reading 480 shows that the wrong records were consumed
    // whole and the reader stayed in step.
    EXPECT_EQ(480, model->getCanvasHeight());
    delete model;
}

TEST_F(ModelImplTest, InitDirectMakesAnEmptyDefinitionSetAndPartList) {
    ModelImpl* model = new (UtMemory::tmpMemoryParam) ModelImpl();
    EXPECT_EQ(nullptr, model->getParamDefSet());
    EXPECT_EQ(nullptr, model->getPartsDataList());
    model->initDirect();
    ASSERT_NE(nullptr, model->getParamDefSet());
    // The new definition set has no list of its own yet, while the part list exists and is empty.
    EXPECT_EQ(nullptr, model->getParamDefSet()->getParamDefList());
    ASSERT_NE(nullptr, model->getPartsDataList());
    EXPECT_EQ(0, model->getPartsDataList()->size());

    // A second call keeps what is there.
    ParamDefSet* definitions = model->getParamDefSet();
    // The root takes ownership of the part, as the instance count of 0 after the delete at the end
    // confirms.
    model->addPartsData(new (UtMemory::tmpMemoryParam) PartsData());
    model->initDirect();
    EXPECT_EQ(definitions, model->getParamDefSet());
    EXPECT_EQ(1, model->getPartsDataList()->size());
    delete model;
    EXPECT_EQ(0, PartsData::INSTANCE_COUNT);
}

}  // namespace
}  // namespace kinemo
