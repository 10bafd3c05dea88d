#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

// One entry of an LDMap: a key and its value. The pair owns its key; it does not
// own what a pointer value points to.
template <class K, class V>
class LDPair : public LDObject {
public:
    // A copy of key (an LDString copies its bytes into the temporary memory) with an
    // empty value (null for pointers).
    explicit LDPair(const K& key) : first(key), second() {}

    // Destroys the key and leaves the value alone.
    virtual ~LDPair() {}

    // The key; owned.
    K first;
    // The value; for pointers not owned.
    V second;
};

}  // namespace kinemo
