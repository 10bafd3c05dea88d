/*
 * Runs ModelValidator over model trees that are sound, malformed, null or barely filled in, and
 * checks both its verdict and its problem text. Most trees come from descriptions turned into
 * whole file images, which readRoot turns back into a root without validating them, so that damage
 * reaches the validator. The validator only inspects the root, and the test deletes it afterwards.
 * One validator can check several roots in turn, and its problem text belongs to the latest check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ModelValidator.h"
#include "kinemo/model/PartsData.h"
#include "support/LibraryTest.h"
#include "support/MalformedModelFiles.h"
#include "support/MeshModelFiles.h"

namespace kinemo {
namespace test {
namespace {

// Reads the root record of a whole model file, without checking it.
ModelImpl* readRoot(const std::vector<std::uint8_t>& bytes) {
    BReader reader(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The version is taken from the front of the same reader, which leaves it at the root record,
    // so this must come before readRecord.
    reader.setFormatVersion(AKinemoModel::readFormatVersion(reader));
    return reader.readRecord<ModelImpl>(UtMemory::tmpMemoryParam, ModelImpl::CLASS_NO);
}

class ModelValidatorTest : public kinemo::test::LibraryTest {};

TEST_F(ModelValidatorTest, SoundModelsPassInEveryFormatVersion) {
    for (int version : {0, 7, 8, 9, 10}) {
        SCOPED_TRACE("version " + std::to_string(version));
        DDTextureDesc keyed = soundTwoKeyMesh();
        keyed.optionFlag = 0x25;
        DDTextureDesc empty;
        empty.name = "D_EMPTY";
        empty.drawOrders = {-500000};
        empty.opacities = {1.0f};
        // One key form without any points. The draw orders and opacities still have one entry
        // each, to match that single key.
        empty.keyForms = {{}};
        ModelImplDesc model =
            meshModel({keyed, rectangleMesh("D_PLAIN", 0, 0, 1, 1, 500000), empty}, version);
        // A part with neither deformers nor drawables must pass as well.
        model.parts.push_back(namedPart("PARTS_EMPTY"));
        ModelImpl* root = readRoot(modelFileBytes(model, version));
        ASSERT_NE(root, nullptr);

        ModelValidator validator;
        EXPECT_TRUE(validator.check(root)) << validator.getProblem();
        EXPECT_STREQ(validator.getProblem(), "");
        delete root;
    }
}

TEST_F(ModelValidatorTest, EveryMalformedClassNamesItsProblem) {
    for (const MalformedFile& file : malformedFiles()) {
        SCOPED_TRACE(file.what);
        ModelImpl* root = readRoot(file.bytes);

        ModelValidator validator;
        EXPECT_FALSE(validator.check(root));
        // Only a fragment of the message is looked for, so the text around it may change without
        // breaking this test.
        EXPECT_NE(std::string(validator.getProblem()).find(file.problem), std::string::npos)
            << "problem: " << validator.getProblem();
        delete root;
    }
}

TEST_F(ModelValidatorTest, ProblemNamesTheDrawableAndItsPart) {
    DDTextureDesc broken = soundTwoKeyMesh();
    broken.name = "D_EYE_L";
    broken.numPts = 4;
    // Four vertices need eight floats, a u and a v each, so two floats are too few.
    broken.uvs.resize(2);
    ModelImplDesc model = meshModel({rectangleMesh("D_FACE", 0, 0, 1, 1), broken}, 10, "PARTS_EYE");
    ModelImpl* root = readRoot(modelFileBytes(model, 10));

    ModelValidator validator;
    EXPECT_FALSE(validator.check(root));
    // Both numbers count from zero: D_FACE is drawable 0 and D_EYE_L drawable 1, and the only part
    // is part 0.
    EXPECT_STREQ(validator.getProblem(),
                 "drawable 1 \"D_EYE_L\" of part 0 \"PARTS_EYE\": the texture coordinates hold 2 floats for "
                 "4 vertices");
    delete root;
}

TEST_F(ModelValidatorTest, OnlyTheFirstProblemIsKeptAndACheckStartsAfresh) {
    DDTextureDesc firstBroken = soundTwoKeyMesh();
    firstBroken.name = "D_FIRST";
    firstBroken.drawOrders = {1};
    DDTextureDesc secondBroken = soundTwoKeyMesh();
    secondBroken.name = "D_SECOND";
    secondBroken.uvs = {};
    ModelImpl* broken = readRoot(modelFileBytes(meshModel({firstBroken, secondBroken}, 10), 10));
    ModelImpl* sound = readRoot(modelFileBytes(meshModel({soundTwoKeyMesh()}, 10), 10));

    ModelValidator validator;
    EXPECT_FALSE(validator.check(broken));
    // Copied into a string, so that the comparison after fail() is made against the text as it
    // stood here.
    const std::string problem = validator.getProblem();
    EXPECT_NE(problem.find("D_FIRST"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("D_SECOND"), std::string::npos) << problem;
    // fail() returns false even when it drops its message because an earlier problem is already
    // kept.
    EXPECT_FALSE(validator.fail("%s", "a later problem"));
    EXPECT_EQ(validator.getProblem(), problem);

    // The same validator is used again: check() clears the old problem, otherwise the text would
    // still name D_FIRST.
    EXPECT_TRUE(validator.check(sound));
    EXPECT_STREQ(validator.getProblem(), "");
    delete broken;
    delete sound;
}

TEST_F(ModelValidatorTest, NullRootIsNoModel) {
    ModelValidator validator;
    // A null root is reported as a problem of its own and is never dereferenced.
    EXPECT_FALSE(validator.check(nullptr));
    EXPECT_STREQ(validator.getProblem(), "the file holds no model record");
}

TEST_F(ModelValidatorTest, MissingListsAndDefinitionsAreAllowed) {
    // A root made in code has an empty definition set without a list; a part
    // without lists contributes nothing to the model context.
    ModelImpl* root = new (UtMemory::tmpMemoryParam) ModelImpl();
    root->initDirect();
    // This part is only constructed, without initDirect, so both of its lists are null. The root
    // owns it from here on.
    root->addPartsData(new (UtMemory::tmpMemoryParam) PartsData());

    ModelValidator validator;
    EXPECT_TRUE(validator.check(root)) << validator.getProblem();
    delete root;
}

}  // namespace
}  // namespace test
}  // namespace kinemo
