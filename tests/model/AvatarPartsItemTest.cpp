/*
 * Checks how an item of replacement parts is read and how it hands its contents to a part.
 * Descriptions are written out and read back as real records filled with probes, which log their
 * names when they are destroyed. That log shows who owned which object and in what order it went.
 * Ownership moves in replacePartsData: the part deletes its former contents and takes over the
 * item's lists, and the item is left with null ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AvatarPartsItem.h"
#include "kinemo/model/PartsData.h"
#include "support/LibraryTest.h"
#include "support/RecordProbes.h"

namespace kinemo {
namespace {

using test::destroyedProbes;
using test::ProbeDeformer;
using test::ProbeDrawable;

using Names = std::vector<std::string>;

class AvatarPartsItemTest : public test::ProbeRecordsTest {
protected:
    // Returns an object that the caller owns; the tests delete it themselves and then look at the
    // probe log.
    static AvatarPartsItem* readItem(const AvatarPartsItemDesc& desc) {
        return test::readDescribed<AvatarPartsItem>(desc, &writeAvatarPartsItem);
    }

    static PartsData* readPart(const PartsDataDesc& desc) {
        return test::readDescribed<PartsData>(desc, &writePartsData);
    }
};

TEST_F(AvatarPartsItemTest, ReadsDrawablesBeforeDeformers) {
    AvatarPartsItemDesc desc;
    desc.name = "PARTS_01_ARM";
    desc.deformers = {ProbeDeformer::write("D1"), ProbeDeformer::write("D2")};
    desc.drawables = {ProbeDrawable::write("M1")};
    AvatarPartsItem* item = readItem(desc);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(PartsDataID::getID(LDString("PARTS_01_ARM")), item->getPartsDataID());
    EXPECT_EQ((Names{"D1", "D2"}), test::deformerNames(item->getBaseDataList()));
    EXPECT_EQ((Names{"M1"}), test::drawableNames(item->getDrawDataList()));

    EXPECT_EQ(1, AvatarPartsItem::INSTANCE_COUNT);
    delete item;
    EXPECT_EQ(0, AvatarPartsItem::INSTANCE_COUNT);
    // Deformers go before drawables, and each list is emptied from its last entry to its first:
    // D2, D1, then M1.
    EXPECT_EQ((std::vector<std::string>{"D2", "D1", "M1"}), destroyedProbes());
}

TEST_F(AvatarPartsItemTest, ReplacingHandsTheListsToThePartAndDeletesItsFormerContents) {
    PartsDataDesc partDesc;
    partDesc.name = "PARTS_01_ARM";
    partDesc.deformers = {ProbeDeformer::write("OLD_D1"), ProbeDeformer::write("OLD_D2")};
    partDesc.drawables = {ProbeDrawable::write("OLD_M1")};
    PartsData* part = readPart(partDesc);
    AvatarPartsItemDesc itemDesc;
    itemDesc.name = "PARTS_01_ARM";
    itemDesc.deformers = {ProbeDeformer::write("NEW_D1")};
    itemDesc.drawables = {ProbeDrawable::write("NEW_M1"), ProbeDrawable::write("NEW_M2")};
    AvatarPartsItem* item = readItem(itemDesc);
    ASSERT_NE(nullptr, part);
    ASSERT_NE(nullptr, item);
    // Kept before the handover because the item's getters answer null afterwards. Finding the same
    // addresses in the part shows that the lists themselves moved, not copies of them.
    LDVector<IBaseData*>* newDeformers = item->getBaseDataList();
    LDVector<IDrawData*>* newDrawables = item->getDrawDataList();

    item->replacePartsData(part);
    // The old contents are destroyed during the call itself, before the item or the part is
    // deleted.
    EXPECT_EQ((std::vector<std::string>{"OLD_D2", "OLD_D1", "OLD_M1"}), destroyedProbes());
    EXPECT_EQ(newDeformers, part->getBaseDataList());
    EXPECT_EQ(newDrawables, part->getDrawDataList());
    EXPECT_EQ(nullptr, item->getBaseDataList());
    EXPECT_EQ(nullptr, item->getDrawDataList());

    // The item no longer owns anything; the part owns the new contents.
    destroyedProbes().clear();
    delete item;
    EXPECT_TRUE(destroyedProbes().empty());
    delete part;
    // Each new probe is logged once, here, in the usual order: the deformer first, then the
    // drawables from last to first.
    EXPECT_EQ((std::vector<std::string>{"NEW_D1", "NEW_M2", "NEW_M1"}), destroyedProbes());
}

TEST_F(AvatarPartsItemTest, ReplacingIntoNoPartKeepsTheLists) {
    AvatarPartsItemDesc desc;
    desc.name = "PARTS_01_ARM";
    desc.deformers = {ProbeDeformer::write("D1")};
    AvatarPartsItem* item = readItem(desc);
    ASSERT_NE(nullptr, item);
    // With no part to take them, the lists stay with the item. Deleting the item then destroys D1
    // exactly once, so nothing leaks or is freed twice.
    item->replacePartsData(nullptr);
    EXPECT_NE(nullptr, item->getBaseDataList());
    delete item;
    EXPECT_EQ((std::vector<std::string>{"D1"}), destroyedProbes());
}

}  // namespace
}  // namespace kinemo
