/*
 * Walks a loaded model tree and copies it into a ModelDescription that owns its data: parameters
 * first, then each part with its deformers and meshes. Small helpers turn ids, lists and raw float
 * arrays into strings and vectors and treat a null source as empty, so optional data needs no
 * checks at the point of use. Pointers are built on the way down, and they number the elements as
 * they stand in the description. A separate function reads the version from the file's bytes,
 * because describe takes it as an argument.
 */
#include "tools/common/ModelDescriptionFromModel.h"

#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDBoxGrid.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {
namespace tools {

namespace {

// A template because the id classes differ in type and share only c_str(). The characters are
// copied, so the result does not depend on the id afterwards.
template <class Id>
std::string nameOf(Id* id) {
    return id != nullptr ? std::string(id->c_str()) : std::string();
}

// Keeps a null id apart from a named canvas: both count as the canvas, but only the named one is
// written out as a parent.
ParentReference parentOf(BaseDataID* id) {
    ParentReference parent;
    parent.hasParent = id != nullptr;
    parent.name = nameOf(id);
    return parent;
}

// Counting a null list as empty lets the loops below run zero times instead of testing each list
// first.
template <class T>
int sizeOf(const LDVector<T>* list) {
    return list != nullptr ? list->size() : 0;
}

std::vector<float> floatsOf(const LDVector<float>* list) {
    std::vector<float> values;
    for (int i = 0; i < sizeOf(list); ++i) values.push_back((*list)[i]);
    return values;
}

// count is in floats, not points: 4 vertices need 8.
std::vector<float> floatsOf(const float* values, int count) {
    return values != nullptr ? std::vector<float>(values, values + count) : std::vector<float>();
}

// The order of the manager's entries is kept, since the first parameter varies fastest in the key
// forms.
std::vector<PivotDescription> pivotsOf(PivotManager* manager, const std::string& pointer) {
    std::vector<PivotDescription> pivots;
    if (manager == nullptr) return pivots;
    for (int i = 0; i < manager->getParamPivotsCount(); ++i) {
        ParamPivots* source = manager->getParamPivots(i);
        PivotDescription pivot;
        pivot.pointer = pointer + "/pivots/" + std::to_string(i);
        pivot.parameter = nameOf(source->getParamID());
        pivot.values = floatsOf(source->getPivotValues(), source->getPivotCount());
        pivots.push_back(pivot);
    }
    return pivots;
}

DeformerDescription describeDeformer(IBaseData& source, const std::string& pointer) {
    DeformerDescription deformer;
    deformer.pointer = pointer;
    deformer.name = nameOf(source.getBaseDataID());
    deformer.parent = parentOf(source.getTargetBaseDataID());
    // Presence follows the list itself, not the format version; the JSON writer applies the
    // version when it decides whether to write opacities.
    deformer.hasOpacities = source.getPivotOpacity() != nullptr;
    deformer.opacities = floatsOf(source.getPivotOpacity());
    if (source.getType() == BDBoxGrid::TYPE_BOX_GRID) {
        BDBoxGrid& grid = static_cast<BDBoxGrid&>(source);
        deformer.kind = DeformerDescription::Kind::WARP;
        deformer.columns = grid.getCol();
        deformer.rows = grid.getRow();
        deformer.pivots = pivotsOf(grid.getPivotManager(), pointer);
        // Two floats per grid point: 2 by 3 cells have 3 * 4 = 12 points, so each key form is
        // copied as 24 floats.
        const int floatCount = 2 * BDBoxGrid::gridPointCount(grid.getCol(), grid.getRow());
        for (int k = 0; k < sizeOf(grid.getPivotPoints()); ++k) {
            deformer.grids.push_back(floatsOf((*grid.getPivotPoints())[k], floatCount));
        }
    } else {
        // Whatever is not a box grid is cast to BDAffine unchecked, so a further deformer type
        // would need its own branch before this one.
        BDAffine& affine = static_cast<BDAffine&>(source);
        deformer.kind = DeformerDescription::Kind::ROTATION;
        deformer.pivots = pivotsOf(affine.getPivotManager(), pointer);
        for (int k = 0; k < sizeOf(affine.getAffines()); ++k) {
            const AffineEnt& key = *(*affine.getAffines())[k];
            // The values fill RotationKeyDescription by position. Reordering its fields would
            // still compile but put floats in the wrong places.
            deformer.rotationKeys.push_back({key.originX, key.originY, key.scaleX, key.scaleY,
                                             key.rotationDeg, key.reflectX, key.reflectY});
        }
    }
    return deformer;
}

MeshDescription describeMesh(DDTexture& source, const std::string& pointer, int formatVersion,
                             std::vector<std::string>* notes) {
    MeshDescription mesh;
    mesh.pointer = pointer;
    mesh.name = nameOf(source.getDrawDataID());
    mesh.parent = parentOf(source.getTargetBaseDataID());
    mesh.pivots = pivotsOf(source.getPivotManager(), pointer);
    mesh.texture = source.getTextureNo();
    mesh.hasDrawOrders = true;
    for (int k = 0; k < sizeOf(source.getPivotDrawOrder()); ++k) {
        mesh.drawOrders.push_back((*source.getPivotDrawOrder())[k]);
    }
    mesh.hasOpacities = true;
    mesh.opacities = floatsOf(source.getPivotOpacity());
    int polygonCount = 0;
    // The call also sets polygonCount. It counts triangles, so 4 triangles give 12 indices to
    // copy.
    const unsigned short* indices = source.getIndexArray(&polygonCount);
    for (int k = 0; indices != nullptr && k < 3 * polygonCount; ++k) mesh.triangles.push_back(indices[k]);
    // One count serves both arrays below, because a vertex has two floats in each: (u, v) and (x,
    // y).
    const int floatCount = source.getPointFloatCount();
    mesh.uvs = floatsOf(source.getUvs(), floatCount);
    for (int k = 0; k < sizeOf(source.getPivotPoints()); ++k) {
        mesh.keyForms.push_back(floatsOf((*source.getPivotPoints())[k], floatCount));
    }
    // For older versions the has flags stay false, so neither option is presented as something the
    // file stored.
    if (formatVersion >= FIRST_VERSION_WITH_MESH_OPTIONS) {
        mesh.hasComposition = mesh.hasCulling = true;
        mesh.composition = source.getColorCompositionType();
        mesh.culling = source.isCulling();
        // notes is dereferenced only here, so it must be non-null whenever a mesh can carry an
        // option value.
        if ((source.getOptionFlag() & DDTexture::OPTION_FLAG_HAS_VALUE) != 0) {
            notes->push_back("mesh \"" + mesh.name + "\" has the option value " +
                             std::to_string(source.getOptionValue()) + ", which a description cannot hold");
        }
    }
    return mesh;
}

}  // namespace

// Notes are appended to what the caller already has in the list. The tree is only read through its
// getters.
ModelDescription ModelDescriptionFromModel::describe(ModelImpl& root, int formatVersion,
                                                     std::vector<std::string>* notes) {
    ModelDescription description;
    description.version = formatVersion;
    description.canvasWidth = root.getCanvasWidth();
    description.canvasHeight = root.getCanvasHeight();
    LDVector<ParamDefFloat*>* definitions =
        root.getParamDefSet() != nullptr ? root.getParamDefSet()->getParamDefList() : nullptr;
    for (int i = 0; i < sizeOf(definitions); ++i) {
        ParamDefFloat* definition = (*definitions)[i];
        if (definition == nullptr) continue;
        ParameterDescription parameter;
        // Numbered by what has been collected, not by i: if definition 1 of 3 is null, the other
        // two become /parameters/0 and /parameters/1.
        parameter.pointer = "/parameters/" + std::to_string(description.parameters.size());
        parameter.name = nameOf(definition->getParamID());
        parameter.minValue = definition->getMinValue();
        parameter.maxValue = definition->getMaxValue();
        parameter.defaultValue = definition->getDefaultValue();
        description.parameters.push_back(parameter);
    }
    LDVector<PartsData*>* parts = root.getPartsDataList();
    for (int i = 0; i < sizeOf(parts); ++i) {
        // Unlike parameter definitions, the entries of the part, deformer and drawable lists are
        // dereferenced without a null test, so the tree must hold none.
        PartsData& source = *(*parts)[i];
        PartDescription part;
        part.pointer = "/parts/" + std::to_string(i);
        part.name = nameOf(source.getPartsDataID());
        part.visible = source.isVisible();
        part.locked = source.getExtraFlag();
        for (int j = 0; j < sizeOf(source.getBaseDataList()); ++j) {
            part.deformers.push_back(describeDeformer(*(*source.getBaseDataList())[j],
                                                      part.pointer + "/deformers/" + std::to_string(j)));
        }
        for (int j = 0; j < sizeOf(source.getDrawDataList()); ++j) {
            IDrawData& drawable = *(*source.getDrawDataList())[j];
            // The loader accepts only textured meshes as drawables.
            if (drawable.getType() != DDTexture::TYPE_DD_TEXTURE) continue;
            // The size before the push is the new mesh's index, so a skipped drawable leaves no
            // gap in the pointers.
            part.meshes.push_back(describeMesh(static_cast<DDTexture&>(drawable),
                                               part.pointer + "/meshes/" + std::to_string(part.meshes.size()),
                                               formatVersion, notes));
        }
        description.parts.push_back(part);
    }
    return description;
}

// The size test comes first so that short input never reaches the indexing. The bytes 'm', 'o',
// 'c', 10 give 10.
int ModelDescriptionFromModel::formatVersionOf(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes[0] != 'm' || bytes[1] != 'o' || bytes[2] != 'c') return 0;
    return bytes[3];
}

}  // namespace tools
}  // namespace kinemo
