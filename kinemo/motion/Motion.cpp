#include "kinemo/motion/Motion.h"

#include "kinemo/id/ParamID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDString.h"

namespace kinemo {

Motion::Motion(MemoryParam* memoryParam)
    : paramIDStr(nullptr),
      cachedParamID(nullptr),
      cachedParamIndex(-1),
      cachedModel(nullptr),
      cachedInitVersion(-1),
      values(memoryParam),
      motionType(MOTION_TYPE_PARAM),
      fadeInMSec(-1),
      fadeOutMSec(-1) {}

Motion::~Motion() {
    delete paramIDStr;
}

int Motion::getParamIndex(AKinemoModel* model) {
    ModelContext* context = model->getModelContext();
    if (context == nullptr) return -1;

    // The cached index holds only for the same model at the same init, and only
    // while it still names this track's parameter: a model deleted and another
    // created at its address must not be read through an index of the old one.
    if (cachedParamIndex >= 0 && cachedModel == model && cachedInitVersion == context->initVersion &&
        cachedParamIndex < context->getParamCount() &&
        (*context->paramIDList)[cachedParamIndex] == cachedParamID) {
        return cachedParamIndex;
    }
    if (cachedParamID == nullptr && paramIDStr != nullptr) cachedParamID = ParamID::getID(*paramIDStr);

    cachedParamIndex = context->getParamIndex(cachedParamID);
    cachedModel = model;
    cachedInitVersion = context->initVersion;
    return cachedParamIndex;
}

}  // namespace kinemo
