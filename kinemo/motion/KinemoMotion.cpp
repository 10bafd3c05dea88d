#include "kinemo/motion/KinemoMotion.h"

#include <climits>
#include <cstdio>

#include "kinemo/Kinemo.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/Motion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "kinemo/motion/UtMotion.h"
#include "kinemo/type/LDString.h"
#include "kinemo/util/SerialNumber.h"
#include "kinemo/util/UtDebug.h"
#include "kinemo/util/UtFile.h"
#include "kinemo/util/UtString.h"

namespace kinemo {

int KinemoMotion::totalMotionNo = 0;

namespace {

// The frame rate a motion has until its file sets one, and the open bounds a
// "$fps" value must lie within.
const float DEFAULT_FPS = 30.0f;
const float MIN_FPS_EXCLUDED = 5.0f;
const float MAX_FPS_EXCLUDED = 121.0f;

// A parameter track holds its frame's value instead of sliding toward the next
// one when they differ by more than this share of the parameter's range.
const float JUMP_SHARE_OF_RANGE = 0.4f;

// How many values of a track dump() prints at most.
const int DUMP_VALUE_COUNT = 10;

// 2^31 as a float: the smallest float that does not fit an int.
const float INT_LIMIT_F = 2147483648.0f;

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isKeyStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isValueSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// Index of the first line end at or after start, or size.
int findLineEnd(const char* text, int start, int size) {
    int index = start;
    while (index < size && !isLineEnd(text[index])) ++index;
    return index;
}

// Index of the first '=' in start ... lineEnd - 1, or -1.
int findEquals(const char* text, int start, int lineEnd) {
    for (int index = start; index < lineEnd; ++index) {
        if (text[index] == '=') return index;
    }
    return -1;
}

// Calls onNumber for every number in start ... lineEnd - 1; separators are
// skipped, and so is any other character that begins no number.
template <class OnNumber>
void scanNumbers(const char* text, int start, int lineEnd, OnNumber onNumber) {
    int index = start;
    while (index < lineEnd) {
        if (isValueSeparator(text[index])) {
            ++index;
            continue;
        }
        int numberEnd = -1;
        const float value = UtString::strToFloat(text, lineEnd, index, &numberEnd);
        if (numberEnd < 0) {
            ++index;
        } else {
            onNumber(value);
            index = numberEnd;
        }
    }
}

// True when the length bytes at key begin with the zero-terminated prefix.
bool keyStartsWith(const char* key, int length, const char* prefix) {
    int index = 0;
    for (; prefix[index] != '\0'; ++index) {
        if (index >= length || key[index] != prefix[index]) return false;
    }
    return true;
}

// True when the length bytes at key are exactly the zero-terminated name.
bool keyEquals(const char* key, int length, const char* name) {
    int index = 0;
    for (; name[index] != '\0'; ++index) {
        if (index >= length || key[index] != name[index]) return false;
    }
    return index == length;
}

// value truncated toward zero, with what lies beyond an int (including the
// infinities a very long number reads as) clamped to INT_MIN or INT_MAX, and
// NaN answered as -1.
int truncateToInt(float value) {
    if (value != value) return -1;
    if (value >= INT_LIMIT_F) return INT_MAX;
    if (value <= -INT_LIMIT_F) return INT_MIN;
    return static_cast<int>(value);
}

// The kind of a layout track from the text after "LAYOUT:".
int layoutType(const char* name, int length) {
    struct LayoutName {
        const char* prefix;
        int type;
    };
    // Tested in this order, each as a prefix: the longer names before "X" and "Y".
    static const LayoutName LAYOUT_NAMES[] = {
        {"ANCHOR_X", Motion::MOTION_TYPE_LAYOUT_ANCHOR_X},
        {"ANCHOR_Y", Motion::MOTION_TYPE_LAYOUT_ANCHOR_Y},
        {"SCALE_X", Motion::MOTION_TYPE_LAYOUT_SCALE_X},
        {"SCALE_Y", Motion::MOTION_TYPE_LAYOUT_SCALE_Y},
        {"X", Motion::MOTION_TYPE_LAYOUT_X},
        {"Y", Motion::MOTION_TYPE_LAYOUT_Y},
    };
    for (const LayoutName& layout : LAYOUT_NAMES) {
        if (keyStartsWith(name, length, layout.prefix)) return layout.type;
    }
    return Motion::MOTION_TYPE_LAYOUT_OTHER;
}

// The first track of each name, found in constant time: an open-addressing
// table of track positions built once over a track list, so that applying the
// fade lines of a file stays linear in its length. Without memory for the table
// every look-up walks the list instead.
class FirstTrackIndex {
public:
    explicit FirstTrackIndex(LDVector<Motion*>& tracks) : tracks(tracks), slots(nullptr), mask(0) {
        unsigned int slotCount = 16;
        while (slotCount < 2u * static_cast<unsigned int>(tracks.size())) slotCount *= 2;
        slots = static_cast<int*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, slotCount * sizeof(int)));
        if (slots == nullptr) return;
        mask = slotCount - 1;
        for (unsigned int slot = 0; slot < slotCount; ++slot) slots[slot] = EMPTY;
        for (int trackIndex = 0; trackIndex < tracks.size(); ++trackIndex) {
            unsigned int slot = firstSlot(*tracks[trackIndex]->paramIDStr);
            while (slots[slot] != EMPTY && !sameName(slots[slot], *tracks[trackIndex]->paramIDStr)) {
                slot = (slot + 1) & mask;
            }
            if (slots[slot] == EMPTY) slots[slot] = trackIndex;
        }
    }
    ~FirstTrackIndex() { UtMemory::free_exe(slots); }

