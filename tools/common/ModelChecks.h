#pragma once

#include <string>
#include <vector>

#include "tools/common/ModelDescription.h"

namespace kinemo {
namespace tools {

// Checks of what the loader accepts but the runtime can never draw as meant.
// kinemo-pack refuses a description with any finding except NEVER_VISIBLE;
// kinemo-inspect prints every finding as a warning.
class ModelChecks {
public:
    enum class Kind {
        DUPLICATE_NAME,   // two parameters, parts, deformers or meshes share a name
        UNKNOWN_PARENT,   // a parent names no deformer of the model
        PARENT_CYCLE,     // deformers whose parents lead back to themselves
        PIVOTS_UNSORTED,  // pivot values that do not strictly ascend
        NOT_FINITE,       // NaN or an infinity among the numbers
        NEVER_VISIBLE,    // a mesh that can never show
    };

    struct Finding {
        Kind kind;
        std::string pointer;  // JSON pointer of the offending value
        std::string subject;  // the object, e.g. deformer "D_ARM" of part "P_BODY"
        std::string message;  // what is wrong
    };

    // Every finding, in the order of the description (per kind: duplicates,
    // parents, cycles, pivots, numbers, visibility).
    static std::vector<Finding> check(const ModelDescription& description);
};

}  // namespace tools
}  // namespace kinemo
