#pragma once

namespace kinemo {

template <class T>
class LDVector;

// All diagnostic output of the library. Every piece of text goes to the log
// handler set with Kinemo::setLogHandler, line by line with its level. The
// default handler writes to standard output and flushes, so messages interleave
// correctly with the host's own output and survive a crash right after them;
// with it the output is byte for byte what the functions below print.
//
// Levels (Kinemo::LOG_*): print and the dumps are debug lines, println is
// informational, warning is a warning, error and assertF print error blocks. A
// line made of pieces of several levels has the highest of them.
class UtDebug {
public:
    // Formatted print, no line break added; debug level.
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Formatted print followed by one line break; the library's informational messages.
    static void println(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Formatted print followed by one line break, at warning level: something a
    // host most likely did wrong, which the library works around.
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Numbered error block around the formatted message; the library's error messages.
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Numbered error block that also names a source location. Does not stop the process.
    static void assertF(const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Hex dump of length bytes: 16 a line, a wider gap after the eighth.
    static void dumpByte(const char* data, int length);

    // Prints title, then every value ("%5d") followed by text, a line break and ",".
    // title and text are not owned; values is not owned and may be null (nothing listed).
    static void printVectorUShort(const char* title, LDVector<unsigned short>* values, const char* text);

    // Does nothing: a fixed place for a debugger breakpoint, called right after
    // corrupted memory is detected.
    static void debugBreak();

    // Where the lines go; see Kinemo::setLogHandler. handler may be null (nothing
    // is printed); user is handed to every call, not owned.
    static void setLogHandler(void (*handler)(int level, const char* text, void* user), void* user);

    // The formatted message of the latest error block (error or assertF), without
    // its trailing line breaks and cut after MAX_ERROR_MESSAGE_LENGTH bytes; ""
    // before the first. Kept whatever the log handler does with the block.
    static const char* getLastErrorMessage();

    static const int MAX_ERROR_MESSAGE_LENGTH = 1023;

    // Test hook: numbers the next error block 1 again and forgets the last error
    // message, as at process start.
    static void resetErrors_TestImpl();

    // Calls of print, println, warning, error and assertF so far in this process, so that
    // a caller can tell whether a stretch of work printed anything. Never reset.
    static unsigned long long getMessageCount() { return messageCount; }

private:
    static void printErrorHead();
    static unsigned long long messageCount;

    // Number of error blocks printed so far in this process; error and assertF
    // share it, the first block shows 1. Only the test hook resets it.
    static int errorCount;
};

}  // namespace kinemo
