#pragma once

namespace kinemo {

// Record of one tracked allocation, reserved for a debug build that tracks
// allocations. This build tracks nothing: the record keeps its initial
// values and nothing reads it.
class MemoryInfo {
public:
    MemoryInfo();

    // Does nothing.
    void dump(const char* message, unsigned int offset, unsigned int length);

    int infoNo;          // serial number of the record; -1 while unassigned
    unsigned int size;   // bytes of the tracked block
    unsigned int align;  // alignment of the tracked block
    int holderNo;        // serial number of the holder the block came from
    int lineNo;          // source line of the allocation; -1 when unknown
    int fileNo;          // index of the source file name
    int state;           // 0: in use
};

}  // namespace kinemo
