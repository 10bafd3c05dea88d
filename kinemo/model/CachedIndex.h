#pragma once

namespace kinemo {

// The runtime contexts keep the index of their parent deformer (and a pivot
// list the index of its parameter) once looked up: INDEX_NOT_LOOKED_UP marks
// a cache that has not been filled; -1 is a kept answer (none).
constexpr int INDEX_NOT_LOOKED_UP = -2;

// *cache, filled by lookUp() the first time.
template <class LookUp>
int cachedIndex(int* cache, LookUp lookUp) {
    if (*cache == INDEX_NOT_LOOKED_UP) *cache = lookUp();
    return *cache;
}

}  // namespace kinemo
