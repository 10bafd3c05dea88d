#include "kinemo/util/UtFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDString.h"

namespace kinemo {

namespace {

// True when path names a regular file. Checked before opening, since opening a
// pipe for reading waits for a writer.
bool isRegularFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// True when the open file is a regular file (the path may have changed since it
// was checked).
bool isRegularFile(FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

// Byte count of the open file, by seeking to its end; -1 when it cannot be told
// or does not fit an int. Leaves the position at the start.
long fileLength(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = ftell(file);
    if (length < 0 || length > INT_MAX) return -1;
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

// The length bytes of the open file in a buffer from the temporary memory, or
// null when there is no memory or fewer bytes can be read.
char* readWhole(FILE* file, long length) {
    char* buffer =
        static_cast<char*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, static_cast<unsigned int>(length)));
    if (buffer == nullptr) return nullptr;
    const size_t readCount = length > 0 ? fread(buffer, 1, static_cast<size_t>(length), file) : 0;
    if (readCount != static_cast<size_t>(length)) {
        UtMemory::free_exe(buffer);
        return nullptr;
    }
    return buffer;
}

}  // namespace

char* UtFile::loadFile(const char* path, int* size) {
    if (path == nullptr || !isRegularFile(path)) return nullptr;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return nullptr;

    char* content = nullptr;
    const long length = isRegularFile(file) ? fileLength(file) : -1;
    if (length >= 0) content = readWhole(file, length);
    fclose(file);

    if (content != nullptr && size != nullptr) *size = static_cast<int>(length);
    return content;
}

char* UtFile::loadFile(const LDString& path, int* size) {
    return loadFile(path.c_str(), size);
}

void UtFile::releaseLoadBuffer(char* buffer) {
    UtMemory::free_exe(buffer);
}

}  // namespace kinemo
