#pragma once

#include <string>
#include <vector>

namespace kinemo {
namespace tools {

// A model as kinemo-pack reads it from JSON and kinemo-inspect writes it back:
// everything a model file holds, in the file's order, with the numbers as the
// file stores them (floats in single precision). docs/model-json.md describes
// the JSON form; ModelDescriptionJson reads and writes it, ModelDescriptionWriter
// turns a description into model-file bytes, and ModelDescriptionFromModel
// describes a loaded model.
//
// Every element remembers its JSON pointer ("/parts/0/meshes/1"), so checks can
// name the place of a problem; descriptions made from a loaded model get the
// pointers their JSON form will have.

// Parent name that makes the canvas the parent of a deformer or mesh.
extern const char* const CANVAS_PARENT_NAME;

// Oldest and newest format version the tools write, and the default.
const int OLDEST_WRITTEN_VERSION = 7;
const int NEWEST_WRITTEN_VERSION = 10;
// From this version meshes store composition and culling.
const int FIRST_VERSION_WITH_MESH_OPTIONS = 8;
// From this version deformers store opacity keys and rotation keys mirror flags.
const int FIRST_VERSION_WITH_DEFORMER_OPACITY = 10;

// A float parameter: its range and the value it starts with.
struct ParameterDescription {
    std::string pointer;
    std::string name;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
};

// The key values of one parameter for one deformer or mesh, ascending.
struct PivotDescription {
    std::string pointer;
    std::string parameter;
    std::vector<float> values;
};

// One key form of a rotation deformer: origin in the parent's space, scale
// (the deformer applies scaleX to both axes; scaleY is stored and blended),
// rotation in degrees, mirror flags (format version 10 on).
struct RotationKeyDescription {
    float originX = 0.0f;
    float originY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    bool reflectX = false;
    bool reflectY = false;
};

// Where a deformer or mesh hangs: a deformer's name, "DST_BASE" (the canvas),
// or no identifier at all (also the canvas; hasParent false).
struct ParentReference {
    bool hasParent = false;
    std::string name;
    // True when the parent is the canvas, named or not.
    bool isCanvas() const { return !hasParent || name == CANVAS_PARENT_NAME; }
};

struct DeformerDescription {
    enum class Kind { ROTATION, WARP };

    std::string pointer;
    Kind kind = Kind::WARP;
    std::string name;
    ParentReference parent;
    // The parameters it depends on; the first varies fastest in the key forms.
    std::vector<PivotDescription> pivots;
    // Warp: cells across and down; one grid of 2 (columns + 1) (rows + 1) floats
    // per key form, point (c, r) at floats 2k, 2k + 1 with k = c + r (columns + 1).
    int columns = 1;
    int rows = 1;
    std::vector<std::vector<float>> grids;
    // Rotation: one key per key form.
    std::vector<RotationKeyDescription> rotationKeys;
    // Opacity per key form (format version 10 on); empty writes 1 for each.
    bool hasOpacities = false;
    std::vector<float> opacities;

    // Key forms the description holds (grids or rotation keys).
    int keyFormCount() const {
        return static_cast<int>(kind == Kind::WARP ? grids.size() : rotationKeys.size());
    }
};

// A textured triangle mesh. The vertex count is the number of points of the
// first key form; texture coordinates give one (u, v) pair per vertex.
struct MeshDescription {
    std::string pointer;
    std::string name;
    ParentReference parent;
    std::vector<PivotDescription> pivots;
    int texture = 0;
    // One draw order and one opacity per key form; empty writes 500 and 1.0.
    bool hasDrawOrders = false;
    std::vector<int> drawOrders;
    bool hasOpacities = false;
    std::vector<float> opacities;
    // Three vertex indices per triangle.
    std::vector<int> triangles;
    std::vector<float> uvs;
    // One vertex array (x, y per vertex) per key form, in the parent's space.
    std::vector<std::vector<float>> keyForms;
    // 0 normal, 1 additive, 2 multiplicative; up to 15 can be stored (format
    // version 8 on, like culling).
    bool hasComposition = false;
    int composition = 0;
    bool hasCulling = false;
    bool culling = true;
};

struct PartDescription {
    std::string pointer;
    std::string name;
    bool visible = true;
    // The part's first flag bit: stored, not consulted by the runtime.
    bool locked = false;
    std::vector<DeformerDescription> deformers;
    std::vector<MeshDescription> meshes;
};

struct ModelDescription {
    int version = NEWEST_WRITTEN_VERSION;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::vector<ParameterDescription> parameters;
    std::vector<PartDescription> parts;
};

// Default draw order of a mesh's key forms when the description gives none.
const int DEFAULT_DRAW_ORDER = 500;

// A problem with a description: where (a JSON pointer, or "" for the whole
// text), with the line and column for syntax errors (0 when none), and what.
struct DescriptionProblem {
    std::string pointer;
    int line = 0;
    int column = 0;
    std::string message;

    // "POINTER: MESSAGE", "LINE:COLUMN: MESSAGE" or "MESSAGE".
    std::string toString() const;
};

}  // namespace tools
}  // namespace kinemo
