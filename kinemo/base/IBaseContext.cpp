/*
 * Gives a deformer's context its state before the first frame: available, in range, unscaled,
 * fully opaque, owned by no part yet.
 */
#include "kinemo/base/IBaseContext.h"

namespace kinemo {

IBaseContext::IBaseContext(IBaseData* baseData)
    : baseData(baseData),
      partsIndex(-1),
      outOfRange(false),
      available(true),
      totalScale(1.0f),
      interpolatedOpacity(1.0f),
      totalOpacity(1.0f),
      keyValueVersion(0),
      mappingVersion(0),
      mappedKeyValueVersion(0),
      mappedParentVersion(0) {}

IBaseContext::~IBaseContext() {}

}  // namespace kinemo
