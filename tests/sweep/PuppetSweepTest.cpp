// Sweeps over the sample puppet's files: prefixes of its model file and of its
// motion files, and seeded random single-byte changes of them. Every model
// either loads or answers an error code; one that loads updates and draws a
// few frames with its parameters at their limits, each mesh handing the
// renderer only indices below its vertex count; every motion parses and plays
// on the puppet without writing a NaN; and whatever happened, deleting the
// model or motion leaves the temporary memory as it was. Run in the sanitizer
// build, a read or write outside any buffer stops the test at once.
//
// Each sweep is sized by time, about two minutes in all: prefixes are visited
// from a coarse stride down to every length, changes until the time is up, so
// a fast machine covers more; the counts reached are printed. The puppet's files come
// from the build that packed it (KINEMO_SWEEP_PUPPET_DIR).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/id/ID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueManager.h"
#include "kinemo/util/UtSystem.h"
#include "support/LibraryTest.h"
#include "support/TmpMemoryProbe.h"

namespace kinemo {
namespace test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Seconds each sweep may take (each test stays well below CTest's 120).
const double MODEL_PREFIX_SECONDS = 30.0;
const double MODEL_CHANGE_SECONDS = 75.0;
const double MOTION_SECONDS = 6.0;  // prefixes, then changes, of each motion

const int LOADED = AKinemoModel::LOAD_SUCCESS;
const int FIRST_FORMAT_ERROR = AKinemoModel::LOAD_ERROR_VERSION;

// A renderer that reads every vertex and texture coordinate a mesh hands it,
// so that the sanitizer sees a short array, and records an index past the
// vertices.
class CheckingDrawParam : public DrawParam {
public:
    void drawTexture(int, int indexCount, int vertexCount, unsigned short* indexArray, float* vertexArray,
                     float* uvArray, float opacity, int) override {
        for (int k = 0; k < indexCount; ++k) {
            const int vertex = indexArray[k];
            if (vertex >= vertexCount) {
                ++badIndexCount;
                continue;
            }
            checksum += vertexArray[2 * vertex] + vertexArray[2 * vertex + 1];
            checksum += uvArray[2 * vertex] + uvArray[2 * vertex + 1];
        }
        checksum += opacity;
        ++drawCount;
    }

    int badIndexCount = 0;
    int drawCount = 0;
    volatile float checksum = 0.0f;
};

class SweepModel : public AKinemoModel {
public:
    DrawParam* getDrawParam() override { return &renderer; }
    CheckingDrawParam renderer;
};

Bytes readPuppetFile(const char* name) {
    std::ifstream in(std::string(KINEMO_SWEEP_PUPPET_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Prefix lengths 0 ... size - 1 from a coarse stride down to every length,
// each once: the first pass visits multiples of the largest power of two below
// size, every later pass the odd multiples of half the stride before.
class PrefixOrder {
public:
    explicit PrefixOrder(int size) : size(size) {
        while (stride * 2 < size) stride *= 2;
        step = stride;
    }
    bool next(int* length) {
        while (position >= size) {
            if (stride == 1) return false;
            stride /= 2;
            position = stride;
            step = stride * 2;
        }
        *length = position;
        position += step;
        return true;
    }

private:
    int size;
    int stride = 1;
    int position = 0;
    int step = 1;
};

class PuppetSweepTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Kinemo::setLogHandler(nullptr, nullptr);  // every refusal prints an error block
        model = readPuppetFile("puppet.kmodel");
        idle = readPuppetFile("idle.kmotion");
        nod = readPuppetFile("nod.kmotion");
        ASSERT_FALSE(model.empty() || idle.empty() || nod.empty())
            << "the sample puppet's files are missing in " << KINEMO_SWEEP_PUPPET_DIR;
    }

    // Loads bytes; a model that loads runs frames. Answers the load's result code.
    int loadAndRun(const Bytes& bytes) {
        const int blocksBefore = tmpBlocksInUse();
        SweepModel* loaded = new SweepModel();
        const int result = AKinemoModel::loadModel_exe(loaded, bytes.data(), static_cast<int>(bytes.size()));
        if (result == LOADED) {
            runFrames(*loaded);
            EXPECT_EQ(loaded->renderer.badIndexCount, 0) << "indices past the vertices were drawn";
        }
        delete loaded;
        ID::releaseStoredIDs_notForClientCall();
        EXPECT_EQ(tmpBlocksInUse(), blocksBefore) << "the model left temporary memory behind";
        return result;
    }

    // Frames with every parameter at its minimum, its maximum, between them and
    // far outside, and one frame in which nothing changed.
    static void runFrames(SweepModel& loaded) {
        ModelContext* context = loaded.getModelContext();
        const float values[] = {-30.0f, 30.0f, 0.5f, 1e6f};
        for (float value : values) {
            for (int i = 0; i < context->getParamCount(); ++i) {
                context->setParamFloat(static_cast<unsigned int>(i), value);
            }
            loaded.update();
            loaded.draw();
        }
        loaded.update();
        loaded.draw();
    }

    // Parses bytes as a motion and plays it on the puppet, looping and not, from
    // its start to far past its end. (A changed name interns an identifier and
    // adds a parameter to the puppet, both kept, so the temporary memory is not
    // compared here; the motion fuzz target checks it for every input.)
    void parseAndPlay(const Bytes& bytes, SweepModel& puppet) {
        KinemoMotion* motion = KinemoMotion::loadMotion(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_NE(motion, nullptr);
        for (bool loop : {false, true}) {
            motion->setLoop(loop);
            MotionQueueManager queue;
            const long long start = 1000;
            UtSystem::setUserTimeMSec(start);
            queue.startMotion(motion, false);
            for (long long time : {start, start + 33, start + 500, start + 3000, start + 100000}) {
                UtSystem::setUserTimeMSec(time);
                queue.updateParam(&puppet);
                ModelContext* context = puppet.getModelContext();
                for (int i = 0; i < context->getParamCount(); ++i) {
                    ASSERT_FALSE(std::isnan(context->getParamFloat(i))) << "parameter " << i;
                }
            }
            puppet.update();
            puppet.draw();
        }
        UtSystem::setUserTimeMSec(0);
        delete motion;
    }

    static bool timeLeft(Clock::time_point end) { return Clock::now() < end; }
    static Clock::time_point after(double seconds) {
        return Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    Bytes model;
    Bytes idle;
    Bytes nod;
    std::mt19937 random{22};
};

TEST_F(PuppetSweepTest, ThePuppetLoadsAndDraws) {
    SweepModel puppet;
    ASSERT_EQ(AKinemoModel::loadModel_exe(&puppet, model.data(), static_cast<int>(model.size())), LOADED);
    runFrames(puppet);
    EXPECT_GT(puppet.renderer.drawCount, 0);
    EXPECT_EQ(puppet.renderer.badIndexCount, 0);
}

TEST_F(PuppetSweepTest, EveryPrefixOfTheModelLoadsOrIsRefused) {
    const Clock::time_point end = after(MODEL_PREFIX_SECONDS);
    PrefixOrder order(static_cast<int>(model.size()));
    int length = 0;
    int swept = 0;
    int loaded = 0;
    while (timeLeft(end) && order.next(&length) && !HasFailure()) {
        const int result = loadAndRun(Bytes(model.begin(), model.begin() + length));
        loaded += result == LOADED;
        ++swept;
    }
    std::printf("model prefixes: %d of %zu lengths, %d loaded\n", swept, model.size(), loaded);
    EXPECT_GT(swept, 0);
}

TEST_F(PuppetSweepTest, EverySingleByteChangeOfTheModelLoadsOrIsRefused) {
    const Clock::time_point end = after(MODEL_CHANGE_SECONDS);
    int swept = 0;
    int loaded = 0;
    Bytes changed = model;
    while (timeLeft(end) && !HasFailure()) {
        const std::size_t offset = random() % model.size();
        changed[offset] = static_cast<std::uint8_t>(model[offset] + 1 + random() % 255);
        const int result = loadAndRun(changed);
        EXPECT_TRUE(result == LOADED || result >= FIRST_FORMAT_ERROR)
            << "offset " << offset << " gave " << result;
        loaded += result == LOADED;
        changed[offset] = model[offset];
        ++swept;
    }
    std::printf("model byte changes: %d, %d loaded\n", swept, loaded);
    EXPECT_GT(swept, 0);
}

TEST_F(PuppetSweepTest, EveryPrefixAndByteChangeOfTheMotionsParsesAndPlays) {
    SweepModel puppet;
    ASSERT_EQ(AKinemoModel::loadModel_exe(&puppet, model.data(), static_cast<int>(model.size())), LOADED);
    for (const Bytes* motion : {&idle, &nod}) {
        const Clock::time_point prefixEnd = after(MOTION_SECONDS);
        PrefixOrder order(static_cast<int>(motion->size()) + 1);
        int length = 0;
        int prefixes = 0;
        while (timeLeft(prefixEnd) && order.next(&length) && !HasFailure()) {
            parseAndPlay(Bytes(motion->begin(), motion->begin() + length), puppet);
            ++prefixes;
        }
        const Clock::time_point changeEnd = after(MOTION_SECONDS);
        int changes = 0;
        Bytes changed = *motion;
        while (timeLeft(changeEnd) && !HasFailure()) {
            const std::size_t offset = random() % motion->size();
            changed[offset] = static_cast<std::uint8_t>((*motion)[offset] + 1 + random() % 255);
            parseAndPlay(changed, puppet);
            changed[offset] = (*motion)[offset];
            ++changes;
        }
        std::printf("%s: %d of %zu prefixes, %d byte changes\n", motion == &idle ? "idle" : "nod", prefixes,
                    motion->size() + 1, changes);
    }
    EXPECT_EQ(puppet.renderer.badIndexCount, 0);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
