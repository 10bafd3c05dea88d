/*
 * Counts how often the host starts and stops the library, and starts or releases the global
 * services on the step that matters. init leads to startServices and dispose to releaseServices,
 * which takes the services down with the memory front last. The remaining functions hand out
 * constants, keep one error code or pass calls on to UtDebug. The counter, banner flag, error code
 * and buffer switch are plain statics shared by the whole process, with no locking.
 */
#include "kinemo/Kinemo.h"

#include <cstdio>

#include "kinemo/id/ID.h"
#include "kinemo/io/ByteBuffer.h"
#include "kinemo/json/Value.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

namespace {

const char* const VERSION_STR = "2.0.02";
const int VERSION_NO = 200020000;
const char* const PLATFORM_NAME = "Android";

}  // namespace

int Kinemo::initCount = 0;
bool Kinemo::flag_first_init = true;
unsigned int Kinemo::lastError = 0;
bool Kinemo::flag_vertexDoubleBufferEnabled = false;

void Kinemo::init(LDAllocator* allocator) {
    ++initCount;
    // The count stays raised on this skipped call, so init, init, dispose leaves it at 1 with the
    // library running: each init needs its own dispose.
    if (initCount > 1) {
        UtDebug::error("Kinemo::init() skipped , already initialized.");
        return;
    }
    // Reached after surplus dispose calls: from -1 the increment gives 0, and the library starts
    // only with the next init.
    if (initCount < 1) {
        UtDebug::error("Kinemo::init() skipped , wrong init count.");
        return;
    }
    startServices(allocator);
}

void Kinemo::dispose() {
    --initCount;
    if (initCount > 0) {
        UtDebug::println("Kinemo::dispose() skipped , init count:%d.", initCount);
        return;
    }
    if (initCount < 0) {
        UtDebug::error("Kinemo::dispose() skipped , already disposed.");
        return;
    }
    releaseServices();
}

void Kinemo::resetProcessState_TestImpl() {
    // One release is enough however high the count stands; at 0 or below nothing is running.
    if (initCount > 0) releaseServices();
    initCount = 0;
    flag_first_init = true;
    lastError = 0;
    flag_vertexDoubleBufferEnabled = false;
}

void Kinemo::startServices(LDAllocator* allocator) {
    // The memory front comes first: every later step allocates.
    UtMemory::staticInit_notForClientCall(allocator);
    printBannerOnce();
    ID::staticInit_notForClientCall();
    ByteBuffer::staticInit_notForClientCall();
    Value::staticInit_notForClientCall();
}

void Kinemo::releaseServices() {
    // The identifier registry first, then the shared JSON constants; the byte
    // stream's flag needs no release. The memory front goes last: they live in
    // its holders.
    ID::staticRelease_notForClientCall();
    Value::staticRelease_notForClientCall();
    UtMemory::staticRelease_notForClientCall();
}

void Kinemo::printBannerOnce() {
    if (!flag_first_init) return;
    // dispose does not set this back, so a restarted library prints no second banner.
    flag_first_init = false;
    UtDebug::println("Kinemo version %s for %s", VERSION_STR, PLATFORM_NAME);
    fflush(stdout);
}

const char* Kinemo::getVersionStr() {
    return VERSION_STR;
}

int Kinemo::getVersionNo() {
    return VERSION_NO;
}

int Kinemo::getBuildOption_RANGE_CHECK_POINT() {
    return 1;
}

int Kinemo::getBuildOption_AVATAR_OPTION_A() {
    return 1;
}

unsigned int Kinemo::getError() {
    const unsigned int error = lastError;
    lastError = 0;
    return error;
}

void Kinemo::setError(unsigned int code) {
    lastError = code;
}

const char* Kinemo::getErrorMessage() {
    return UtDebug::getLastErrorMessage();
}

bool Kinemo::isInitialized() {
    return initCount >= 1;
}

void Kinemo::setLogHandler(LogHandler handler, void* user) {
    UtDebug::setLogHandler(handler, user);
}

void Kinemo::standardOutputLogHandler(int, const char* text, void*) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace kinemo
