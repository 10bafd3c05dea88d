#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class PartsData;

// The runtime state of one part in one model context: its current opacity.
// Created by PartsData::init; owned by the model context.
class PartsDataContext : public LDObject {
public:
    // Opacity 1.0 until the creator sets the starting value.
    explicit PartsDataContext(PartsData* partsData);
    virtual ~PartsDataContext();

    float getOpacity() const { return opacity; }
    void setOpacity(float value) { opacity = value; }
    PartsData* getPartsData() const { return partsData; }

    // The part's current opacity (0 ... 1 in practice; not clamped); the model
    // context multiplies it into every drawable of the part when it draws.
    float opacity;
    // The part this context belongs to; not owned.
    PartsData* partsData;

private:
    PartsDataContext(const PartsDataContext&) = delete;
    PartsDataContext& operator=(const PartsDataContext&) = delete;
};

}  // namespace kinemo
