/*
 * Translates a model description into the record descriptors of tools/writer and has them
 * serialized. The parameters come first, then each part with its deformers and meshes, every one
 * of which becomes an ObjectWriteFn built for the description's version. These functions collect
 * in a single model record, which is handed to writeModelFile at the end. Default opacities and
 * draw orders are sized from the pivots, not from the key forms given, so a mismatch stays in the
 * file for the loader to find.
 */
#include "tools/common/ModelDescriptionWriter.h"

#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace tools {

namespace {

// Shift and mask belong together: a composition of 3 becomes 0x06, while 16 would shift to 0x20
// and is masked to 0, so it cannot reach the culling bit.
const int COMPOSITION_SHIFT = 1;
const int COMPOSITION_MASK = 0x1E;
const int OPTION_NO_CULLING = 0x20;

std::vector<PivotsDesc> pivotsDesc(const std::vector<PivotDescription>& pivots) {
    std::vector<PivotsDesc> list;
    for (const PivotDescription& pivot : pivots) list.push_back({pivot.parameter, pivot.values});
    return list;
}

// The key forms the pivots call for: the product of the pivot counts, or 0 when
// that passes maxCount (the loader then refuses the key forms given).
std::size_t keyFormCountOf(const std::vector<PivotDescription>& pivots, std::size_t maxCount) {
    // Without pivots the product stays 1, a single key form.
    std::size_t count = 1;
    for (const PivotDescription& pivot : pivots) {
        // Returning here also keeps the division below from dividing by zero.
        if (pivot.values.empty()) return 0;
        // Dividing the limit avoids an overflow in the product. With maxCount 1048576 and count
        // 1024, a pivot of 1024 values still fits, but one of 1025 gives the quotient 1023 and
        // answers 0.
        if (count > maxCount / pivot.values.size()) return 0;
        count *= pivot.values.size();
    }
    return count;
}

// Default key values fill one entry per key form the pivots call for; the
// loader checks the key forms given against the same number.
const std::size_t MAX_DEFAULT_KEYS = 1u << 20;

std::string parentName(const ParentReference& parent) {
    // The writers write a null identifier for an empty name.
    return parent.hasParent ? parent.name : std::string();
}

ObjectWriteFn deformerWriter(const DeformerDescription& deformer, int version) {
    if (deformer.kind == DeformerDescription::Kind::WARP) {
        BDBoxGridDesc grid;
        grid.name = deformer.name;
        grid.parent = parentName(deformer.parent);
        grid.pivots = pivotsDesc(deformer.pivots);
        // Pivots of 3 and 2 values get six opacities of 1.0; past the limit the list is empty.
        grid.opacities = deformer.hasOpacities
                             ? deformer.opacities
                             : std::vector<float>(keyFormCountOf(deformer.pivots, MAX_DEFAULT_KEYS), 1.0f);
        grid.col = deformer.columns;
        grid.row = deformer.rows;
        grid.grids = deformer.grids;
        return bdBoxGrid(grid, version);
    }
    // Every kind other than WARP ends up here.
    BDAffineDesc affine;
    affine.name = deformer.name;
    affine.parent = parentName(deformer.parent);
    affine.pivots = pivotsDesc(deformer.pivots);
    affine.opacities = deformer.hasOpacities
                           ? deformer.opacities
                           : std::vector<float>(keyFormCountOf(deformer.pivots, MAX_DEFAULT_KEYS), 1.0f);
    for (const RotationKeyDescription& key : deformer.rotationKeys) {
        // The values are matched by position, so their order must follow the fields of the entry
        // type.
        affine.affines.push_back(
            {key.originX, key.originY, key.scaleX, key.scaleY, key.angle, key.reflectX, key.reflectY});
    }
    return bdAffine(affine, version);
}

// A first key form of 12 floats, x and y for each vertex, gives 6 points; a mesh without key forms
// gets 0.
ObjectWriteFn meshWriter(const MeshDescription& mesh, int version) {
    DDTextureDesc texture;
    texture.name = mesh.name;
    texture.parent = parentName(mesh.parent);
    texture.pivots = pivotsDesc(mesh.pivots);
    const std::size_t keyFormCount = keyFormCountOf(mesh.pivots, MAX_DEFAULT_KEYS);
    texture.drawOrders =
        mesh.hasDrawOrders ? mesh.drawOrders : std::vector<int>(keyFormCount, DEFAULT_DRAW_ORDER);
    texture.opacities = mesh.hasOpacities ? mesh.opacities : std::vector<float>(keyFormCount, 1.0f);
    texture.textureNo = mesh.texture;
    // The vertex count is the first key form's; the loader checks the rest against it.
    texture.numPts = mesh.keyForms.empty() ? 0 : static_cast<int>(mesh.keyForms[0].size() / 2);
    texture.indices = mesh.triangles;
    texture.keyForms = mesh.keyForms;
    texture.uvs = mesh.uvs;
    texture.optionFlag = ModelDescriptionWriter::meshOptionFlag(mesh);
    return ddTexture(texture, version);
}

}  // namespace

int ModelDescriptionWriter::meshOptionFlag(const MeshDescription& mesh) {
    int flag = (mesh.composition << COMPOSITION_SHIFT) & COMPOSITION_MASK;
    // The bit is set for culling off, so a plain mesh has the flag 0; composition 2 without
    // culling gives 0x24.
    if (!mesh.culling) flag |= OPTION_NO_CULLING;
    return flag;
}

// Only one output is assigned: *bytes on success, *message on failure.
bool ModelDescriptionWriter::write(const ModelDescription& description, std::vector<std::uint8_t>* bytes,
                                   std::string* message) {
    ModelImplDesc model;
    for (const ParameterDescription& parameter : description.parameters) {
        model.params.push_back(
            {parameter.name, parameter.minValue, parameter.maxValue, parameter.defaultValue});
    }
    for (const PartDescription& part : description.parts) {
        PartsDataDesc record;
        record.name = part.name;
        record.visible = part.visible;
        record.extraFlag = part.locked;
        for (const DeformerDescription& deformer : part.deformers) {
            record.deformers.push_back(deformerWriter(deformer, description.version));
        }
        for (const MeshDescription& mesh : part.meshes) {
            record.drawables.push_back(meshWriter(mesh, description.version));
        }
        model.parts.push_back(record);
    }
    model.canvasWidth = description.canvasWidth;
    model.canvasHeight = description.canvasHeight;

    ModelWriter writer;
    // This must be the same version the deformer and mesh functions above were built for.
    writeModelFile(writer, model, description.version);
    if (!writer.ok()) {
        *message = writer.errorMessage();
        return false;
    }
    *bytes = writer.bytes();
    return true;
}

}  // namespace tools
}  // namespace kinemo
