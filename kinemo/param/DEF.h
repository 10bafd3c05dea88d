#pragma once

namespace kinemo {

// Numeric constants shared by the pivot search and the blending code.
class DEF {
public:
    // Snapping tolerance in parameter units (0.0001f, bits 0x38D1B717): a
    // parameter value closer than this to a pivot counts as lying on it.
    static constexpr float GOSA = 0.0001f;
};

}  // namespace kinemo
