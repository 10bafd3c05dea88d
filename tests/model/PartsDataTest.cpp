/*
 * Checks a model part: the flag byte and lists it reads, the context it starts with, and above all
 * who deletes its deformers and drawables, and when. Parts come either from a description that is
 * written and read back, or from partWith, which builds them in code. The elements are probes that
 * log their names when destroyed, so the tests compare that log with the expected order. Deleting
 * the part at the end of a test also deletes the lists it holds at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/model/PartsDataContext.h"
#include "support/LibraryTest.h"
#include "support/RecordProbes.h"

namespace kinemo {
namespace {

using test::destroyedProbes;
using test::ProbeDeformer;
using test::ProbeDrawable;

using Names = std::vector<std::string>;

class PartsDataTest : public test::ProbeRecordsTest {
protected:
    static PartsData* readPart(const PartsDataDesc& desc) {
        return test::readDescribed<PartsData>(desc, &writePartsData);
    }

    // A part built in code holding probe deformers and drawables with these names.
    PartsData* partWith(const std::vector<std::string>& deformers,
                        const std::vector<std::string>& drawables) {
        // The lists must exist before elements are appended in the usual way, hence initDirect
        // first. The caller owns the part, and the part owns the probes.
        PartsData* part = new (UtMemory::tmpMemoryParam) PartsData();
        part->initDirect(UtMemory::tmpMemoryParam);
        for (const std::string& name : deformers) part->addBaseData(probeDeformer(name));
        for (const std::string& name : drawables) part->addDrawData(probeDrawable(name));
        return part;
    }

    static ProbeDeformer* probeDeformer(const std::string& name) {
        ProbeDeformer* deformer = new (UtMemory::tmpMemoryParam) ProbeDeformer();
        // The identifier doubles as the probe's name, both in the destruction log and in the name
        // lists.
        deformer->setBaseDataID(BaseDataID::getID(LDString(name.c_str())));
        return deformer;
    }

    static ProbeDrawable* probeDrawable(const std::string& name) {
        ProbeDrawable* drawable = new (UtMemory::tmpMemoryParam) ProbeDrawable();
        drawable->setDrawDataID(DrawDataID::getID(LDString(name.c_str())));
        return drawable;
    }
};

TEST_F(PartsDataTest, FlagsAreTheTopTwoBitsOfOneByteAndVisibleSetsTheStartingOpacity) {
    struct Case {
        bool extraFlag;
        bool visible;
        float startOpacity;
    };
    const Case cases[] = {{false, false, 0.0f}, {false, true, 1.0f}, {true, false, 0.0f}, {true, true, 1.0f}};
    ModelContext ctx(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extraFlag << c.visible);
        PartsDataDesc desc;
        desc.name = "PARTS_01";
        desc.extraFlag = c.extraFlag;
        desc.visible = c.visible;
        ModelWriter writer;
        writePartsData(writer, desc);
        // Tag 133 (two bytes as a num), then the flag byte, then the identifier's tag 134.
        ASSERT_GE(writer.getSize(), 4);
        // The extra flag is bit 0x80 and visibility bit 0x40, so both set give 0xC0 and neither
        // gives 0. The comparison covers the whole byte, so the lower six bits must be zero.
        EXPECT_EQ((c.extraFlag ? 0x80 : 0) | (c.visible ? 0x40 : 0), writer.bytes()[2]);

        PartsData* part = test::readRecordFrom<PartsData>(writer, PartsData::CLASS_NO);
        ASSERT_NE(nullptr, part);
        EXPECT_EQ(c.extraFlag, part->getExtraFlag());
        EXPECT_EQ(c.visible, part->isVisible());
        EXPECT_EQ(PartsDataID::getID(LDString("PARTS_01")), part->getPartsDataID());
        PartsDataContext* context = part->init(ctx);
        ASSERT_NE(nullptr, context);
        // The starting opacity depends on visibility alone: the extra flag makes no difference in
        // any of the four cases.
        EXPECT_EQ(c.startOpacity, context->getOpacity());
        EXPECT_EQ(part, context->getPartsData());
        // The context points back to its part and is not owned by it, so the test deletes it
        // separately, and before the part.
        delete context;
        delete part;
    }
}

TEST_F(PartsDataTest, ReadsDeformersThenDrawablesInFileOrder) {
    PartsDataDesc desc;
    desc.name = "PARTS_01";
    desc.deformers = {ProbeDeformer::write("D1"), ProbeDeformer::write("D2")};
    desc.drawables = {ProbeDrawable::write("M1")};
    PartsData* part = readPart(desc);
    ASSERT_NE(nullptr, part);
    EXPECT_EQ((Names{"D1", "D2"}), test::deformerNames(part->getBaseDataList()));
    EXPECT_EQ((Names{"M1"}), test::drawableNames(part->getDrawDataList()));
    delete part;
}

TEST_F(PartsDataTest, ElementOfAnotherKindArrivesAsNullAndIsNotLeaked) {
    PartsDataDesc desc;
    desc.name = "PARTS_01";
    // A drawable in the deformer list, a deformer in the drawable list.
    desc.deformers = {ProbeDrawable::write("M1"), ProbeDeformer::write("D1")};
    desc.drawables = {ProbeDeformer::write("D2")};
    PartsData* part = readPart(desc);
    ASSERT_NE(nullptr, part);
    // M1 goes first because the deformer list, where it was misplaced, is read before the drawable
    // list that held D2.
    EXPECT_EQ((std::vector<std::string>{"M1", "D2"}), destroyedProbes());
    // The rejected element leaves a null in its slot, so D1 stays at index 1 as in the file.
    EXPECT_EQ((Names{"(null)", "D1"}), test::deformerNames(part->getBaseDataList()));
    EXPECT_EQ((Names{"(null)"}), test::drawableNames(part->getDrawDataList()));
    delete part;
}

TEST_F(PartsDataTest, DestructionDeletesDeformersLastToFirstThenDrawables) {
    PartsDataDesc desc;
    desc.name = "PARTS_01";
    desc.deformers = {ProbeDeformer::write("D1"), ProbeDeformer::write("D2")};
    desc.drawables = {ProbeDrawable::write("M1"), ProbeDrawable::write("M2")};
    PartsData* part = readPart(desc);
    ASSERT_EQ(1, PartsData::INSTANCE_COUNT);
    delete part;
    EXPECT_EQ(0, PartsData::INSTANCE_COUNT);
    // Each list is emptied from its end, but the deformer list as a whole goes before the drawable
    // list.
    EXPECT_EQ((std::vector<std::string>{"D2", "D1", "M2", "M1"}), destroyedProbes());
}

TEST_F(PartsDataTest, SettingTheListThePartHoldsDeletesNothing) {
    PartsData* part = partWith({"D1"}, {"M1"});
    LDVector<IBaseData*>* deformers = part->getBaseDataList();
    LDVector<IDrawData*>* drawables = part->getDrawDataList();
    // The setter must notice that it is given the list it already holds. Deleting the old list
    // first would leave the part pointing at freed memory.
    part->setBaseData(deformers);
    part->setDrawData(drawables);
    EXPECT_TRUE(destroyedProbes().empty());
    EXPECT_EQ(deformers, part->getBaseDataList());
    EXPECT_EQ(1, part->getBaseDataList()->size());
    delete part;
}

TEST_F(PartsDataTest, SettingAnotherListDeletesTheOldOneLastToFirst) {
    PartsData* part = partWith({"D1", "D2"}, {"M1", "M2"});
    LDVector<IBaseData*>* newDeformers = new (UtMemory::tmpMemoryParam) LDVector<IBaseData*>(nullptr);
    newDeformers->push_back(probeDeformer("D3"));
    // The part takes over the new list and deletes the old one together with its elements, D2
    // before D1.
    part->setBaseData(newDeformers);
    EXPECT_EQ((std::vector<std::string>{"D2", "D1"}), destroyedProbes());
    // Null is a valid argument: the old drawables are deleted and the part is left without a list.
    part->setDrawData(nullptr);
    EXPECT_EQ((std::vector<std::string>{"D2", "D1", "M2", "M1"}), destroyedProbes());
    EXPECT_EQ(newDeformers, part->getBaseDataList());
    EXPECT_EQ(nullptr, part->getDrawDataList());
    delete part;
    // D3 is logged only now, which shows that the part had become the owner of the replacement
    // list.
    EXPECT_EQ("D3", destroyedProbes().back());
}

TEST_F(PartsDataTest, InitDirectGivesEmptyListsToAppendTo) {
    PartsData* part = new (UtMemory::tmpMemoryParam) PartsData();
    // The constructor alone makes a part visible but gives it no lists.
    EXPECT_TRUE(part->isVisible());
    EXPECT_EQ(nullptr, part->getBaseDataList());
    part->initDirect(UtMemory::tmpMemoryParam);
    EXPECT_EQ(Names{}, test::deformerNames(part->getBaseDataList()));
    EXPECT_EQ(Names{}, test::drawableNames(part->getDrawDataList()));
    part->addDrawData(probeDrawable("M1"));
    EXPECT_EQ((Names{"M1"}), test::drawableNames(part->getDrawDataList()));
    delete part;
}

TEST_F(PartsDataTest, AppendingWithoutAListMakesOne) {
    PartsData* part = new (UtMemory::tmpMemoryParam) PartsData();
    // initDirect was not called, so the list is still null and addBaseData has to create it before
    // appending.
    part->addBaseData(probeDeformer("D1"));
    EXPECT_EQ((Names{"D1"}), test::deformerNames(part->getBaseDataList()));
    delete part;
    EXPECT_EQ((std::vector<std::string>{"D1"}), destroyedProbes());
}

}  // namespace
}  // namespace kinemo