    // The first track whose name equals name, or null.
    Motion* find(const LDString& name) const {
        if (slots == nullptr) {
            for (int trackIndex = 0; trackIndex < tracks.size(); ++trackIndex) {
                if (sameName(trackIndex, name)) return tracks[trackIndex];
            }
            return nullptr;
        }
        for (unsigned int slot = firstSlot(name); slots[slot] != EMPTY; slot = (slot + 1) & mask) {
            if (sameName(slots[slot], name)) return tracks[slots[slot]];
        }
        return nullptr;
    }

private:
    static const int EMPTY = -1;

    unsigned int firstSlot(const LDString& name) const {
        return static_cast<unsigned int>(name.getHashcode()) & mask;
    }
    bool sameName(int trackIndex, const LDString& name) const {
        return *tracks[trackIndex]->paramIDStr == name;
    }

    LDVector<Motion*>& tracks;  // not owned
    int* slots;                 // track position or EMPTY per slot; owned (temporary memory)
    unsigned int mask;          // slot count - 1

    FirstTrackIndex(const FirstTrackIndex&) = delete;
    FirstTrackIndex& operator=(const FirstTrackIndex&) = delete;
};

}  // namespace

// ---- Construction and life -------------------------------------------------

KinemoMotion::KinemoMotion()
    : motions(nullptr),
      fps(DEFAULT_FPS),
      maxLength(0),
      loopDurationMSec(-1),
      loop(false),
      loopFadeIn(true),
      motionNo(takeSerialNumber(totalMotionNo)),
      lastWeight(0.0f),
      memoryParam(nullptr),
      memoryHolder(nullptr) {
    MemoryParam* tmp = UtMemory::tmpMemoryParam;
    memoryHolder =
        new (tmp) MemoryHolderFixed(LDAllocator::MAIN, "KinemoMotion", MemoryHolderFixed::defaultPageSize);
    memoryParam = new (tmp) MemoryParam(memoryHolder, nullptr);
    motions = new (memoryParam) LDVector<Motion*>(memoryParam);
}

KinemoMotion::~KinemoMotion() {
    for (int i = motions->size() - 1; i >= 0; --i) delete (*motions)[i];
    delete motions;
    delete memoryParam;
    delete memoryHolder;
}

