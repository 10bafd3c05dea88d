/*
 * Maps parameter identifiers, compared by address, to indices in an open-addressed hash table with
 * linear probing. A negative index marks an empty slot. put grows the table in time to leave at
 * least half of it empty, which is what ends the probing in find.
 */
#include "kinemo/model/ParamIndexMap.h"

#include <cstdint>

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

// Slots of the first table; the table doubles before it is half full.
const unsigned int FIRST_SLOT_COUNT = 64;

}  // namespace

ParamIndexMap::ParamIndexMap(MemoryParam* memParam)
    : memParam(memParam), slots(nullptr), slotCount(0), usedCount(0), complete(true) {}

ParamIndexMap::~ParamIndexMap() {
    UtMemory::free_exe(slots);
}

unsigned int ParamIndexMap::firstSlot(ParamID* id) const {
    // Fibonacci hashing of the address; its low bits are alignment zeros.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(id);
    const std::uint32_t mixed = static_cast<std::uint32_t>(address >> 3) * 0x9E3779B9u;
    // The mask works as a remainder because slotCount is a power of two.
    return (mixed ^ (mixed >> 16)) & (slotCount - 1);
}

int ParamIndexMap::find(ParamID* id) const {
    if (slotCount == 0) return -1;
    for (unsigned int slot = firstSlot(id);; slot = (slot + 1) & (slotCount - 1)) {
        if (slots[slot].index < 0) return -1;
        if (slots[slot].id == id) return slots[slot].index;
    }
}

void ParamIndexMap::put(ParamID* id, int index) {
    if (!complete) return;
    // 64 slots take 32 entries; the 33rd gives 66 > 64 and doubles the table.
    if (2 * (usedCount + 1) > slotCount && !grow()) {
        // From here on, until clear, -1 from find no longer proves that an identifier was never
        // put.
        complete = false;
        return;
    }
    unsigned int slot = firstSlot(id);
    while (slots[slot].index >= 0 && slots[slot].id != id) slot = (slot + 1) & (slotCount - 1);
    // Putting a known identifier again replaces its index and leaves the count alone.
    if (slots[slot].index < 0) ++usedCount;
    slots[slot].id = id;
    slots[slot].index = index;
}

void ParamIndexMap::clear() {
    // The table keeps its storage, and the old identifiers are ignored since the index is tested
    // first.
    for (unsigned int slot = 0; slot < slotCount; ++slot) slots[slot].index = -1;
    usedCount = 0;
    complete = true;
}

bool ParamIndexMap::grow() {
    const unsigned int newSlotCount = (slotCount == 0) ? FIRST_SLOT_COUNT : 2 * slotCount;
    if (newSlotCount > UINT32_MAX / sizeof(Slot)) return false;
    Slot* newSlots = static_cast<Slot*>(UtMemory::malloc_exe(memParam, newSlotCount * sizeof(Slot)));
    if (newSlots == nullptr) return false;
    for (unsigned int slot = 0; slot < newSlotCount; ++slot) newSlots[slot].index = -1;

    Slot* oldSlots = slots;
    const unsigned int oldSlotCount = slotCount;
    // Installed before the loop because firstSlot masks with slotCount, so each entry needs a new
    // place.
    slots = newSlots;
    slotCount = newSlotCount;
    for (unsigned int slot = 0; slot < oldSlotCount; ++slot) {
        if (oldSlots[slot].index < 0) continue;
        unsigned int newSlot = firstSlot(oldSlots[slot].id);
        while (slots[newSlot].index >= 0) newSlot = (newSlot + 1) & (slotCount - 1);
        slots[newSlot] = oldSlots[slot];
    }
    UtMemory::free_exe(oldSlots);
    return true;
}

}  // namespace kinemo
