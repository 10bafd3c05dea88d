// libFuzzer target for motion files: whatever the bytes, parsing must give a
// motion without reading outside the buffer, and playing it through a queue on a
// small model, looping and not, at any time from the first frame to the far end
// of the clock, must neither read nor write outside any buffer nor write a NaN;
// once the motion, the queue and the model are gone, nothing may be left over in
// the temporary memory.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kinemo/Kinemo.h"
#include "kinemo/id/ID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueManager.h"
#include "kinemo/util/UtSystem.h"

using namespace kinemo;

namespace {

int tmpBlocksInUse() {
    return UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
}

// A model with the parameters motion files usually name, one of them narrow.
void addParams(AKinemoModel& model) {
    ModelContext* context = model.getModelContext();
    context->addFloatParam(ParamID::getID("PARAM_A"), 0.0f, -10.0f, 10.0f);
    context->addFloatParam(ParamID::getID("PARAM_ANGLE_X"), 0.0f, -30.0f, 30.0f);
    context->addFloatParam(ParamID::getID("VISIBLE:PARTS_01"), 1.0f, 0.0f, 1.0f);
}

void checkValues(AKinemoModel& model) {
    ModelContext* context = model.getModelContext();
    for (int i = 0; i < context->getParamCount(); ++i) {
        if (std::isnan(context->getParamFloat(i))) {
            std::fprintf(stderr, "parameter %d is NaN\n", i);
            std::abort();
        }
    }
}

// Plays the motion from a first update at start through the given times.
void play(KinemoMotion& motion, AKinemoModel& model, bool loop) {
    const long long start = 1000000;
    const long long length = motion.getLoopDurationMSec();
    const long long times[] = {start,          start + 1,          start + 33,         start + length / 2,
                               start + length, start + length + 1, start + 2 * length, start + 1000000000LL,
                               LLONG_MAX / 2,  LLONG_MAX};
    motion.setLoop(loop);
    MotionQueueManager queue;
    UtSystem::setUserTimeMSec(start);
    queue.startMotion(&motion, false);
    for (long long time : times) {
        UtSystem::setUserTimeMSec(time);
        if (time == start + length / 2) queue.startMotion(&motion, false);  // a cross-fade with itself
        queue.updateParam(&model);
        checkValues(model);
    }
    UtSystem::setUserTimeMSec(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool prepared = [] {
        // The library's lines cost time and say nothing about a finding; set
        // KINEMO_FUZZ_PRINT to see them.
        if (std::getenv("KINEMO_FUZZ_PRINT") == nullptr) Kinemo::setLogHandler(nullptr, nullptr);
        return true;
    }();
    (void)prepared;
    if (size > (1u << 20)) return 0;

    // Every input starts the library and stops it again: the static memory and
    // the identifier names go back only when it stops, so an input that is
    // merely run after many others finds the same state, and the process does
    // not grow from input to input.
    Kinemo::init();
    const int blocksBefore = tmpBlocksInUse();
    {
        KinemoMotion* motion = KinemoMotion::loadMotion(data, static_cast<int>(size));
        if (motion == nullptr) std::abort();
        AKinemoModel* model = new AKinemoModel();
        addParams(*model);
        play(*motion, *model, false);
        play(*motion, *model, true);
        delete model;
        delete motion;
    }
    ID::releaseStoredIDs_notForClientCall();
    if (tmpBlocksInUse() != blocksBefore) {
        std::fprintf(stderr, "temporary blocks left over: %d before, %d after\n", blocksBefore,
                     tmpBlocksInUse());
        std::abort();
    }
    Kinemo::dispose();
    return 0;
}
