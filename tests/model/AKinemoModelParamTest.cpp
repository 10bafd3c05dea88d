/*
 * Drives the parameter and part-opacity calls of a loaded model and compares the stored values
 * after each one. The fixture loads a small model without drawables, so the tests see only the
 * model's own bookkeeping. Parameter writes are blended by weight and clamped, while part
 * opacities are stored as given. The group tests combine both: a parameter named like a group
 * entry decides which entry is visible, and the call then moves the opacities of the parts named
 * after the prefix. Steps within a test build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "support/LibraryTest.h"
#include "support/MalformedModelFiles.h"
#include "support/MeshModelFiles.h"

namespace kinemo {
namespace test {
namespace {

// A loaded model with PARAM_A (-30 ... 30, starting at 0), PARAM_B (5 ... 10,
// starting at 7) and three parts P0, P1, P2 (P2 starts hidden), no drawables.
class AKinemoModelParamTest : public kinemo::test::LibraryTest {
protected:
    // The base class has to run first, since the model can be created only while the library is
    // running.
    void SetUp() override {
        kinemo::test::LibraryTest::SetUp();
        modelObject = new RecordingMeshModel();
        ModelImplDesc desc;
        desc.params = {{"PARAM_A", -30.0f, 30.0f, 0.0f}, {"PARAM_B", 5.0f, 10.0f, 7.0f}};
        desc.parts = {namedPart("P0"), namedPart("P1"), namedPart("P2")};
        // A hidden part starts with opacity 0 and a visible one with 1, which gives the tests a
        // known mix of 1, 1, 0.
        desc.parts[2].visible = false;
        ASSERT_EQ(loadBytes(model(), modelFileBytes(desc, 10)), 0);
    }

    // Reverse order of SetUp: the model goes while the library still runs, then the library stops.
    void TearDown() override {
        delete modelObject;
        kinemo::test::LibraryTest::TearDown();
    }

    RecordingMeshModel& model() { return *modelObject; }

    void setOpacities(float p0, float p1, float p2) {
        model().setPartsOpacity("P0", p0);
        model().setPartsOpacity("P1", p1);
        model().setPartsOpacity("P2", p2);
    }

    // Reads the parts by index, in the order in which they were loaded, so one comparison covers
    // all three.
    std::vector<float> opacities() {
        return {model().getPartsOpacity(0), model().getPartsOpacity(1), model().getPartsOpacity(2)};
    }

    // Made after the library started, deleted before it stops.
    RecordingMeshModel* modelObject = nullptr;
};

// ---- Parameters -----------------------------------------------------------------------

TEST_F(AKinemoModelParamTest, WeightedWritesBlendFromTheCurrentValue) {
    struct Step {
        const char* operation;
        float value;
        float weight;
        float expected;
    };
    // The steps form a chain, each starting from the previous result. Sixth step: 0.75 x 10 + 0.25
    // x -100 = -17.5. Last step: -17.5 x (1 + (0 - 1) x 1) = -0, which compares equal to 0.
    // Inserting or moving a row changes every expectation after it.
    const Step steps[] = {
        {"set", 10.0f, 0.5f, 5.0f},   // (1 - 0.5) x 0 + 10 x 0.5
        {"add", 10.0f, 0.5f, 10.0f},  // 5 + 10 x 0.5
        {"mult", 3.0f, 0.5f, 20.0f},  // 10 x (1 + (3 - 1) x 0.5)
        {"add", 50.0f, 1.0f, 30.0f},  // 70, clamped to the upper limit
        {"set", 10.0f, 1.0f, 10.0f},  // a plain assignment
        {"set", -100.0f, 0.25f, -17.5f}, {"mult", 0.0f, 1.0f, -0.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.operation) + " " + std::to_string(step.value));
        // The operation is picked by its text. A row with any other word would change nothing and
        // just compare the old value.
        if (std::strcmp(step.operation, "set") == 0)
            model().setParamFloat("PARAM_A", step.value, step.weight);
        if (std::strcmp(step.operation, "add") == 0)
            model().addToParamFloat("PARAM_A", step.value, step.weight);
        if (std::strcmp(step.operation, "mult") == 0)
            model().multParamFloat("PARAM_A", step.value, step.weight);
        EXPECT_EQ(model().getParamFloat("PARAM_A"), step.expected);
    }
}

TEST_F(AKinemoModelParamTest, NaNIsStoredAsZeroClampedIntoTheLimits) {
    // Moves the value away from 0 first, so the 0 after the NaN write cannot be the starting
    // value.
    model().setParamFloat("PARAM_A", 4.0f);
    model().setParamFloat("PARAM_A", std::nanf(""));
    // 7 + NaN is NaN, which becomes 0 and is then raised to the lower limit 5. The order matters:
    // clamping first would let NaN through, because comparisons with NaN are false.
    model().addToParamFloat("PARAM_B", std::nanf(""), 1.0f);

    EXPECT_EQ(model().getParamFloat("PARAM_A"), 0.0f);
    EXPECT_EQ(model().getParamFloat("PARAM_B"), 5.0f);
}

TEST_F(AKinemoModelParamTest, UndefinedParameterIsCreatedAtZeroWithWideLimits) {
    const int countBefore = model().getModelContext()->getParamCount();

    // Even a read creates the parameter, so asking for an unknown name raises the count by one.
    EXPECT_EQ(model().getParamFloat("PARAM_NEW"), 0.0f);
    EXPECT_EQ(model().getModelContext()->getParamCount(), countBefore + 1);
    // Twice the upper limit given to a parameter made on the fly, so the write is cut to 1000000.
    model().setParamFloat("PARAM_NEW", 2000000.0f);
    EXPECT_EQ(model().getParamFloat("PARAM_NEW"), 1000000.0f);
    model().setParamFloat("PARAM_OTHER", -2000000.0f);
    EXPECT_EQ(model().getParamFloat("PARAM_OTHER"), -1000000.0f);
    // Two more than at the start: one parameter created by a read, the other by a write. Repeated
    // access to the same name adds nothing.
    EXPECT_EQ(model().getModelContext()->getParamCount(), countBefore + 2);
}

TEST_F(AKinemoModelParamTest, NullNameIsTheEmptyName) {
    const int countBefore = model().getModelContext()->getParamCount();

    model().setParamFloat(nullptr, 7.0f);
    // Written through null and read through the empty string, then the other way round. A single
    // new parameter in the count confirms that both names reach the same entry.
    EXPECT_EQ(model().getParamFloat(""), 7.0f);
    model().addToParamFloat("", 1.0f);
    EXPECT_EQ(model().getParamFloat(nullptr), 8.0f);
    EXPECT_EQ(model().getModelContext()->getParamCount(), countBefore + 1);
}

TEST_F(AKinemoModelParamTest, LoadParamBringsBackWhatSaveParamSaved) {
    model().setParamFloat("PARAM_A", 12.0f);
    model().saveParam();
    model().setParamFloat("PARAM_A", -3.0f);
    // PARAM_B is changed only after the save, so the saved copy still holds its starting value 7.
    // Loading restores all parameters, not just those written before the save.
    model().setParamFloat("PARAM_B", 9.0f);

    model().loadParam();

    EXPECT_EQ(model().getParamFloat("PARAM_A"), 12.0f);
    EXPECT_EQ(model().getParamFloat("PARAM_B"), 7.0f);
}

// ---- Part opacities -------------------------------------------------------------------

TEST_F(AKinemoModelParamTest, PartOpacitiesByIndexAndByName) {
    EXPECT_EQ(opacities(), (std::vector<float>{1.0f, 1.0f, 0.0f}));

    model().setPartsOpacity("P1", 0.3f);
    // 1.5 comes back unchanged: opacities have no upper limit here, unlike parameters.
    model().setPartsOpacity(2, 1.5f);

    EXPECT_EQ(model().getPartsOpacity(1), 0.3f);
    EXPECT_EQ(model().getPartsOpacity("P2"), 1.5f);
}

TEST_F(AKinemoModelParamTest, UnknownPartsChangeNothingAndReadZero) {
    model().setPartsOpacity("P_NONE", 0.5f);
    // -1 and 3 lie just outside the valid indices 0 to 2. An unchecked write would hit memory next
    // to the part data.
    model().setPartsOpacity(-1, 0.5f);
    model().setPartsOpacity(3, 0.5f);

    EXPECT_EQ(opacities(), (std::vector<float>{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(model().getPartsOpacity("P_NONE"), 0.0f);
    EXPECT_EQ(model().getPartsOpacity(""), 0.0f);
}

// ---- Parts groups ---------------------------------------------------------------------

TEST_F(AKinemoModelParamTest, GroupWithoutFadeShowsExactlyTheVisibleEntries) {
    // The list ends with a null pointer. Each entry is used twice: whole as the name of a
    // parameter, and without its prefix as the name of a part.
    const char* group[] = {"VISIBLE:P0", "VISIBLE:P1", "VISIBLE:P2", nullptr};
    model().setParamFloat("VISIBLE:P1", 1.0f);
    setOpacities(0.4f, 0.4f, 0.9f);

    // A step of 0 switches at once: the visible part goes to 1 and the others to 0, whatever they
    // had before.
    model().setupPartsOpacityGroup_alphaImpl(group, 0.0f);

    EXPECT_EQ(opacities(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

TEST_F(AKinemoModelParamTest, GroupFadeBringsTheVisiblePartInAndTheOthersOut) {
    const char* group[] = {"VISIBLE:P0", "VISIBLE:P1", "VISIBLE:P2", nullptr};
    model().setParamFloat("VISIBLE:P1", 1.0f);
    setOpacities(0.4f, 0.4f, 0.9f);

    // The second argument is half of the opacity gained by the visible part in one call, so 0.1
    // lifts P1 from 0.4 to 0.6.
    model().setupPartsOpacityGroup_alphaImpl(group, 0.1f);

    // a = 0.4 + 2 x 0.1; b = 1 - a = 0.4, and (1 - b) x (1 - a) = 0.24 > 0.15, so
    // b = 1 - 0.15 / 0.4 = 0.625; every other part keeps the smaller of its own and b.
    const std::vector<float> result = opacities();
    EXPECT_FLOAT_EQ(result[0], 0.4f);
    EXPECT_FLOAT_EQ(result[1], 0.6f);
    EXPECT_FLOAT_EQ(result[2], 0.625f);
}

TEST_F(AKinemoModelParamTest, GroupFadeIsCappedAtFullOpacity) {
    const char* group[] = {"VISIBLE:P0", "VISIBLE:P1", nullptr};
    model().setParamFloat("VISIBLE:P0", 1.0f);
    setOpacities(0.9f, 0.7f, 1.0f);

    // 0.9 + 2 x 0.5 = 1.9, cut to 1. The others may then keep at most 1 - 1 = 0, so P1 drops from
    // 0.7 to 0. P2 is not in this group and keeps its 1.
    model().setupPartsOpacityGroup_alphaImpl(group, 0.5f);

    EXPECT_EQ(opacities(), (std::vector<float>{1.0f, 0.0f, 1.0f}));
}

TEST_F(AKinemoModelParamTest, GroupWithoutVisibleEntryShowsAndSavesTheFirst) {
    const char* group[] = {"VISIBLE:P0", "VISIBLE:P1", "VISIBLE:P2", nullptr};
    setOpacities(0.2f, 0.8f, 0.5f);
    testing::internal::CaptureStdout();

    // With no visible entry the first one is chosen and shown at once: P0 jumps from 0.2 to 1,
    // although a fade by 0.1 would give only 0.4.
    model().setupPartsOpacityGroup_alphaImpl(group, 0.1f);

    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "No Parts Visible/ use default[VISIBLE:P0]\n");
    EXPECT_EQ(model().getParamFloat("VISIBLE:P0"), 1.0f);
    EXPECT_EQ(opacities(), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    // Clears the parameter and loads the saved values. Getting 1 back proves that the call saved
    // the choice as well as setting it.
    model().setParamFloat("VISIBLE:P0", 0.0f);
    model().loadParam();
    EXPECT_EQ(model().getParamFloat("VISIBLE:P0"), 1.0f);
}

TEST_F(AKinemoModelParamTest, GroupWithSeveralVisibleEntriesKeepsTheFirst) {
    const char* group[] = {"VISIBLE:P0", "VISIBLE:P1", "VISIBLE:P2", nullptr};
    model().setParamFloat("VISIBLE:P1", 1.0f);
    model().setParamFloat("VISIBLE:P2", 1.0f);
    setOpacities(0.5f, 0.5f, 0.5f);
    testing::internal::CaptureStdout();

    // The first visible entry in list order wins. P1 gets 0.5 + 2 x 1, cut to 1, and P2 fades out
    // like P0 even though its own parameter is 1.
    model().setupPartsOpacityGroup_alphaImpl(group, 1.0f);

    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("PartsVisible:Multiple visible error"), std::string::npos) << output;
    EXPECT_EQ(opacities(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

TEST_F(AKinemoModelParamTest, EmptyGroupChangesNothing) {
    const char* group[] = {nullptr};
    setOpacities(0.2f, 0.8f, 0.5f);

    // Three forms of nothing to do: a list with only its end mark, with and without fade, and no
    // list at all. None may fall back to showing a first entry.
    model().setupPartsOpacityGroup_alphaImpl(group, 0.1f);
    model().setupPartsOpacityGroup_alphaImpl(group, 0.0f);
    model().setupPartsOpacityGroup_alphaImpl(nullptr, 0.1f);

    EXPECT_EQ(opacities(), (std::vector<float>{0.2f, 0.8f, 0.5f}));
}

TEST_F(AKinemoModelParamTest, EntryShorterThanThePrefixControlsNoPart) {
    // Exactly the bytes of the names, so that reading past them is a heap overflow.
    std::unique_ptr<char[]> shortName(new char[4]);
    std::memcpy(shortName.get(), "P1:", 4);
    // Eight characters plus the terminator. What remains after the prefix is an empty name, which
    // matches no part.
    std::unique_ptr<char[]> prefixOnly(new char[9]);
    std::memcpy(prefixOnly.get(), "VISIBLE:", 9);
    const char* group[] = {shortName.get(), prefixOnly.get(), "VISIBLE:P2", nullptr};
    setOpacities(0.5f, 0.5f, 0.5f);
    // Makes the short entry the visible one, so the call has to handle an entry without a part in
    // the leading role.
    model().setParamFloat(shortName.get(), 1.0f);

    model().setupPartsOpacityGroup_alphaImpl(group, 0.0f);
    // P1 keeps 0.5 although the short entry begins with its name, because an entry without the
    // full prefix is not matched to a part. P2 is a regular hidden entry and goes to 0.
    EXPECT_EQ(opacities(), (std::vector<float>{0.5f, 0.5f, 0.0f}));

    // The short entry is still the visible one: it fades in a part it does not
    // have (from 0), and the others fade out.
    model().setupPartsOpacityGroup_alphaImpl(group, 0.25f);
    EXPECT_EQ(opacities(), (std::vector<float>{0.5f, 0.5f, 0.0f}));
    // Raised again because a part can only be lowered while fading out: at 0 it would stay at 0
    // and the computed limit would remain invisible.
    model().setPartsOpacity("P2", 1.0f);
    model().setupPartsOpacityGroup_alphaImpl(group, 0.25f);
    // a = 0 + 2 x 0.25; b = 1 - 0.15 / (1 - a) = 0.7.
    EXPECT_FLOAT_EQ(model().getPartsOpacity("P2"), 0.7f);
    EXPECT_EQ(model().getPartsOpacity("P1"), 0.5f);
}

TEST_F(AKinemoModelParamTest, OnlyTheFirst999EntriesOfAGroupAreUsed) {
    std::vector<std::string> names;
    // The 999 fillers take positions 0 to 998, which puts the entry for P2 at position 999, the
    // first one left out. The fillers name no existing part, so they do not disturb the opacities.
    for (int i = 0; i < 999; ++i) names.push_back("VISIBLE:P_FILL" + std::to_string(i));
    names.push_back("VISIBLE:P2");
    std::vector<const char*> group;
    // The pointers refer to the strings in names, which therefore must not be changed or extended
    // from here on.
    for (const std::string& name : names) group.push_back(name.c_str());
    group.push_back(nullptr);
    model().setParamFloat("VISIBLE:P2", 1.0f);
    setOpacities(0.5f, 0.5f, 0.5f);

    model().setupPartsOpacityGroup_alphaImpl(group.data(), 0.0f);

    // Had the last entry been read, P2 would be the visible part and a step of 0 would have set it
    // to 1.
    EXPECT_EQ(model().getPartsOpacity("P2"), 0.5f);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
