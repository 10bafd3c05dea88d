#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/ModelDescription.h"

namespace kinemo {

class ModelImpl;

namespace tools {

// Describes a model tree the loader accepted, so that packing the description
// gives the file's bytes again for every file kinemo-pack writes (and for
// others made with the same choices: no option value, reserved value 0).
class ModelDescriptionFromModel {
public:
    // The description of root, read from a file of formatVersion. What the
    // description cannot hold is named in *notes (one line each): a mesh's
    // option value.
    static ModelDescription describe(ModelImpl& root, int formatVersion, std::vector<std::string>* notes);

    // The format version byte of a model file's bytes; 0 without the magic bytes.
    static int formatVersionOf(const std::vector<std::uint8_t>& bytes);
};

}  // namespace tools
}  // namespace kinemo
