/*
 * Turns JSON text into a ModelDescription and back. Reading parses the text into a tree, which a
 * Reader walks from the model down to the key forms, filling the caller's description in place and
 * stopping at the first problem. The format version is settled before the parts are read, since it
 * decides which fields are refused; writing leaves out those same fields, so both sides must
 * change together. The Reader checks shapes, types and number ranges, not whether names or array
 * lengths agree. Writing builds an ordered tree and prints it in a layout of its own.
 */
#include "tools/common/ModelDescriptionJson.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kinemo {
namespace tools {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// One JSON pointer token, escaped.
std::string pointerToken(const std::string& key) {
    // Going character by character keeps an inserted "~" from being escaped again: "a/b~c" becomes
    // "a~1b~0c".
    std::string token;
    for (char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

// Keys can be arbitrary text here, because unknown keys are reported by pointer too, hence the
// escaping.
std::string child(const std::string& pointer, const std::string& key) {
    return pointer + "/" + pointerToken(key);
}

// An index is digits only and needs no escaping.
std::string child(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

// The phrases carry their article because the callers put them after "is ". Signed and unsigned
// integers share one phrase; 1.5 and 1.0 are both "a number", which explains the message when an
// integer was needed.
const char* typeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unknown value";
    }
}

// Reads one description; every reader answers false after recording the first
// problem in `problem`.
class Reader {
public:
    Reader(DescriptionProblem* problem, int versionOverride)
        : problem(problem), versionOverride(versionOverride) {}

    // Expects a freshly reset model, since absent optional keys leave its fields as they are and
    // list elements are appended.
    bool readModel(const Json& root, ModelDescription* model) {
        // This check must come first: it proves that root is an object and has "canvas". Indexing
        // a const tree with a missing key is not allowed by the library, so the reader looks up
        // only keys it has required or tested with contains.
        if (!expectKeys(root, "", "a model", {"version", "canvas", "parameters", "parts"}, {"canvas"}))
            return false;
        if (root.contains("version")) {
            if (!readInt(root["version"], "/version", INT_MIN, INT_MAX, &model->version)) return false;
        }
        // The override replaces the number only after the text's own version was read, so a
        // version of the wrong type still fails.
        if (versionOverride != 0) model->version = versionOverride;
        if (model->version < OLDEST_WRITTEN_VERSION || model->version > NEWEST_WRITTEN_VERSION) {
            // With an override the offending number is not in the text, so the problem points at
            // the whole description instead of /version.
            return fail(versionOverride != 0 ? "" : "/version",
                        "format version " + std::to_string(model->version) +
                            " cannot be written; pack writes versions 7 ... 10");
        }
        // Must be set before the parts are read, because refuseBeforeVersion compares against it.
        version = model->version;
        const Json& canvas = root["canvas"];
        if (!expectKeys(canvas, "/canvas", "the canvas", {"width", "height"}, {"width", "height"}))
            return false;
        if (!readInt(canvas["width"], "/canvas/width", 0, INT_MAX, &model->canvasWidth)) return false;
        if (!readInt(canvas["height"], "/canvas/height", 0, INT_MAX, &model->canvasHeight)) return false;

        if (root.contains("parameters")) {
            if (!expectArray(root["parameters"], "/parameters")) return false;
            const Json& list = root["parameters"];
            for (std::size_t i = 0; i < list.size(); ++i) {
                // The element is added first and filled in place. Its address stays good for the
                // call, as the list does not grow again until the next turn.
                model->parameters.emplace_back();
                if (!readParameter(list[i], child("/parameters", i), &model->parameters.back())) return false;
            }
        }
        if (root.contains("parts")) {
            if (!expectArray(root["parts"], "/parts")) return false;
            const Json& list = root["parts"];
            for (std::size_t i = 0; i < list.size(); ++i) {
                model->parts.emplace_back();
                if (!readPart(list[i], child("/parts", i), &model->parts.back())) return false;
            }
        }
        return true;
    }

private:
    // Returns false so that callers can record a problem and leave in one statement. A second call
    // would overwrite the first problem, so readers return as soon as one fails.
    bool fail(const std::string& pointer, const std::string& message) {
        problem->pointer = pointer;
        problem->message = message;
        return false;
    }

    // value must be an object whose keys are all in `allowed` and which has every
    // key of `required`.
    bool expectKeys(const Json& value, const std::string& pointer, const char* what,
                    std::initializer_list<const char*> allowed, std::initializer_list<const char*> required) {
        if (!value.is_object())
            return fail(pointer, std::string("is ") + typeName(value) + "; " + what + " is an object");
        // Unknown keys are refused before missing ones are looked for, so a misspelt required key
        // is reported at the misspelling, together with the list of valid keys.
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            bool known = false;
            for (const char* key : allowed) known = known || entry.key() == key;
            if (!known) {
                std::string keys;
                for (const char* key : allowed) keys += (keys.empty() ? "" : ", ") + std::string(key);
                return fail(child(pointer, entry.key()),
                            std::string("unknown key; ") + what + " has the keys " + keys);
            }
        }
        for (const char* key : required) {
            // A missing key has no place of its own, so the pointer names the object that lacks
            // it.
            if (!value.contains(key)) {
                return fail(pointer, std::string(what) + " needs the key \"" + key + "\"");
            }
        }
        return true;
    }

    bool expectArray(const Json& value, const std::string& pointer) {
        if (!value.is_array())
            return fail(pointer, std::string("is ") + typeName(value) + "; an array is needed");
        return true;
    }

    // A field that the model's format version does not store.
    bool refuseBeforeVersion(const Json& object, const std::string& pointer, const char* key,
                             int firstVersion, const char* what) {
        // Presence alone counts: before version 10, "reflectX": false is refused just like true.
        // For fields the version does store, the caller goes on to read the value.
        if (version >= firstVersion || !object.contains(key)) return true;
        return fail(child(pointer, key), "format version " + std::to_string(version) + " stores no " + what +
                                             " (from version " + std::to_string(firstVersion) + " on)");
    }

    // Both limits must lie within int for the final cast, and maxValue must not be negative
    // because it is compared as unsigned.
    bool readInt(const Json& value, const std::string& pointer, long long minValue, long long maxValue,
                 int* out) {
        // The library keeps 1.0 as a floating-point number, so it is refused here; only numbers
        // written as integers pass.
        if (!value.is_number_integer()) {
            return fail(pointer, std::string("is ") + typeName(value) + "; an integer is needed");
        }
        // The upper limit is tested as unsigned before the conversion to long long. Otherwise
        // 18446744073709551615 would turn into -1 and be reported as too small. A true -1 is
        // marked negative, skips this test and fails the lower limit instead.
        const bool negative = value.is_number_unsigned() ? false : value.get<long long>() < 0;
        if (!negative && value.get<unsigned long long>() > (unsigned long long)maxValue) {
            return fail(pointer, value.dump() + " is above " + std::to_string(maxValue));
        }
        long long number = value.get<long long>();
        if (number < minValue) return fail(pointer, value.dump() + " is below " + std::to_string(minValue));
        *out = (int)number;
        return true;
    }

    bool readFloat(const Json& value, const std::string& pointer, float* out) {
        if (!value.is_number())
            return fail(pointer, std::string("is ") + typeName(value) + "; a number is needed");
        const double number = value.get<double>();
        // Finiteness is tested after narrowing: 1e39 is a finite double but exceeds the largest
        // float, about 3.4e38, and is refused. Digits beyond single precision are rounded without
        // a message.
        const float single = (float)number;
        if (!std::isfinite(single)) {
            return fail(pointer,
                        value.dump() + " is not a finite single-precision number (pack's own check)");
        }
        *out = single;
        return true;
    }

    bool readBool(const Json& value, const std::string& pointer, bool* out) {
        if (!value.is_boolean())
            return fail(pointer, std::string("is ") + typeName(value) + "; true or false is needed");
        *out = value.get<bool>();
        return true;
    }

    bool readName(const Json& value, const std::string& pointer, std::string* out) {
        if (!value.is_string())
            return fail(pointer, std::string("is ") + typeName(value) + "; a name is needed");
        *out = value.get<std::string>();
        if (out->empty()) return fail(pointer, "the name is empty");
        if (out->find('\0') != std::string::npos) return fail(pointer, "the name holds a zero character");
        return true;
    }

    bool readFloatArray(const Json& value, const std::string& pointer, std::vector<float>* out) {
        if (!expectArray(value, pointer)) return false;
        // Sized once up front, so the element addresses handed to readFloat stay valid and the
        // result has as many entries as the JSON array.
        out->resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!readFloat(value[i], child(pointer, i), &(*out)[i])) return false;
        }
        return true;
    }

    bool readParent(const Json& object, const std::string& pointer, ParentReference* parent) {
        parent->hasParent = false;
        // A null parent means the same as a missing one. "DST_BASE" is kept as a name, so a
        // description that names the canvas writes it again.
        if (!object.contains("parent") || object["parent"].is_null()) return true;
        parent->hasParent = true;
        return readName(object["parent"], child(pointer, "parent"), &parent->name);
    }

    bool readParameter(const Json& value, const std::string& pointer, ParameterDescription* parameter) {
        parameter->pointer = pointer;
        if (!expectKeys(value, pointer, "a parameter", {"name", "min", "max", "default"},
                        {"name", "min", "max", "default"}))
            return false;
        // The && chain stops at the first failure, which keeps that problem from being overwritten
        // by a later one.
        return readName(value["name"], child(pointer, "name"), &parameter->name) &&
               readFloat(value["min"], child(pointer, "min"), &parameter->minValue) &&
               readFloat(value["max"], child(pointer, "max"), &parameter->maxValue) &&
               readFloat(value["default"], child(pointer, "default"), &parameter->defaultValue);
    }

    bool readPivots(const Json& object, const std::string& pointer, std::vector<PivotDescription>* pivots) {
        // No pivots is valid and leaves the list empty.
        if (!object.contains("pivots")) return true;
        const std::string listPointer = child(pointer, "pivots");
        const Json& list = object["pivots"];
        if (!expectArray(list, listPointer)) return false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string itemPointer = child(listPointer, i);
            pivots->emplace_back();
            // The reference holds until the next emplace_back, which comes only after this entry
            // is complete.
            PivotDescription& pivot = pivots->back();
            pivot.pointer = itemPointer;
            if (!expectKeys(list[i], itemPointer, "a pivot list", {"parameter", "values"},
                            {"parameter", "values"}))
                return false;
            if (!readName(list[i]["parameter"], child(itemPointer, "parameter"), &pivot.parameter))
                return false;
            if (!readFloatArray(list[i]["values"], child(itemPointer, "values"), &pivot.values)) return false;
        }
        return true;
    }

    bool readOpacities(const Json& object, const std::string& pointer, bool* has,
                       std::vector<float>* opacities) {
        *has = object.contains("opacities");
        // When the key is absent this succeeds with an empty list, and *has tells that case from
        // an empty array in the text.
        return !*has || readFloatArray(object["opacities"], child(pointer, "opacities"), opacities);
    }

    bool readPart(const Json& value, const std::string& pointer, PartDescription* part) {
        part->pointer = pointer;
        if (!expectKeys(value, pointer, "a part", {"name", "visible", "locked", "deformers", "meshes"},
                        {"name"}))
            return false;
        // Only the name is required. Absent flags keep the defaults of PartDescription, visible
        // and not locked, and absent lists stay empty.
        if (!readName(value["name"], child(pointer, "name"), &part->name)) return false;
        if (value.contains("visible") &&
            !readBool(value["visible"], child(pointer, "visible"), &part->visible))
            return false;
        if (value.contains("locked") && !readBool(value["locked"], child(pointer, "locked"), &part->locked))
            return false;
        if (value.contains("deformers")) {
            const std::string listPointer = child(pointer, "deformers");
            if (!expectArray(value["deformers"], listPointer)) return false;
            for (std::size_t i = 0; i < value["deformers"].size(); ++i) {
                part->deformers.emplace_back();
                if (!readDeformer(value["deformers"][i], child(listPointer, i), &part->deformers.back()))
                    return false;
            }
        }
        if (value.contains("meshes")) {
            const std::string listPointer = child(pointer, "meshes");
            if (!expectArray(value["meshes"], listPointer)) return false;
            for (std::size_t i = 0; i < value["meshes"].size(); ++i) {
                part->meshes.emplace_back();
                if (!readMesh(value["meshes"][i], child(listPointer, i), &part->meshes.back())) return false;
            }
        }
        return true;
    }

    bool readDeformer(const Json& value, const std::string& pointer, DeformerDescription* deformer) {
        deformer->pointer = pointer;
        // The object and its kind are examined by hand before expectKeys, because the kind decides
        // which keys are allowed: "columns" is valid for a warp and unknown for a rotation.
        if (!value.is_object())
            return fail(pointer, std::string("is ") + typeName(value) + "; a deformer is an object");
        if (!value.contains("kind"))
            return fail(pointer, "a deformer needs the key \"kind\" (\"rotation\" or \"warp\")");
        const Json& kind = value["kind"];
        if (kind == "warp") {
            deformer->kind = DeformerDescription::Kind::WARP;
            if (!expectKeys(value, pointer, "a warp deformer",
                            {"kind", "name", "parent", "pivots", "columns", "rows", "keyForms", "opacities"},
                            {"name", "columns", "rows", "keyForms"}))
                return false;
        } else if (kind == "rotation") {
            deformer->kind = DeformerDescription::Kind::ROTATION;
            if (!expectKeys(value, pointer, "a rotation deformer",
                            {"kind", "name", "parent", "pivots", "keyForms", "opacities"},
                            {"name", "keyForms"}))
                return false;
        } else {
            return fail(child(pointer, "kind"),
                        kind.dump() + " is no deformer kind; \"rotation\" or \"warp\" is needed");
        }
        if (!readName(value["name"], child(pointer, "name"), &deformer->name)) return false;
        if (!readParent(value, pointer, &deformer->parent)) return false;
        if (!readPivots(value, pointer, &deformer->pivots)) return false;
        // Refused before reading, so that in an older version the message is about the version
        // rather than the contents of the list.
        if (!refuseBeforeVersion(value, pointer, "opacities", FIRST_VERSION_WITH_DEFORMER_OPACITY,
                                 "deformer opacity keys"))
            return false;
        if (!readOpacities(value, pointer, &deformer->hasOpacities, &deformer->opacities)) return false;
        // Every deformer has at least one key form; the model writer would fill an
        // empty list with ones.
        if (deformer->hasOpacities && deformer->opacities.empty()) {
            return fail(child(pointer, "opacities"), "is empty; one opacity per key form is needed");
        }

        const std::string keysPointer = child(pointer, "keyForms");
        const Json& keys = value["keyForms"];
        if (!expectArray(keys, keysPointer)) return false;
        if (deformer->kind == DeformerDescription::Kind::WARP) {
            // The full int range asks only that the numbers fit an int. The grids below are read
            // at whatever length they have, with no comparison against columns and rows.
            if (!readInt(value["columns"], child(pointer, "columns"), INT_MIN, INT_MAX, &deformer->columns) ||
                !readInt(value["rows"], child(pointer, "rows"), INT_MIN, INT_MAX, &deformer->rows))
                return false;
            deformer->grids.resize(keys.size());
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (!readFloatArray(keys[k], child(keysPointer, k), &deformer->grids[k])) return false;
            }
            return true;
        }
        // Resizing gives each key its defaults, which readRotationKey overwrites only where the
        // text has a value.
        deformer->rotationKeys.resize(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (!readRotationKey(keys[k], child(keysPointer, k), &deformer->rotationKeys[k])) return false;
        }
        return true;
    }

    bool readPair(const Json& value, const std::string& pointer, float* first, float* second) {
        // The size test also protects the two index accesses below.
        if (!value.is_array() || value.size() != 2) {
            return fail(pointer,
                        std::string("is ") + typeName(value) + "; a pair [x, y] of numbers is needed");
        }
        // The literal 0 picks the index overload of child: int to size_t is a standard conversion
        // and wins over building a string from a null pointer.
        return readFloat(value[0], child(pointer, 0), first) &&
               readFloat(value[1], child(pointer, 1), second);
    }

    bool readRotationKey(const Json& value, const std::string& pointer, RotationKeyDescription* key) {
        // Nothing is required, so {} is a valid key form: origin (0, 0), scale (1, 1), angle 0, no
        // mirroring.
        if (!expectKeys(value, pointer, "a rotation key form",
                        {"origin", "scale", "angle", "reflectX", "reflectY"}, {}))
            return false;
        if (value.contains("origin") &&
            !readPair(value["origin"], child(pointer, "origin"), &key->originX, &key->originY))
            return false;
        if (value.contains("scale") &&
            !readPair(value["scale"], child(pointer, "scale"), &key->scaleX, &key->scaleY))
            return false;
        if (value.contains("angle") && !readFloat(value["angle"], child(pointer, "angle"), &key->angle))
            return false;
        // Both flags are checked against the version before either is read, so the version problem
        // is reported first.
        for (const char* flag : {"reflectX", "reflectY"}) {
            if (!refuseBeforeVersion(value, pointer, flag, FIRST_VERSION_WITH_DEFORMER_OPACITY,
                                     "mirror flags"))
                return false;
        }
        if (value.contains("reflectX") &&
            !readBool(value["reflectX"], child(pointer, "reflectX"), &key->reflectX))
            return false;
        if (value.contains("reflectY") &&
            !readBool(value["reflectY"], child(pointer, "reflectY"), &key->reflectY))
            return false;
        return true;
    }

    bool readMesh(const Json& value, const std::string& pointer, MeshDescription* mesh) {
        mesh->pointer = pointer;
        if (!expectKeys(value, pointer, "a mesh",
                        {"name", "parent", "pivots", "texture", "drawOrders", "opacities", "triangles", "uvs",
                         "keyForms", "composition", "culling"},
                        {"name", "triangles", "uvs", "keyForms"}))
            return false;
        if (!readName(value["name"], child(pointer, "name"), &mesh->name)) return false;
        if (!readParent(value, pointer, &mesh->parent)) return false;
        if (!readPivots(value, pointer, &mesh->pivots)) return false;
        if (value.contains("texture") &&
            !readInt(value["texture"], child(pointer, "texture"), 0, INT_MAX, &mesh->texture))
            return false;
        // An absent list and an empty one both leave drawOrders empty; hasDrawOrders keeps them
        // apart, so the JSON writer can repeat an empty list.
        mesh->hasDrawOrders = value.contains("drawOrders");
        if (mesh->hasDrawOrders) {
            const std::string listPointer = child(pointer, "drawOrders");
            const Json& list = value["drawOrders"];
            if (!expectArray(list, listPointer)) return false;
            mesh->drawOrders.resize(list.size());
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (!readInt(list[k], child(listPointer, k), INT_MIN, INT_MAX, &mesh->drawOrders[k]))
                    return false;
            }
        }
        if (!readOpacities(value, pointer, &mesh->hasOpacities, &mesh->opacities)) return false;

        const std::string trianglesPointer = child(pointer, "triangles");
        const Json& triangles = value["triangles"];
        if (!expectArray(triangles, trianglesPointer)) return false;
        // Triangles are nested in the text but flat in the description: triangle t fills entries
        // 3t to 3t + 2. Exactly three corners are demanded, because one more or less would shift
        // all later triangles.
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            const std::string trianglePointer = child(trianglesPointer, t);
            if (!triangles[t].is_array() || triangles[t].size() != 3) {
                return fail(trianglePointer, std::string("is ") + typeName(triangles[t]) +
                                                 "; a triangle is three vertex indices");
            }
            for (std::size_t corner = 0; corner < 3; ++corner) {
                int index = 0;
                // The file stores indices as 16-bit numbers.
                if (!readInt(triangles[t][corner], child(trianglePointer, corner), 0, 65535, &index))
                    return false;
                mesh->triangles.push_back(index);
            }
        }
        if (!readFloatArray(value["uvs"], child(pointer, "uvs"), &mesh->uvs)) return false;
        const std::string keysPointer = child(pointer, "keyForms");
        const Json& keys = value["keyForms"];
        if (!expectArray(keys, keysPointer)) return false;
        // One entry per key form; the arrays are read separately, so they may differ in length at
        // this stage.
        mesh->keyForms.resize(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (!readFloatArray(keys[k], child(keysPointer, k), &mesh->keyForms[k])) return false;
        }

        // Runs before either value is read, so a version below 8 is reported as the cause even if
        // the value is malformed as well.
        for (const char* key : {"composition", "culling"}) {
            if (!refuseBeforeVersion(value, pointer, key, FIRST_VERSION_WITH_MESH_OPTIONS,
                                     "composition or culling"))
                return false;
        }
        mesh->hasComposition = value.contains("composition");
        if (mesh->hasComposition &&
            !readComposition(value["composition"], child(pointer, "composition"), mesh))
            return false;
        mesh->hasCulling = value.contains("culling");
        if (mesh->hasCulling && !readBool(value["culling"], child(pointer, "culling"), &mesh->culling))
            return false;
        return true;
    }

    bool readComposition(const Json& value, const std::string& pointer, MeshDescription* mesh) {
        // The position in this array is the number stored. The writer has its own list of the same
        // names, and the two must keep the same order.
        static const char* const NAMES[] = {"normal", "additive", "multiplicative"};
        for (int i = 0; i < 3; ++i) {
            // Comparing with a JSON value that is not a string is simply false, so numbers fall
            // through to the range check below.
            if (value == NAMES[i]) {
                mesh->composition = i;
                return true;
            }
        }
        // Numbers are accepted for the three named modes too: 2 and "multiplicative" give the same
        // result. This path is what reads back 3 ... 15, which the writer puts out as numbers.
        if (value.is_number_integer()) return readInt(value, pointer, 0, 15, &mesh->composition);
        return fail(pointer,
                    value.dump() +
                        " is no composition; \"normal\", \"additive\", \"multiplicative\" or a number "
                        "0 ... 15 is needed");
    }

    // Not owned; it is the caller's object and must outlive the reader.
    DescriptionProblem* problem;
    // Version asked for instead of the description's; 0 for none.
    int versionOverride;
    // The version in force, copied from the model once the override and the range check are done.
    int version = NEWEST_WRITTEN_VERSION;
};

