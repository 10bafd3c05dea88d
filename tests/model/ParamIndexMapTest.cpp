#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/ParamIndexMap.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace test {
namespace {

using ParamIndexMapTest = kinemo::test::LibraryTest;

std::vector<ParamID*> numberedIDs(int count) {
    std::vector<ParamID*> ids;
    for (int i = 0; i < count; ++i) ids.push_back(ParamID::getID(("PARAM_" + std::to_string(i)).c_str()));
    return ids;
}

TEST_F(ParamIndexMapTest, ContextLookUpsAnswerTheLatestIndexAndAppendNewParameters) {
    AKinemoModel model;
    ModelContext* ctx = model.getModelContext();
    // Enough parameters to grow the table several times.
    const std::vector<ParamID*> ids = numberedIDs(300);
    for (int i = 0; i < 200; ++i) ctx->addFloatParam(ids[i], 1.0f, -1.0f, 1.0f);
    ctx->addFloatParam(ids[7], 2.0f, -2.0f, 2.0f);  // a second entry: the latest one answers
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ctx->getParamIndex(ids[i]), i == 7 ? 200 : i);
    }
    // Unknown identifiers are appended in the order they are asked for.
    for (int i = 200; i < 300; ++i) EXPECT_EQ(ctx->getParamIndex(ids[i]), i + 1);
    EXPECT_EQ(ctx->getParamCount(), 301);
    EXPECT_EQ(ctx->getParamIndex(ids[250]), 251);
    EXPECT_EQ((*ctx->paramMinValues)[251], -1000000.0f);

    ctx->release();  // the lists are emptied, and so is the index
    EXPECT_EQ(ctx->getParamIndex(ids[150]), 0);
    EXPECT_EQ(ctx->getParamIndex(ids[7]), 1);
    EXPECT_EQ(ctx->getParamCount(), 2);
}

TEST_F(ParamIndexMapTest, RecordsAndForgetsIdentifiers) {
    ParamIndexMap* map = new ParamIndexMap(UtMemory::tmpMemoryParam);
    const std::vector<ParamID*> ids = numberedIDs(3);
    EXPECT_EQ(map->find(ids[0]), -1);  // no storage yet
    map->put(ids[0], 4);
    map->put(nullptr, 9);
    map->put(ids[0], 5);
    EXPECT_EQ(map->find(ids[0]), 5);
    EXPECT_EQ(map->find(nullptr), 9);
    EXPECT_EQ(map->find(ids[1]), -1);
    map->clear();
    EXPECT_EQ(map->find(ids[0]), -1);
    EXPECT_TRUE(map->isComplete());
    delete map;
}

}  // namespace
}  // namespace test
}  // namespace kinemo
