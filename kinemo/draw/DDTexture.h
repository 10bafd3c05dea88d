#pragma once

#include "kinemo/draw/IDrawData.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BReader;
class DDTextureContext;
class DrawParam;
class IBaseContext;
class IBaseData;
class IDrawContext;
class MemoryParam;
class ModelContext;

// The textured mesh: a triangle mesh with fixed texture coordinates whose vertex
// positions are key-framed. Each frame it blends its vertices for the current
// parameters (only in frames whose parameters changed), maps them through its
// parent deformer into canvas space, and hands them with its triangle list,
// texture number, opacity and colour composition to DrawParam::drawTexture.
//
// File layout (class number 70), after the drawable base:
//   textureNo, numPts, numPolygons         three untagged ints
//   indexArray                             tagged int array (tag 25), read as unsigned shorts
//   pivotPoints                            tagged vector (tag 15) of float arrays (tag 27),
//                                          one per key form
//   uvs                                    tagged float array (tag 27)
//   from format version 8: optionFlag      untagged int; when bit 0 is set one more
//                                          untagged int follows (optionValue)
// The index and texture-coordinate arrays are allocated as GPU memory of the
// MemoryParam handed to readV2, the key forms as its current type.
//
// The record is shared model data; the per-model state lives in a
// DDTextureContext made by init(). The only field that changes after loading is
// textureNo (a negative number is replaced by 1 when the mesh is first drawn).
class DDTexture : public IDrawData {
public:
    // Class number of the textured mesh in the model file.
    static const int CLASS_NO = 70;
    // What getType() answers for a textured mesh.
    static const int TYPE_DD_TEXTURE = 2;

    // Option bits of the file (format version 8 on).
    static const int OPTION_FLAG_HAS_VALUE = 0x01;         // an int (optionValue) follows
    static const int OPTION_FLAG_COMPOSITION_MASK = 0x1E;  // bits 1 ... 4: colorCompositionType
    static const int OPTION_FLAG_COMPOSITION_SHIFT = 1;
    static const int OPTION_FLAG_NO_CULLING = 0x20;  // draw without back-face culling

    // Colour composition types known to the renderer; 0 ... 15 can be stored.
    static const int COLOR_COMPOSITION_NORMAL = 0;
    static const int COLOR_COMPOSITION_ADD = 1;
    static const int COLOR_COMPOSITION_MULTIPLY = 2;

    // Live textured meshes (constructor +1, destructor -1); nothing reads it back
    // for decisions.
    static int INSTANCE_COUNT;

    // No texture (-1), no vertices, no triangles, normal composition, culling on.
    DDTexture();
    // Frees indexArray, every key form of pivotPoints (last to first) and the
    // vector, and uvs; then the base deletes its own fields.
    virtual ~DDTexture();

    // Reads the drawable base, then the mesh's own fields (see the class comment).
    // A field that receives an object of another kind stays null; a key form that
    // is not a float array of 2 x numPts floats arrives as a null entry.
    void readV2(BReader& reader, MemoryParam* memParam) override;

    // For a mesh built in code: a new empty PivotManager (its list from memParam).
    void initDirect(MemoryParam* memParam);

    // A new DDTextureContext in ctx's MemoryParam with its vertex arrays as GPU
    // memory: interpolatedPoints always, transformedPoints only when the mesh has
    // a parent deformer, drawPoints only when Kinemo::flag_vertexDoubleBufferEnabled
    // is set now. Null when memory ran out (nothing is kept then). The caller owns it.
    IDrawContext* init(ModelContext& ctx) override;

    // Blends draw order, opacity and vertices for the current parameters, unless
    // the parameters did not change since the last blend. With double buffering
    // the first unchanged frame blends once more, so both alternating arrays end
    // up holding the final vertices.
    void setupInterpolate(ModelContext& ctx, IDrawContext* context) override;

    // Maps the blended vertices through the parent deformer (when in range and
    // the mesh has one) and chooses the array the renderer gets this frame.
    void setupTransform(ModelContext& ctx, IDrawContext* context) override;
    // Counts the unchanged frame and chooses the output array; nothing else
    // would change.
    void repeatSettledFrame(ModelContext& ctx, IDrawContext* context) override;

    // Hands the mesh to drawParam.drawTexture with opacity
    // (own x part) x parent opacity, after setting drawParam.culling. Nothing
    // when the mesh is out of range.
    void draw(DrawParam& drawParam, ModelContext& ctx, IDrawContext* context) override;

