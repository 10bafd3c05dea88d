#pragma once

#include <string>
#include <vector>

#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {

// A textured mesh (class 70) as the model file holds it: the drawable base
// (identifier, parent identifier, pivot manager, the reserved int, draw-order and
// opacity keys), then the texture number, the vertex and triangle counts, the
// index array, one vertex array per key form and the texture coordinates, and
// from format version 8 the option bits (with one more int when bit 0 is set).
//
//   DDTextureDesc mesh;
//   mesh.name = "D_FACE";
//   mesh.drawOrders = {500};
//   mesh.opacities = {1.0f};
//   mesh.indices = {0, 1, 2};
//   mesh.keyForms = {{0, 0, 100, 0, 0, 100}};
//   mesh.uvs = {0, 0, 1, 0, 0, 1};
//   part.drawables.push_back(ddTexture(mesh, 10));
//
// The counts follow the arrays unless set; set them, or give arrays of other
// lengths, to make a broken mesh on purpose.
struct DDTextureDesc {
    std::string name;                  // drawable identifier (tag 50)
    std::string parent;                // parent deformer identifier (tag 51); "" writes null
    std::vector<PivotsDesc> pivots;    // the parameters the mesh depends on
    // When set, writes the object that stands in the pivot manager's place instead
    // of the manager of `pivots` (for broken files: null, another record, ...).
    ObjectWriteFn pivotManagerOverride;
    int reservedValue = 0;
    std::vector<int> drawOrders;       // one per key form
    std::vector<float> opacities;      // one per key form
    int textureNo = 0;
    int numPts = -1;                   // -1 writes uvs.size() / 2
    int numPolygons = -1;              // -1 writes indices.size() / 3
    std::vector<int> indices;          // three per triangle
    std::vector<std::vector<float>> keyForms;  // one vertex array (x, y per vertex) per key form
    std::vector<float> uvs;            // u, v per vertex
    int optionFlag = 0;                // written from format version 8
    int optionValue = 0;               // written after optionFlag when its bit 0 is set
};

// Writes the mesh as one tagged record for a file of formatVersion and answers its
// index in the reader's table.
int writeDDTexture(ModelWriter& writer, const DDTextureDesc& mesh, int formatVersion);

// The mesh as an element of PartsDataDesc::drawables.
ObjectWriteFn ddTexture(const DDTextureDesc& mesh, int formatVersion);

}  // namespace kinemo
