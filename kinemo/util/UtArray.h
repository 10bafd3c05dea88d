#pragma once

namespace kinemo {

class MemoryParam;

// Float array helpers.
class UtArray {
public:
    // count floats from memory (null: the temporary memory), filled in order from
    // the count variadic arguments (doubles, narrowed to float). The caller owns
    // the array and frees it with UtMemory::free_exe. Null when count is negative
    // or there is no memory.
    static float* floatArray(MemoryParam* memory, int count, ...);

    // Prints width x height (x, y) pairs stored row after row, one row a line,
    // then one more line break. points is not owned.
    static void dumpPoints(float* points, int width, int height);
};

}  // namespace kinemo
