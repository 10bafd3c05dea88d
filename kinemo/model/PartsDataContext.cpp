/*
 * Starts a part's context fully opaque and leaves the part undeleted.
 */
#include "kinemo/model/PartsDataContext.h"

namespace kinemo {

PartsDataContext::PartsDataContext(PartsData* partsData) : opacity(1.0f), partsData(partsData) {}

PartsDataContext::~PartsDataContext() {}

}  // namespace kinemo
