#pragma once

namespace kinemo {

class LDString;

// Whole-file loading.
class UtFile {
public:
    // The whole content of the regular file at path in a buffer from the temporary
    // memory, with its byte count stored through size; release it with
    // releaseLoadBuffer. Null, with size untouched, when the path cannot be opened,
    // is not a regular file (a directory, a pipe), its size cannot be told or does
    // not fit an int, there is no memory, or it cannot be read completely.
    static char* loadFile(const char* path, int* size);
    static char* loadFile(const LDString& path, int* size);

    // Returns a buffer from loadFile to the memory front; null does nothing.
    static void releaseLoadBuffer(char* buffer);
};

}  // namespace kinemo
