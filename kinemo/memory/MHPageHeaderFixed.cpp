/*
 * Starts a page header with empty fields and a fresh serial number; the holder fills in addresses
 * and sizes afterwards.
 */
#include "kinemo/memory/MHPageHeaderFixed.h"

#include "kinemo/util/SerialNumber.h"

namespace kinemo {

int MHPageHeaderFixed::pageAmount = 0;

MHPageHeaderFixed::MHPageHeaderFixed()
    : nextPage(nullptr),
      endPtr(nullptr),
      pageSize(0),
      startPtr(nullptr),
      restSize(0),
      pageNo(takeSerialNumber(pageAmount)),
      prevPage(nullptr) {}

void MHPageHeaderFixed::free_exe(void*) {}

}  // namespace kinemo
