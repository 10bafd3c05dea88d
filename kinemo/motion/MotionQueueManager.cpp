/*
 * Keeps the playbacks in a list in start order and advances them once per updateParam call.
 * startMotion puts an end time on the entries already listed and appends the new one; updateParam
 * passes each entry to its motion and then reads the entry's finished flag to decide on removal.
 * Entries leave the list through deleteEntry, which also settles who deletes a motion that several
 * entries share.
 */
#include "kinemo/motion/MotionQueueManager.h"

#include <cinttypes>
#include <cstdint>

#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/motion/AMotion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

namespace {

// Page size of the holder behind the entry list, in bytes.
const unsigned int QUEUE_PAGE_SIZE = 2048;

}  // namespace

MotionQueueManager::MotionQueueManager()
    : motions(nullptr), motionDebugMode(false), memoryParam(nullptr), memoryHolder(nullptr) {
    MemoryParam* tmp = UtMemory::tmpMemoryParam;
    // The order matters: the MemoryParam is built on the holder, and the list takes its storage
    // from the MemoryParam. The destructor therefore releases them in reverse.
    memoryHolder = new (tmp) MemoryHolderFixed(LDAllocator::MAIN, "MotionQueueManager", QUEUE_PAGE_SIZE);
    memoryParam = new (tmp) MemoryParam(memoryHolder, nullptr);
    motions = new (memoryParam) LDVector<MotionQueueEnt*>(memoryParam);
}

MotionQueueManager::~MotionQueueManager() {
    // Going down from the last index keeps the indexes still to be visited valid while slots are
    // removed.
    for (int i = motions->size() - 1; i >= 0; --i) deleteEntry(i);
    delete motions;
    delete memoryParam;
    delete memoryHolder;
}

int MotionQueueManager::startMotion(AMotion* motion, bool autoDelete) {
    const int entryCount = motions->size();
    for (int i = 0; i < entryCount; ++i) {
        MotionQueueEnt* ent = (*motions)[i];
        if (ent == nullptr) continue;
        // An entry without a motion has no fade-out length, so 0 makes it due now.
        ent->startFadeout(ent->motion != nullptr ? ent->motion->getFadeOut() : 0);
        if (motionDebugMode) {
            UtDebug::print("MotionQueueManager[size:%2d]->startMotion() / start fade out (m%d)\n", entryCount,
                           ent->motionQueueEntNo);
        }
    }
    if (motion == nullptr) return -1;

    MotionQueueEnt* ent = new MotionQueueEnt();
    if (ent == nullptr) return -1;
    ent->autoDelete = autoDelete;
    ent->motion = motion;
    motions->push_back(ent);
    if (motionDebugMode) {
        // entryCount was read before the push, so the size printed leaves out the new entry.
        UtDebug::print("MotionQueueManager[size:%2d]->startMotion() / KNM_NEW_TMP motion (m%d)\n", entryCount,
                       ent->motionQueueEntNo);
    }
    return ent->motionQueueEntNo;
}

bool MotionQueueManager::updateParam(AKinemoModel* model) {
    bool updated = false;
    int i = 0;
    // The size is read again on each pass, and i stays put after a removal because the next entry
    // has moved into that slot. With entries A, B and C, when B finishes at i = 1, C moves to 1
    // and is still updated in this call.
    while (i < motions->size()) {
        MotionQueueEnt* ent = (*motions)[i];
        if (ent == nullptr || ent->motion == nullptr) {
            deleteEntry(i);
            continue;
        }
        ent->motion->updateParam(model, ent);
        updated = true;
        if (!ent->finished) {
            ++i;
            continue;
        }
        if (motionDebugMode) {
            // Printed before the removal because deleteEntry frees ent; the 1 subtracted gives the
            // size after it.
            UtDebug::print("MotionQueueManager[size:%2d]->updateParam() / finish motion (m%d)\n",
                           motions->size() - 1, ent->motionQueueEntNo);
        }
        deleteEntry(i);
    }
    return updated;
}

bool MotionQueueManager::isFinished() {
    int i = 0;
    while (i < motions->size()) {
        MotionQueueEnt* ent = (*motions)[i];
        if (ent == nullptr || ent->motion == nullptr) {
            // The query also changes the list: entries without a motion met before the first
            // unfinished one are removed.
            deleteEntry(i);
            continue;
        }
        if (!ent->finished) return false;
        ++i;
    }
    return true;
}

bool MotionQueueManager::isFinished(int motionQueueEntNo) {
    MotionQueueEnt* ent = getMotionQueueEnt(motionQueueEntNo);
    // updateParam deletes entries as they finish, so a number no longer found counts as finished.
    return ent == nullptr || ent->finished;
}

void MotionQueueManager::stopAllMotions() {
    while (motions->size() > 0) deleteEntry(0);
}

MotionQueueEnt* MotionQueueManager::getMotionQueueEnt(int motionQueueEntNo) {
    for (int i = 0; i < motions->size(); ++i) {
        MotionQueueEnt* ent = (*motions)[i];
        if (ent != nullptr && ent->motionQueueEntNo == motionQueueEntNo) return ent;
    }
    return nullptr;
}

void MotionQueueManager::DUMP() {
    UtDebug::print("-- MotionQueueManager::Dump --\n");
    for (int i = 0; i < motions->size(); ++i) {
        MotionQueueEnt* ent = (*motions)[i];
        const AMotion* motion = (ent != nullptr) ? ent->motion : nullptr;
        UtDebug::print("MotionQueueEnt[%d] :: %" PRIdPTR "\n", motions->size(),
                       reinterpret_cast<intptr_t>(motion));
    }
}

void MotionQueueManager::deleteEntry(int index) {
    MotionQueueEnt* ent = (*motions)[index];
    // The slot goes first, so the search below cannot find ent itself as another player of its
    // motion.
    motions->erase(LDVector<MotionQueueEnt*>::iterator(index, motions));
    if (ent == nullptr) return;

    // A motion started more than once stays alive while any of its entries plays
    // it: an owning entry hands the motion to the next one instead of deleting it.
    if (ent->autoDelete && ent->motion != nullptr) {
        for (int i = 0; i < motions->size(); ++i) {
            MotionQueueEnt* other = (*motions)[i];
            if (other != nullptr && other->motion == ent->motion) {
                other->autoDelete = true;
                // With the flag cleared, ent's destructor leaves the motion to its new owner. For
                // a motion queued twice, deleting the first entry keeps it alive and deleting the
                // second frees it.
                ent->autoDelete = false;
                break;
            }
        }
    }
    delete ent;
}

}  // namespace kinemo
