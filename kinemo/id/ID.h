#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class MemoryHolderFixed;
class MemoryParam;

// Common base of the four kinds of interned identifier: ParamID (parameters),
// BaseDataID (deformers), DrawDataID (drawables) and PartsDataID (parts). Each
// kind interns a name once and hands out one object per distinct name, so the
// rest of the system compares identifiers by pointer. The same name in two kinds
// gives two different objects. Identifiers live from their first lookup until
// staticRelease_notForClientCall; nothing else deletes them.
class ID : public LDObject {
public:
    ID() {}
    virtual ~ID() {}

    // Creates the holder "ID" (2048-byte pages) that keeps the bytes of every
    // identifier name, and memParam over it. Called by Kinemo::init right after
    // the memory front.
    static void staticInit_notForClientCall();

    // Releases the four kinds (ParamID, BaseDataID, DrawDataID, PartsDataID, in
    // this order), then deletes memParam and the holder. Every identifier handed
    // out before is invalid afterwards. Called first by Kinemo::dispose.
    static void staticRelease_notForClientCall();

    // Holder of the bytes of all identifier names; owned; null before the first
    // staticInit_notForClientCall. Not reset by the release.
    static MemoryHolderFixed* memoryHolderFixedMain;
    // Allocation context over memoryHolderFixedMain (no GPU holder); owned.
    static MemoryParam* memParam;
};

}  // namespace kinemo
