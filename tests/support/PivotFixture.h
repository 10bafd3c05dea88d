#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace test {

// A started library, a model context without a model, and one PivotManager built
// in code, for tests of the pivot search and the blending functions.
class PivotFixture : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
        manager = new (UtMemory::tmpMemoryParam) PivotManager();
        manager->initDirect(nullptr);
    }

    void TearDown() override {
        delete manager;
        delete ctx;
        LibraryTest::TearDown();
    }

    // A new context and an empty manager, for the next case of a table.
    void startOver() {
        delete manager;
        delete ctx;
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
        manager = new (UtMemory::tmpMemoryParam) PivotManager();
        manager->initDirect(nullptr);
    }

    // Appends the pivots of parameter name (ascending values) to the manager.
    ParamPivots* addPivots(const char* name, std::initializer_list<float> values) {
        std::vector<float> pivotValues(values);
        ParamPivots* pivots = new (UtMemory::tmpMemoryParam) ParamPivots();
        pivots->initDirect(nullptr, ParamID::getID(name), pivotValues.data(), (int)pivotValues.size());
        manager->addParamPivots(pivots);
        return pivots;
    }

    // Index of parameter name in the context (created when missing).
    int paramIndex(const char* name) { return ctx->getParamIndex(ParamID::getID(name)); }

    void setParam(const char* name, float value) { ctx->setParamFloat(paramIndex(name), value); }

    // Parameters "T0", "T1", ... with pivots 0 and 1, each set to its fraction: a
    // fraction of 0 puts the parameter on its lower pivot. Key forms: 2^count.
    void addUnitParams(const std::vector<float>& fractions) {
        int i = 0;
        for (float t : fractions) {
            char name[8] = {'T', (char)('0' + i), 0};
            addPivots(name, {0.0f, 1.0f});
            setParam(name, t);
            ++i;
        }
    }

    ModelContext* ctx = nullptr;
    PivotManager* manager = nullptr;
};

}  // namespace test
}  // namespace kinemo