    // TYPE_DD_TEXTURE.
    int getType() override;
    // Empty: the mesh takes no depth value.
    void setZ_TestImpl(ModelContext& ctx, IDrawContext* context, float z) override;

    // The triangle index array (3 x numPolygons indices; owned by the mesh, may be
    // null), with numPolygons stored through polygonCount (may be null).
    unsigned short* getIndexArray(int* polygonCount);

    // Texture number handed to the renderer; -1 when the file gave none.
    int getTextureNo() const { return textureNo; }
    // Number of vertices.
    int getNumPoints() const { return numPts; }
    // Number of triangles.
    int getNumPolygons() const { return numPolygons; }
    // Option bits from the file; 0 before format version 8.
    int getOptionFlag() const { return optionFlag; }
    // The int that follows the option bits when bit 0 is set; 0 otherwise. Not consulted.
    int getOptionValue() const { return optionValue; }
    // One vertex array per key form (2 x numPts floats each, parent's local
    // space); owned with its arrays; null when the file gave none.
    LDVector<float*>* getPivotPoints() { return pivotPoints; }
    // 2 x numPts texture coordinates (u, v per vertex); owned; may be null.
    const float* getUvs() const { return uvs; }
    // 0 normal, 1 additive, 2 multiplicative (0 ... 15 can be stored).
    int getColorCompositionType() const { return colorCompositionType; }
    // Whether the mesh is drawn with back-face culling.
    bool isCulling() const { return culling; }

    // Number of indices indexArray holds as read from the file (a sound mesh has
    // 3 x numPolygons).
    int getIndexArrayCount() const { return indexArrayCount; }
    // The largest of those indices, 0 when there are none.
    unsigned short getLargestIndex() const { return largestIndex; }
    // Number of floats uvs holds as read from the file (a sound mesh has 2 x numPts).
    int getUvsCount() const { return uvsCount; }

    // The number of floats one key form and the texture coordinates need:
    // 2 x numPts; -1 when numPts is negative or too large for a buffer.
    int getPointFloatCount() const;

private:
    void readMeshArrays(BReader& reader, MemoryParam* memParam);
    void readOptions(BReader& reader);
    void freeArrays();

    // Steps of the per-frame work.
    bool needsBlend(ModelContext& ctx, DDTextureContext* context);
    // Counts a frame whose key values did not move; true when it must still
    // blend (into the second array of double buffering).
    bool countUnchangedFrame(DDTextureContext* context);
    void transformThroughParent(ModelContext& ctx, DDTextureContext* context);
    // Maps the blended vertices through the parent unless the array this frame
    // writes into already holds them for the same inputs.
    void mapThroughParent(ModelContext& ctx, IBaseData* parent, IBaseContext* parentContext,
                          DDTextureContext* context);
    void chooseOutputArray(DDTextureContext* context);
    // Whether this frame's points, the texture coordinates and opacity are all
    // finite; the first time they are not, prints a warning naming the mesh.
    bool drawnValuesFinite(DDTextureContext* context, float opacity);

    // Texture number handed to the renderer; -1 until read.
    int textureNo;
    // Number of vertices.
    int numPts;
    // Number of triangles.
    int numPolygons;
    // Option bits from the file (0 for files before format version 8).
    int optionFlag;
    // Present in the file when option bit 0 is set; kept, not consulted.
    int optionValue;
    // 3 x numPolygons vertex indices, three per triangle; owned (UtMemory::free_exe);
    // GPU memory of the model's records.
    unsigned short* indexArray;
    // One vertex array per key form, 2 x numPts floats each (x0, y0, x1, y1, ...)
    // in the parent's local space; the vector and its arrays are owned.
    LDVector<float*>* pivotPoints;
    // 2 x numPts texture coordinates; owned (UtMemory::free_exe); GPU memory.
    float* uvs;
    // 0 normal, 1 additive, 2 multiplicative.
    int colorCompositionType;
    // Draw with back-face culling.
    bool culling;
    // Number of indices that arrived in indexArray.
    int indexArrayCount;
    // Number of floats that arrived in uvs.
    int uvsCount;
    // The largest index in indexArray, 0 when it holds none.
    unsigned short largestIndex;

    DDTexture(const DDTexture&) = delete;
    DDTexture& operator=(const DDTexture&) = delete;
};

}  // namespace kinemo