// ---- Writing ---------------------------------------------------------------------

// The float as a double with the fewest decimal digits that read back to the same
// single-precision value, so that the text shows 0.1 rather than 0.100000001.
double shortestFloat(float value) {
    // Returned unchanged, because the search below works by comparison and NaN never equals
    // itself.
    if (!std::isfinite(value)) return (double)value;
    char text[32];
    // Nine significant digits are enough to identify a single-precision value, so the loop ends
    // with a text that reads back exactly. For 0.1f one digit already does; a third needs more.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, (double)value);
        if (std::strtof(text, nullptr) == value) break;
    }
    // Parsed as a double on purpose. Widening the float itself would bring back the extra digits
    // when the library prints it.
    return std::strtod(text, nullptr);
}

// Takes a vector so that whole arrays and short lists such as {x, y} share the same rounding.
OrderedJson floats(const std::vector<float>& values) {
    OrderedJson list = OrderedJson::array();
    for (float value : values) list.push_back(shortestFloat(value));
    return list;
}

OrderedJson pivotsJson(const std::vector<PivotDescription>& pivots) {
    OrderedJson list = OrderedJson::array();
    for (const PivotDescription& pivot : pivots) {
        // The library turns a braced list into an object when all its items are pairs that start
        // with a string, as here.
        list.push_back({{"parameter", pivot.parameter}, {"values", floats(pivot.values)}});
    }
    return list;
}

