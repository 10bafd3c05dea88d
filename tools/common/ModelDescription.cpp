/*
 * Defines the name that stands for the canvas as a parent, and formats a problem as one line of
 * text.
 */
#include "tools/common/ModelDescription.h"

namespace kinemo {
namespace tools {

const char* const CANVAS_PARENT_NAME = "DST_BASE";

std::string DescriptionProblem::toString() const {
    if (line > 0) return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    if (!pointer.empty()) return pointer + ": " + message;
    return message;
}

}  // namespace tools
}  // namespace kinemo
