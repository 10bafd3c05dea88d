#pragma once

#include <string>

#include "tools/common/ModelDescription.h"

namespace kinemo {
namespace tools {

// The JSON form of a model description (docs/model-json.md): reading it with
// every check of shape, type and range that needs no other part of the model,
// and writing it in the same form, so that what write answers reads back into
// the same description.
class ModelDescriptionJson {
public:
    // Reads the description in text into *description. Answers false on the
    // first problem, which *problem names: a syntax error with its line and
    // column, or the JSON pointer of a value of the wrong type, out of range,
    // not finite in single precision (pack's own check), an unknown or missing
    // key, or a field the description's format version does not store. A
    // versionOverride other than 0 replaces the description's "version".
    static bool read(const std::string& text, ModelDescription* description, DescriptionProblem* problem,
                     int versionOverride = 0);

    // The description as JSON text, ending with a line break. Arrays of numbers
    // stand on one line; every float is written with the fewest digits that
    // read back to the same single-precision value. Fields at their defaults
    // are left out where reading supplies the same default.
    static std::string write(const ModelDescription& description);
};

}  // namespace tools
}  // namespace kinemo