void putParent(OrderedJson& object, const ParentReference& parent) {
    // Without a parent the key is left out, which readParent takes as no parent. A named canvas is
    // written by name.
    if (parent.hasParent) object["parent"] = parent.name;
}

OrderedJson deformerJson(const DeformerDescription& deformer, int version) {
    // Starts as null and becomes an object with the first key assigned. The ordered type keeps
    // keys in the order of assignment, so the statements below set the order in the text.
    OrderedJson object;
    const bool warp = deformer.kind == DeformerDescription::Kind::WARP;
    object["kind"] = warp ? "warp" : "rotation";
    object["name"] = deformer.name;
    putParent(object, deformer.parent);
    object["pivots"] = pivotsJson(deformer.pivots);
    OrderedJson keys = OrderedJson::array();
    if (warp) {
        object["columns"] = deformer.columns;
        object["rows"] = deformer.rows;
        for (const std::vector<float>& grid : deformer.grids) keys.push_back(floats(grid));
    } else {
        for (const RotationKeyDescription& key : deformer.rotationKeys) {
            OrderedJson entry;
            entry["origin"] = floats({key.originX, key.originY});
            entry["scale"] = floats({key.scaleX, key.scaleY});
            entry["angle"] = shortestFloat(key.angle);
            // Only true flags are written, since a missing one reads as false. The version test is
            // needed as well: the reader refuses the key itself in older versions.
            if (version >= FIRST_VERSION_WITH_DEFORMER_OPACITY && key.reflectX) entry["reflectX"] = true;
            if (version >= FIRST_VERSION_WITH_DEFORMER_OPACITY && key.reflectY) entry["reflectY"] = true;
            keys.push_back(entry);
        }
    }
    object["keyForms"] = keys;
    // Leaving opacities out before version 10 keeps the text readable for that version.
    if (deformer.hasOpacities && version >= FIRST_VERSION_WITH_DEFORMER_OPACITY) {
        object["opacities"] = floats(deformer.opacities);
    }
    return object;
}

