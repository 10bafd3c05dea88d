#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinemo {
namespace tools {

// Whole input files for the tools.
class InputFile {
public:
    // Reads the regular file at path into *bytes. Answers false with the reason
    // in *message ("No such file or directory", "is a directory", ...).
    static bool read(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* message);
};

}  // namespace tools
}  // namespace kinemo