int KinemoMotion::getDurationMSec() {
    return loop ? -1 : loopDurationMSec;
}

int KinemoMotion::getLoopDurationMSec() {
    return loopDurationMSec;
}

// ---- Loading ---------------------------------------------------------------------

KinemoMotion* KinemoMotion::loadMotion(const void* buf, int size) {
    KinemoMotion* motion = new KinemoMotion();
    if (motion == nullptr) return nullptr;
    motion->parse(static_cast<const char*>(buf), (buf != nullptr && size > 0) ? size : 0);
    return motion;
}

KinemoMotion* KinemoMotion::loadMotion(const LDString& filePath) {
    int size = 0;
    char* buffer = UtFile::loadFile(filePath, &size);
    if (buffer == nullptr) {
        Kinemo::setError(AKinemoModel::LOAD_ERROR_FILE);
        return nullptr;
    }
    KinemoMotion* motion = loadMotion(buffer, size);
    UtFile::releaseLoadBuffer(buffer);
    return motion;
}

void KinemoMotion::parse(const char* text, int size) {
    LDVector<Motion*> fadeTracks(UtMemory::tmpMemoryParam);
    int index = 0;
    while (index < size) {
        const char c = text[index];
        if (isLineEnd(c)) {
            ++index;
        } else if (c == '#') {
            index = findLineEnd(text, index, size);
        } else if (c == '$') {
            index = readSetting(text, index, findLineEnd(text, index, size));
        } else if (isKeyStart(c)) {
            index = readDataLine(text, index, findLineEnd(text, index, size), fadeTracks);
        } else {
            ++index;
        }
    }

    // maxLength x 1000 in 64 bits: any number of values on a line gives a length,
    // at most INT_MAX.
    const long long framesMSec = static_cast<long long>(maxLength) * 1000;
    loopDurationMSec = truncateToInt(static_cast<float>(framesMSec) / fps);

    applyTrackFades(fadeTracks);
    for (int i = fadeTracks.size() - 1; i >= 0; --i) delete fadeTracks[i];
}

// A setting line "$name=value" in start ... lineEnd - 1; answers where the scan goes on.
int KinemoMotion::readSetting(const char* text, int start, int lineEnd) {
    const int equals = findEquals(text, start, lineEnd);
    if (equals < 0) return lineEnd;

    float value = -1.0f;
    scanNumbers(text, equals + 1, lineEnd, [&value](float number) { value = number; });

    const char* name = text + start;
    const int nameLength = equals - start;
    const auto isName = [name, nameLength](const char* setting) {
        return keyEquals(name, nameLength, setting);
    };
    if (isName("$fps")) {
        if (MIN_FPS_EXCLUDED < value && value < MAX_FPS_EXCLUDED) fps = value;
    } else if (isName("$fadein")) {
        if (value >= 0.0f) fadeInMSec = truncateToInt(value);
    } else if (isName("$fadeout")) {
        if (value >= 0.0f) fadeOutMSec = truncateToInt(value);
    }
    return lineEnd;
}

// A data line "key=values" in start ... lineEnd - 1; answers where the scan goes on.
int KinemoMotion::readDataLine(const char* text, int start, int lineEnd, LDVector<Motion*>& fadeTracks) {
    const int equals = findEquals(text, start, lineEnd);
    if (equals < 0) return lineEnd;

    Motion* track = new (memoryParam) Motion(memoryParam);
    if (track == nullptr) return lineEnd;

    const char* key = text + start;
    const int keyLength = equals - start;
    int nameStart = 0;
    if (keyStartsWith(key, keyLength, "VISIBLE:")) {
        track->motionType = Motion::MOTION_TYPE_VISIBLE;
    } else if (keyStartsWith(key, keyLength, "LAYOUT:")) {
        nameStart = 7;
        track->motionType = layoutType(key + nameStart, keyLength - nameStart);
    } else if (keyStartsWith(key, keyLength, "FADEIN:")) {
        nameStart = 7;
        track->motionType = Motion::MOTION_TYPE_PARAM_FADEIN;
    } else if (keyStartsWith(key, keyLength, "FADEOUT:")) {
        nameStart = 8;
        track->motionType = Motion::MOTION_TYPE_PARAM_FADEOUT;
    } else {
        track->motionType = Motion::MOTION_TYPE_PARAM;
    }
    track->paramIDStr = new (memoryParam) LDString(key + nameStart, keyLength - nameStart, memoryParam);

    scanNumbers(text, equals + 1, lineEnd, [track](float number) { track->values.push_back(number); });

    const bool isFadeTrack = track->motionType == Motion::MOTION_TYPE_PARAM_FADEIN ||
                             track->motionType == Motion::MOTION_TYPE_PARAM_FADEOUT;
    (isFadeTrack ? fadeTracks : *motions).push_back(track);
    if (track->values.size() > maxLength) maxLength = track->values.size();
    return lineEnd;
}

