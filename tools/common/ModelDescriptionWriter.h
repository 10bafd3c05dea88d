#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/ModelDescription.h"

namespace kinemo {
namespace tools {

// Turns a model description into the bytes of a model file of its format
// version, through the model writer (tools/writer). Writes what the
// description says, also what the loader would refuse; checking is the
// caller's business (ModelChecks, the loader itself).
class ModelDescriptionWriter {
public:
    // Answers false, with the writer's reason in *message, only when the writer
    // reports a misuse (which a sound description never causes).
    static bool write(const ModelDescription& description, std::vector<std::uint8_t>* bytes,
                      std::string* message);

    // The option bits a mesh is written with: composition in bits 1 ... 4,
    // bit 5 for culling off.
    static int meshOptionFlag(const MeshDescription& mesh);
};

}  // namespace tools
}  // namespace kinemo
