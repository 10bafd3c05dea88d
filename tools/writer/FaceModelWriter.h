#pragma once

#include <cstdint>
#include <vector>

#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {

// A small puppet that turns its head: one part with a face mesh on a warp
// deformer keyed on "PARAM_ANGLE_X" (-30, 0, 30), and the face texture, painted
// here. Used by the demo program and by the GL tests until the sample puppet
// arrives.
//
// Canvas FACE_CANVAS_SIZE x FACE_CANVAS_SIZE units. The warp deformer
// "D_FACE_WARP" (parent: the canvas) has FACE_GRID_CELLS x FACE_GRID_CELLS
// cells over the square from (FACE_GRID_LEFT, FACE_GRID_TOP), FACE_GRID_SIZE
// units wide. At PARAM_ANGLE_X = 0 the grid is regular; at -30 and 30 the inner
// grid points G(c, r) with FACE_MOVING_FIRST <= c, r <= FACE_MOVING_LAST move
// to the left or to the right, the middle ones furthest (FACE_TURN_SHIFT units),
// so the eyes, nose and mouth follow the turn. Every other grid point stays, and
// so do the cells of the grid's outer ring, where the face's outline lies.
//
// The face mesh "D_FACE" (texture number 0, parent "D_FACE_WARP") covers the
// warp's unit square with FACE_MESH_QUADS x FACE_MESH_QUADS quads, two
// triangles each, wound clockwise on the canvas; texture coordinates equal the
// local coordinates. Every triangle lies inside one grid cell.
const int FACE_CANVAS_SIZE = 512;
const float FACE_GRID_LEFT = 96.0f;
const float FACE_GRID_TOP = 96.0f;
const float FACE_GRID_SIZE = 320.0f;
const int FACE_GRID_CELLS = 6;
const int FACE_MOVING_FIRST = 2;
const int FACE_MOVING_LAST = 4;
const float FACE_TURN_SHIFT = 30.0f;
const int FACE_MESH_QUADS = 12;
const int FACE_TEXTURE_NO = 0;

// The face model's description (parameter, part, deformer, mesh) for a file of
// formatVersion (8 ... 10).
ModelImplDesc faceModelDesc(int formatVersion);

// The whole face model file.
void writeFaceModel(ModelWriter& writer, int formatVersion = 10);

// The face texture, size x size pixels (size at least 16), 4 bytes each
// (R, G, B, A), rows from the top down, colours premultiplied by alpha: a skin
// disc with eyes, brows, nose, cheeks and mouth on a transparent background.
std::vector<std::uint8_t> paintFaceTexture(int size);

}  // namespace kinemo
