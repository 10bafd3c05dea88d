/*
 * Builds float arrays from variadic arguments in library memory and prints grids of points through
 * the debug log.
 */
#include "kinemo/util/UtArray.h"

#include <climits>
#include <cstdarg>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

float* UtArray::floatArray(MemoryParam* memory, int count, ...) {
    // The byte count is checked in 64 bits because the allocator takes an unsigned int: 2^30
    // floats would be 2^32 bytes, which the cast would turn into 0.
    if (count < 0 || static_cast<unsigned long long>(count) * sizeof(float) > UINT_MAX) return nullptr;
    float* values =
        static_cast<float*>(UtMemory::malloc_exe(memory, static_cast<unsigned int>(count * sizeof(float))));
    if (values == nullptr) return nullptr;

    va_list args;
    va_start(args, count);
    for (int valueIndex = 0; valueIndex < count; ++valueIndex) {
        // Variadic floats arrive promoted to double, so an int argument here would be undefined
        // behaviour.
        values[valueIndex] = static_cast<float>(va_arg(args, double));
    }
    va_end(args);
    return values;
}

void UtArray::dumpPoints(float* points, int width, int height) {
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int pointIndex = row * width + column;
            UtDebug::print("(% 7.3f , % 7.3f) , ", points[pointIndex * 2], points[pointIndex * 2 + 1]);
        }
        UtDebug::print("\n");
    }
    UtDebug::print("\n");
}

}  // namespace kinemo
