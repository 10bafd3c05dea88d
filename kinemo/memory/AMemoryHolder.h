#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class APageHeader;

// A pool that hands out blocks carved from its own pages. Every block is
// preceded by the word that holds its page header (see APageHeader).
class AMemoryHolder : public LDObject {
public:
    AMemoryHolder() {}
    virtual ~AMemoryHolder() {}

    // A block of at least size bytes whose address is a multiple of align,
    // or null when no page memory can be had.
    virtual void* malloc_exe(unsigned int size, int align) = 0;

    // Takes back a block of the page header.
    virtual void free_exe(APageHeader* header, void* ptr) = 0;

    // Gives every page of the holder back at once; all its blocks become invalid.
    virtual void clear() = 0;

    // Verifies the holder's pages and reports damage; this version does nothing.
    virtual void healthCheck() {}
};

}  // namespace kinemo