OrderedJson meshJson(const MeshDescription& mesh, int version) {
    static const char* const COMPOSITION_NAMES[] = {"normal", "additive", "multiplicative"};
    OrderedJson object;
    object["name"] = mesh.name;
    putParent(object, mesh.parent);
    object["pivots"] = pivotsJson(mesh.pivots);
    object["texture"] = mesh.texture;
    // The has flags decide, not the lists' sizes, so defaults that were never spelled out do not
    // appear in the text.
    if (mesh.hasDrawOrders) object["drawOrders"] = mesh.drawOrders;
    if (mesh.hasOpacities) object["opacities"] = floats(mesh.opacities);
    OrderedJson triangles = OrderedJson::array();
    // Regroups the flat list by threes: 6 indices give the triangles at 0 and 3. Testing i + 2
    // keeps all three reads in range and also works for an empty list, where size() - 2 would wrap
    // around.
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        triangles.push_back({mesh.triangles[i], mesh.triangles[i + 1], mesh.triangles[i + 2]});
    }
    object["triangles"] = triangles;
    object["uvs"] = floats(mesh.uvs);
    OrderedJson keys = OrderedJson::array();
    for (const std::vector<float>& keyForm : mesh.keyForms) keys.push_back(floats(keyForm));
    object["keyForms"] = keys;
    if (version >= FIRST_VERSION_WITH_MESH_OPTIONS) {
        if (mesh.hasComposition) {
            // The bounds guard the array access. Values without a name are written as numbers,
            // which readComposition accepts up to 15.
            if (mesh.composition >= 0 && mesh.composition < 3) {
                object["composition"] = COMPOSITION_NAMES[mesh.composition];
            } else {
                object["composition"] = mesh.composition;
            }
        }
        if (mesh.hasCulling) object["culling"] = mesh.culling;
    }
    return object;
}