// The "FADEIN:" and "FADEOUT:" lines, in file order, each on the first track of
// its name; a line without a value or without such a track does nothing.
void KinemoMotion::applyTrackFades(LDVector<Motion*>& fadeTracks) {
    if (fadeTracks.size() == 0) return;
    FirstTrackIndex index(*motions);
    for (int i = 0; i < fadeTracks.size(); ++i) {
        Motion* fadeTrack = fadeTracks[i];
        if (fadeTrack->values.size() == 0) continue;
        Motion* track = index.find(*fadeTrack->paramIDStr);
        if (track == nullptr) continue;
        const int msec = truncateToInt(fadeTrack->values[0]);
        if (fadeTrack->motionType == Motion::MOTION_TYPE_PARAM_FADEIN) {
            track->fadeInMSec = msec;
        } else {
            track->fadeOutMSec = msec;
        }
    }
}

// ---- Per-track fades -------------------------------------------------------------

Motion* KinemoMotion::findTrack(const char* paramID) {
    for (int i = 0; i < motions->size(); ++i) {
        if (*(*motions)[i]->paramIDStr == paramID) return (*motions)[i];
    }
    return nullptr;
}

void KinemoMotion::setParamFadeIn(const char* paramID, int msec) {
    Motion* track = findTrack(paramID);
    if (track != nullptr) track->fadeInMSec = msec;
}

void KinemoMotion::setParamFadeOut(const char* paramID, int msec) {
    Motion* track = findTrack(paramID);
    if (track != nullptr) track->fadeOutMSec = msec;
}

int KinemoMotion::getParamFadeIn(const char* paramID) {
    Motion* track = findTrack(paramID);
    return track != nullptr ? track->fadeInMSec : -1;
}

int KinemoMotion::getParamFadeOut(const char* paramID) {
    Motion* track = findTrack(paramID);
    return track != nullptr ? track->fadeOutMSec : -1;
}

// ---- Playback --------------------------------------------------------------------

