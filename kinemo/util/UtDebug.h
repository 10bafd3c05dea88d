#pragma once

namespace kinemo {

template <class T>
class LDVector;

// All diagnostic output of the library. Everything goes to standard output and
// is flushed, so messages interleave correctly with the host's own output and
// survive a crash right after them.
class UtDebug {
public:
    // Formatted print, no line break added.
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Formatted print followed by one line break; the library's informational messages.
    static void println(const char* format, ...) __attribute__((format(printf, 1, 2)));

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

private:
    static void printErrorHead();

    // Number of error blocks printed so far in this process; error and assertF
    // share it, the first block shows 1. Never reset.
    static int errorCount;
};

}  // namespace kinemo