bool isFlat(const OrderedJson& value) {
    // For an object the loop visits its values, not its keys. Empty arrays and objects count as
    // structured too, while a container without elements is itself flat.
    for (const OrderedJson& element : value) {
        if (element.is_structured()) return false;
    }
    return true;
}

// Objects one key a line unless all their values are plain, arrays of plain
// values on one line.
void print(const OrderedJson& value, int indent, std::ostringstream& out) {
    // inner indents the children by two more spaces; the closing bracket goes back to indent. The
    // caller has already written the indentation of the first line, so none is added there.
    const std::string inner(indent + 2, ' ');
    // The canvas takes this branch and prints as {"width": 800, "height": 600}. A pivot list does
    // not, because its values are an array.
    if (value.is_object() && !value.empty() && isFlat(value)) {
        out << "{";
        bool first = true;
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            // Wrapping the key in a JSON value makes dump() add the quotes and escapes.
            out << (first ? "" : ", ") << OrderedJson(entry.key()).dump() << ": " << entry.value().dump();
            first = false;
        }
        out << "}";
    } else if (value.is_object() && !value.empty()) {
        out << "{\n";
        bool first = true;
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            out << (first ? "" : ",\n") << inner << OrderedJson(entry.key()).dump() << ": ";
            print(entry.value(), indent + 2, out);
            first = false;
        }
        out << "\n" << std::string(indent, ' ') << "}";
    } else if (value.is_array() && !value.empty() && !isFlat(value)) {
        // Used for nested lists such as key forms and triangles: each inner array starts a new
        // line and, when flat, stays on it.
        out << "[\n";
        bool first = true;
        for (const OrderedJson& element : value) {
            out << (first ? "" : ",\n") << inner;
            print(element, indent + 2, out);
            first = false;
        }
        out << "\n" << std::string(indent, ' ') << "]";
    } else if (value.is_array()) {
        // Also prints an empty array, as []. The library's own dump() is not used for the whole
        // array because its compact form puts no space after the commas.
        out << "[";
        bool first = true;
        for (const OrderedJson& element : value) {
            out << (first ? "" : ", ") << element.dump();
            first = false;
        }
        out << "]";
    } else {
        // Single values and the empty object end up here.
        out << value.dump();
    }
}