void KinemoMotion::updateParamExe(AKinemoModel* model, long long timeMSec, float weight,
                                  MotionQueueEnt* ent) {
    long long elapsedMSec = timeMSec - ent->startTimeMSec;
    if (elapsedMSec < 0) elapsedMSec = 0;

    // Frame numbers are 64-bit, and a position at or past the end is the end
    // itself: however long the elapsed time, the last frame plays and the pass
    // ends, and frame + 1 cannot overflow.
    const float position = static_cast<float>(elapsedMSec) * fps / 1000;
    long long frame = maxLength;
    float frac = 0.0f;
    if (static_cast<double>(position) < static_cast<double>(maxLength)) {
        frame = static_cast<long long>(position);
        frac = position - static_cast<float>(frame);
    }

    const float motionFadeIn =
        (fadeInMSec == 0) ? 1.0f
                          : UtMotion::getEasingSine(static_cast<float>(timeMSec - ent->fadeInStartTimeMSec) /
                                                    static_cast<float>(fadeInMSec));
    const float motionFadeOut =
        (fadeOutMSec == 0 || ent->endTimeMSec < 0)
            ? 1.0f
            : UtMotion::getEasingSine(static_cast<float>(ent->endTimeMSec - timeMSec) /
                                      static_cast<float>(fadeOutMSec));

    ModelContext* context = model->getModelContext();
    for (int i = 0; context != nullptr && i < motions->size(); ++i) {
        Motion* track = (*motions)[i];
        const long long count = track->values.size();
        if (count == 0 || Motion::isLayoutType(track->motionType)) continue;

        const int i0 = static_cast<int>(frame >= count ? count - 1 : frame);
        const int i1 = static_cast<int>(frame + 1 >= count ? count - 1 : frame + 1);
        if (track->motionType == Motion::MOTION_TYPE_VISIBLE) {
            const int index = track->getParamIndex(model);
            if (index >= 0) context->setParamFloat(static_cast<unsigned int>(index), track->values[i0]);
        } else {
            updateParamTrack(model, track, track->values[i0], track->values[i1], frac, weight, motionFadeIn,
                             motionFadeOut, timeMSec, ent);
        }
    }

    if (frame >= maxLength) {
        if (loop) {
            ent->startTimeMSec = timeMSec;
            if (loopFadeIn) ent->fadeInStartTimeMSec = timeMSec;
        } else {
            ent->finished = true;
        }
    }
    lastWeight = weight;
}

void KinemoMotion::updateParamTrack(AKinemoModel* model, Motion* track, float x0, float x1, float frac,
                                    float weight, float motionFadeIn, float motionFadeOut, long long timeMSec,
                                    MotionQueueEnt* ent) {
    ModelContext* context = model->getModelContext();
    const int index = track->getParamIndex(model);
    if (index < 0 || index >= context->getParamCount()) return;

    const float base = (*context->paramValues)[index];
    const float jump =
        ((*context->paramMaxValues)[index] - (*context->paramMinValues)[index]) * JUMP_SHARE_OF_RANGE;
    const bool jumps = (x0 < x1 && x1 - x0 > jump) || (x0 > x1 && x0 - x1 > jump);
    const float value = jumps ? x0 : x0 + (x1 - x0) * frac;

    float newValue;
    if (track->fadeInMSec < 0 && track->fadeOutMSec < 0) {
        newValue = base + (value - base) * weight;
    } else {
        // A track with a fade of its own: its fades replace the motion's, the
        // motion's weight field applies, the combined weight argument does not.
        float fadeIn = motionFadeIn;
        if (track->fadeInMSec == 0) {
            fadeIn = 1.0f;
        } else if (track->fadeInMSec > 0) {
            fadeIn = UtMotion::getEasingSine(static_cast<float>(timeMSec - ent->fadeInStartTimeMSec) /
                                             static_cast<float>(track->fadeInMSec));
        }
        float fadeOut = motionFadeOut;
        if (track->fadeOutMSec == 0 || (track->fadeOutMSec > 0 && ent->endTimeMSec < 0)) {
            fadeOut = 1.0f;
        } else if (track->fadeOutMSec > 0) {
            fadeOut = UtMotion::getEasingSine(static_cast<float>(ent->endTimeMSec - timeMSec) /
                                              static_cast<float>(track->fadeOutMSec));
        }
        newValue = base + (value - base) * (fadeIn * this->weight * fadeOut);
    }
    context->setParamFloat(static_cast<unsigned int>(index), newValue);
}

// ---- Diagnostics -----------------------------------------------------------------

void KinemoMotion::dump() {
    for (int i = 0; i < motions->size(); ++i) {
        Motion* track = (*motions)[i];
        UtDebug::print("paramID[%s] [%d]-> ", track->paramIDStr->c_str(), track->values.size());
        for (int k = 0; k < track->values.size() && k < DUMP_VALUE_COUNT; ++k) {
            UtDebug::print("%5.2f ,", static_cast<double>(track->values[k]));
        }
        UtDebug::print("\n");
    }
    std::fflush(stdout);
}

}  // namespace kinemo
