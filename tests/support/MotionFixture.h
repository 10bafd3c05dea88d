#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/id/ParamID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/util/UtSystem.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace test {

// The library running, the animation clock pinned at START_MSEC and a bare
// model with three parameters: PARAM_A and PARAM_B (-10 ... 10, so a key value
// step above 8 jumps) and PARAM_WIDE (-1000 ... 1000), all at 0.
class MotionFixture : public kinemo::test::LibraryTest {
protected:
    static constexpr long long START_MSEC = 100000;

    void SetUp() override {
        kinemo::test::LibraryTest::SetUp();
        at(START_MSEC);
        model = new AKinemoModel();
        ModelContext* context = model->getModelContext();
        context->addFloatParam(ParamID::getID("PARAM_A"), 0.0f, -10.0f, 10.0f);
        context->addFloatParam(ParamID::getID("PARAM_B"), 0.0f, -10.0f, 10.0f);
        context->addFloatParam(ParamID::getID("PARAM_WIDE"), 0.0f, -1000.0f, 1000.0f);
    }

    void TearDown() override {
        delete model;
        UtSystem::setUserTimeMSec(0);
        kinemo::test::LibraryTest::TearDown();
    }

    // Pins the animation clock (a time of 0 would unpin it).
    static void at(long long timeMSec) { UtSystem::setUserTimeMSec(timeMSec); }

    // A motion parsed from exactly the bytes of text (no terminating zero in
    // the buffer, so the sanitizer sees a read past the end). Owned by the caller.
    static KinemoMotion* load(const std::string& text) {
        std::vector<char> bytes(text.begin(), text.end());
        return KinemoMotion::loadMotion(bytes.empty() ? nullptr : bytes.data(),
                                        static_cast<int>(bytes.size()));
    }

    float param(const char* name) { return model->getParamFloat(name); }

    AKinemoModel* model = nullptr;
};

}  // namespace test
}  // namespace kinemo
