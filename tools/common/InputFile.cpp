/*
 * Loads a whole regular file into memory in blocks of 64 KiB and turns each failure into a
 * message.
 */
#include "tools/common/InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kinemo {
namespace tools {

bool InputFile::read(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* message) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        *message = std::strerror(errno);
        return false;
    }
    // Checked before fopen, since opening a pipe for reading could wait for a writer.
    if (!S_ISREG(status.st_mode)) {
        *message = S_ISDIR(status.st_mode) ? "is a directory" : "is not a regular file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *message = std::strerror(errno);
        return false;
    }
    bytes->clear();
    std::uint8_t buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + count);
    const bool failed = std::ferror(file) != 0;
    // Kept before fclose, which may change errno. fread answers 0 both at the end and on an error;
    // ferror tells them apart.
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        *message = std::strerror(readError);
        return false;
    }
    return true;
}

}  // namespace tools
}  // namespace kinemo
