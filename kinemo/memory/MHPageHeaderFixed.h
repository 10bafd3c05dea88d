#pragma once

#include "kinemo/memory/APageHeader.h"

namespace kinemo {

// Header at the start of every page of a MemoryHolderFixed. The first 64
// bytes of a page are reserved for it; blocks follow.
class MHPageHeaderFixed : public APageHeader {
public:
    // Zeroes the page fields and draws the page's serial number.
    MHPageHeaderFixed();

    // Does nothing: single blocks of a fixed page are never given back.
    void free_exe(void* ptr) override;

    MHPageHeaderFixed* nextPage;  // next page of the list the page is in, or null; not owned
    char* endPtr;                 // address just past the page's last byte
    unsigned int pageSize;        // bytes of the page, header included
    char* startPtr;               // address of the page's first free byte
    unsigned int restSize;        // bytes from startPtr to endPtr
    int pageNo;                   // serial number of the page
    // Page before this one in the list of pages with room, or null (the head,
    // and every full page); not owned. Lets a page leave the list at once.
    MHPageHeaderFixed* prevPage;

    // Pages made so far in the process; never reset.
    static int pageAmount;
};

}  // namespace kinemo
