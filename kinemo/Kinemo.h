#pragma once

namespace kinemo {

class LDAllocator;

// Largest number of corner indices the pivot index table holds: at most 6
// parameters between pivots at once (2^6). The table itself has one more entry
// for its terminator.
constexpr int PIVOT_TABLE_SIZE = 64;

// The library's process-wide front door: starts and stops the global services
// under an init count, prints the version banner once per process, answers the
// version and build switches and keeps the last error code a loader reported.
// Static operations and data only. Call init before creating any model and
// dispose after destroying the last one. Not thread-safe: one thread drives the
// library.
class Kinemo {
public:
    // Counts the call; only the step from 0 to 1 starts the library. allocator
    // (may be null: the C heap) is handed to the memory front; not owned.
    static void init(LDAllocator* allocator = nullptr);

    // Counts the call; only the step from 1 to 0 releases the library.
    static void dispose();

    // "2.0.02"; a constant text.
    static const char* getVersionStr();
    // 200020000.
    static int getVersionNo();

    // Build switches; both on (1).
    static int getBuildOption_RANGE_CHECK_POINT();
    static int getBuildOption_AVATAR_OPTION_A();

    // The code of the last error stored with setError (0: none), which is reset
    // to 0: a second call right after answers 0.
    static unsigned int getError();

    // Stores code as the last error (1000 library not started, 1001 file not
    // readable, 2000 format version too new, 2001 end mark missing, 2002 model
    // failed its checks).
    static void setError(unsigned int code);

    // The message of the latest error block the library printed (the text between
    // its lines of asterisks, without trailing line breaks), "" before the first.
    // It stays until the next error block; reading it resets nothing, and
    // getError() leaves it alone. Points into the library; valid until the next
    // error block.
    static const char* getErrorMessage();

    // Whether init has started the library and dispose has not yet stopped it.
    static bool isInitialized();

    // ---- Log ---------------------------------------------------------------------

    // Levels of the lines the library prints.
    static const int LOG_DEBUG = 0;    // dumps and traces (UtDebug::print, the dumps)
    static const int LOG_INFO = 1;     // informational lines: the banner, notes
    static const int LOG_WARNING = 2;  // a likely mistake of the host that the library works around
    static const int LOG_ERROR = 3;    // every line of an error block

    // Receives one line the library prints: its level (LOG_*) and its text without
    // the line break (valid only during the call); user as given to setLogHandler.
    typedef void (*LogHandler)(int level, const char* text, void* user);

    // Sends every line the library prints (banner, error blocks, warnings, debug
    // lines) to handler, one call per line, from the thread that drives the
    // library; a line longer than 1023 bytes arrives in pieces. A null handler
    // silences the library. The default, standardOutputLogHandler, prints to
    // standard output exactly as the library always has. May be called before
    // init; stays set across dispose. Text the handler itself prints through the
    // library is dropped.
    static void setLogHandler(LogHandler handler, void* user);

    // The default handler: writes text and a line break to standard output and
    // flushes it. A host's handler may call it to keep printing too.
    static void standardOutputLogHandler(int level, const char* text, void* user);

    // Whether textured meshes keep two vertex buffers; read when a mesh's runtime
    // context is built and on every frame. The library never sets it.
    static bool flag_vertexDoubleBufferEnabled;

    // Test hook: stops the library when it runs and puts the init count, the
    // banner flag, the last error and the double-buffer switch back to their
    // values at process start, so that one test leaks none of them into the next.
    static void resetProcessState_TestImpl();

private:
    static void startServices(LDAllocator* allocator);
    static void releaseServices();
    static void printBannerOnce();

    // init calls minus dispose calls; moved on every call, also a skipped one.
    static int initCount;
    // True until the first init that does work: the banner is printed at most once.
    static bool flag_first_init;
    // Code of the last error reported through setError; 0 means none.
    static unsigned int lastError;
};

}  // namespace kinemo