// Line and column (both from 1) of the character at offset.
void placeAt(const std::string& text, std::size_t offset, DescriptionProblem* problem) {
    // Clamped so that the loop cannot run past the end, for instance when the text stops too
    // early.
    if (offset > text.size()) offset = text.size();
    problem->line = 1;
    problem->column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++problem->line;
            problem->column = 1;
        } else {
            ++problem->column;
        }
    }
}

// The JSON library's message without its "[json.exception.x.n] parse error at line 1, column 2: " prefix.
std::string withoutPrefix(const std::string& message) {
    // If the bracketed part is missing, start is 0 and the message is searched from its beginning.
    std::size_t start = message.find("] ");
    start = (start == std::string::npos) ? 0 : start + 2;
    const std::size_t colon = message.find(": ", start);
    // 11 is the length of "parse error". Only such messages have a position to cut off, up to the
    // first ": "; others, such as a number overflow, keep their whole text.
    if (message.compare(start, 11, "parse error") == 0 && colon != std::string::npos)
        return message.substr(colon + 2);
    return message.substr(start);
}

}  // namespace

// Both outputs are reset first, so nothing from an earlier call remains. After false, *description
// may hold the elements read before the problem and should not be used.
bool ModelDescriptionJson::read(const std::string& text, ModelDescription* description,
                                DescriptionProblem* problem, int versionOverride) {
    *description = ModelDescription();
    *problem = DescriptionProblem();
    Json root;
    try {
        // Parsing is the step guarded by the try block; the Reader afterwards reports through its
        // return value and tests types before it converts them.
        root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // error.byte counts the bytes read; the last one read stopped the parser.
        placeAt(text, error.byte > 0 ? error.byte - 1 : 0, problem);
        problem->message = "bad JSON: " + withoutPrefix(error.what());
        return false;
    } catch (const Json::exception& error) {
        // A number too large even for a double; the message quotes it, so find it.
        const std::string message = withoutPrefix(error.what());
        // Takes the text between the first and the last quote: from "number overflow parsing
        // '1e999'" it gets 1e999 and looks that up in the input.
        const std::size_t open = message.find('\'');
        const std::size_t close = message.rfind('\'');
        std::size_t place = std::string::npos;
        if (open != std::string::npos && close > open)
            place = text.find(message.substr(open + 1, close - open - 1));
        placeAt(text, place == std::string::npos ? 0 : place, problem);
        problem->message = "bad JSON: " + message;
        return false;
    }
    Reader reader(problem, versionOverride);
    return reader.readModel(root, description);
}

