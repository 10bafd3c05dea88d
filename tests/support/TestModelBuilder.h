#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {
namespace test {

// Builders for model records made in code: a part appended to the model's root
// record, parameter definitions, pivots and key lists. Everything made here is
// owned by whatever it is handed to.

// A new empty part named name at the end of model's part list.
inline PartsData* addTestPart(AKinemoModel& model, const char* name, bool visible = true) {
    ModelImpl* root = model.getModelImpl();
    PartsData* part = new (root->getMemoryParam()) PartsData();
    part->initDirect(root->getMemoryParam());
    part->setPartsDataID(PartsDataID::getID(LDString(name)));
    part->setVisible(visible);
    root->addPartsData(part);
    return part;
}

// Appends the definition of parameter name to model's definitions.
inline void addTestParamDef(AKinemoModel& model, const char* name, float min, float max, float defaultValue) {
    ParamDefFloat* definition = new (UtMemory::tmpMemoryParam) ParamDefFloat();
    definition->initDirect(ParamID::getID(name), min, max, defaultValue);
    model.getModelImpl()->getParamDefSet()->addParamDefFloat(definition);
}

// Pivots of each named parameter, in order (the first varies fastest among the key forms).
inline PivotManager* makeTestPivots(
    std::initializer_list<std::pair<const char*, std::vector<float>>> params) {
    PivotManager* manager = new (UtMemory::tmpMemoryParam) PivotManager();
    manager->initDirect(UtMemory::tmpMemoryParam);
    for (const auto& param : params) {
        ParamPivots* pivots = new (UtMemory::tmpMemoryParam) ParamPivots();
        pivots->initDirect(UtMemory::tmpMemoryParam, ParamID::getID(param.first), param.second.data(),
                           static_cast<int>(param.second.size()));
        manager->addParamPivots(pivots);
    }
    return manager;
}

template <class T>
LDVector<T>* makeTestKeys(std::initializer_list<T> values) {
    int count = static_cast<int>(values.size());
    LDVector<T>* keys =
        new (UtMemory::tmpMemoryParam) LDVector<T>(UtMemory::tmpMemoryParam, count, count, false);
    int i = 0;
    for (T value : values) (*keys)[i++] = value;
    return keys;
}

}  // namespace test
}  // namespace kinemo