// Does no checking of its own: the description is written as it stands, apart from fields its
// version does not store.
std::string ModelDescriptionJson::write(const ModelDescription& description) {
    OrderedJson root;
    root["version"] = description.version;
    // A list of string-led pairs becomes an object here too, with width before height.
    root["canvas"] = {{"width", description.canvasWidth}, {"height", description.canvasHeight}};
    OrderedJson parameters = OrderedJson::array();
    for (const ParameterDescription& parameter : description.parameters) {
        parameters.push_back({{"name", parameter.name},
                              {"min", shortestFloat(parameter.minValue)},
                              {"max", shortestFloat(parameter.maxValue)},
                              {"default", shortestFloat(parameter.defaultValue)}});
    }
    root["parameters"] = parameters;
    OrderedJson parts = OrderedJson::array();
    for (const PartDescription& part : description.parts) {
        OrderedJson object;
        object["name"] = part.name;
        object["visible"] = part.visible;
        // Written only when set, because a missing key reads as not locked; "visible" is always
        // written.
        if (part.locked) object["locked"] = true;
        OrderedJson deformers = OrderedJson::array();
        for (const DeformerDescription& deformer : part.deformers) {
            // The version goes along because a deformer or mesh does not know which format it
            // belongs to.
            deformers.push_back(deformerJson(deformer, description.version));
        }
        object["deformers"] = deformers;
        OrderedJson meshes = OrderedJson::array();
        for (const MeshDescription& mesh : part.meshes) meshes.push_back(meshJson(mesh, description.version));
        object["meshes"] = meshes;
        parts.push_back(object);
    }
    root["parts"] = parts;
    std::ostringstream out;
    // Starts at indent 0. print ends without a line break, so the final newline is added
    // afterwards.
    print(root, 0, out);
    out << "\n";
    return out.str();
}

}  // namespace tools
}  // namespace kinemo
