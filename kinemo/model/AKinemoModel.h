#pragma once

#include "kinemo/Kinemo.h"
#include "kinemo/memory/LDObject.h"

namespace kinemo {

class BReader;
class DrawParam;
class IDrawData;
class LDString;
template <class T>
class LDVector;
class ModelContext;
class ModelImpl;

// The object a host holds for one model: it loads the model file, owns the
// model's root record and its runtime context, and offers the whole public API:
// parameters by name (with weights), part opacities by index or name, the canvas
// size, drawable queries, render settings and the per-frame update and draw.
//
// A concrete model adds a renderer by answering it from getDrawParam(); without
// one, draw() draws nothing and the render settings change nothing (their
// queries answer false, 0 or -1).
//
// Model file: the bytes 'm', 'o', 'c', a format version byte (up to
// MAX_FORMAT_VERSION), the object stream whose first object is the root record
// (a ModelImpl), and from format version 8 the end mark 0x88888888. A file without
// the three magic bytes is read from its first byte as an object stream of
// version 0. Before a model takes a tree read from a file, the whole tree is
// checked (ModelValidator); a tree that fails is not loaded.
class AKinemoModel : public LDObject {
public:
    // Results of loading.
    static const int LOAD_SUCCESS = 0;
    static const int LOAD_ERROR_NOT_INITIALIZED = 1000;  // Kinemo::init has not run
    static const int LOAD_ERROR_FILE = 1001;             // the file cannot be read
    static const int LOAD_ERROR_VERSION = 2000;          // format version above MAX_FORMAT_VERSION
    static const int LOAD_ERROR_END_MARK = 2001;         // the end mark after the root is missing
    static const int LOAD_ERROR_MALFORMED = 2002;        // the tree failed its checks
    // Newest format version this library reads.
    static const int MAX_FORMAT_VERSION = 10;
    // First format version with an end mark (and with option bits in meshes).
    static const int END_MARK_FORMAT_VERSION = 8;
    // The end mark: the int 0x88888888.
    static const int END_MARK = static_cast<int>(0x88888888u);
    // Parts-group entries: parameter names made of this many characters of prefix
    // ("VISIBLE:") followed by the part's identifier; at most MAX_PARTS_GROUP_SIZE
    // entries of a group are used.
    static const int PARTS_GROUP_PREFIX_LENGTH = 8;
    static const int MAX_PARTS_GROUP_SIZE = 999;

    // Live models in the process (constructor +1, destructor -1); nothing reads it
    // back for decisions.
    static int INSTANCE_COUNT;

    // No root record yet; creates the runtime context (from the temporary memory).
    AKinemoModel();
    // Deletes modelImpl, then modelContext.
    virtual ~AKinemoModel();

    // ---- Virtual operations, in slot order --------------------------------------

    // Builds the runtime context again from the root record (ModelContext::init).
    virtual void init();
    // Recomputes the model for the current parameters (ModelContext::update); once
    // a frame, before draw.
    virtual void update();
    // Draws the model with the renderer of getDrawParam(); does nothing when there
    // is none.
    virtual void draw();
    // A new texture number above the model's own; -1 here (no renderer).
    virtual int generateModelTextureNo();
    // Gives a generated texture number back; nothing here.
    virtual void releaseModelTextureNo(int no);
    // The renderer of this model, owned by the model; null here.
    virtual DrawParam* getDrawParam();
    // Index of the drawable named id in the context's drawable list; -1 when no
    // drawable has that name (id null: the empty name).
    virtual int getDrawDataIndex(const char* id);
    // The drawable at index of the drawable list (not owned by the caller); null
    // for an index outside the list.
    virtual IDrawData* getDrawData(int index);
    // The vertices of the textured mesh at index in canvas space ((x, y) pairs,
    // owned by the model; with vertex double buffering, the array the next frame
    // writes into), its vertex count stored through pointCount (may be null).
    // Null when index lies outside the list or the drawable is no textured mesh;
    // pointCount is then left alone.
    virtual float* getTransformedPoints(int index, int* pointCount);
    // The triangle index array of the textured mesh at index (three per triangle,
    // owned by the mesh), its triangle count stored through polygonCount (may be
    // null). Null under the same conditions as getTransformedPoints.
    virtual unsigned short* getIndexArray(int index, int* polygonCount);

    // ---- Loading ----------------------------------------------------------------

    // Loads the model file held in data[0 ... size - 1] (not owned, not kept) into
    // model (not null). Answers LOAD_SUCCESS, LOAD_ERROR_VERSION,
    // LOAD_ERROR_END_MARK or LOAD_ERROR_MALFORMED, each failure after its error
    // block. On success the model holds the new tree (its previous one deleted)
    // and a freshly built context; on failure the model is as it was, nothing read
    // is kept, and the process-wide draw-order range is as before the call. On
    // success the range is widened by the drawables of the new tree only, not by
    // objects the reader read and the records dropped.
    static int loadModel_exe(AKinemoModel* model, const void* data, int size);
    // Loads the whole file at path (UtFile::loadFile) with the byte variant;
    // LOAD_ERROR_FILE, after an error block, when it cannot be read.
    static int loadModel_exe(AKinemoModel* model, const LDString& path);

    // Reads the file header at the reader's position and answers the format
    // version. Without the magic bytes 'm', 'o', 'c' it prints a warning, steps back
    // to where it started (by the bytes it could really read, which are fewer than
    // three when the data is shorter) and answers 0.
    static int readFormatVersion(BReader& reader);

    // What the static loaders of the concrete models do: creates a new Model (from
    // the temporary memory), loads into it and answers it; on failure stores the
    // result with Kinemo::setError, deletes the model and answers null. The caller
    // owns the answer.
    // Before Kinemo::init (or after the last dispose) nothing is loaded: an error
    // block says so and the result is LOAD_ERROR_NOT_INITIALIZED.
    template <class Model>
    static Model* newLoadedModel(const void* data, int size) {
        if (!libraryStarted()) return nullptr;
        Model* model = new Model();
        if (model == nullptr) return nullptr;
        return keepLoaded(model, loadModel_exe(model, data, size)) ? model : nullptr;
    }
    template <class Model>
    static Model* newLoadedModel(const LDString& path) {
        if (!libraryStarted()) return nullptr;
        Model* model = new Model();
        if (model == nullptr) return nullptr;
        return keepLoaded(model, loadModel_exe(model, path)) ? model : nullptr;
    }

    // Deletes the current root record, if any, and takes ownership of impl (may be
    // null). Handing in the record already held changes nothing. The context's
    // runtime state is dropped first (ModelContext::release), since it points into
    // the old record; call init() to build it from the new one.
    void setModelImpl(ModelImpl* impl);
    // The root record; when none was set yet, creates an empty one (ModelImpl::initDirect)
    // and keeps it. Owned by the model; null only when memory ran out.
    ModelImpl* getModelImpl();
    // The runtime state; owned by the model; null only when memory ran out.
    ModelContext* getModelContext() { return modelContext; }

    // ---- Parameters (by name; a name the model does not define is created with
    // ---- value 0 and limits -1000000 ... 1000000) ---------------------------------

    // The current value.
    float getParamFloat(const char* id);
    // Sets the value, blended from the current one: weight 1 stores value,
    // otherwise (1 - weight) x current + value x weight. NaN becomes 0, then the
    // value is clamped into the parameter's limits.
    void setParamFloat(const char* id, float value, float weight = 1.0f);
    // current + value x weight, stored as setParamFloat stores.
    void addToParamFloat(const char* id, float value, float weight = 1.0f);
    // current x (1 + (mult - 1) x weight), stored as setParamFloat stores.
    void multParamFloat(const char* id, float mult, float weight = 1.0f);
    // Copies every value to the saved copy, and back (ModelContext::saveParam / loadParam).
    void saveParam();
    void loadParam();

    // ---- Parameter look-ups that create nothing ------------------------------------

    // What a host may ask about one parameter.
    struct ParamInfo {
        const char* name;    // interned, valid until Kinemo::dispose; "" for a definition without a name
        float minValue;      // lower limit
        float maxValue;      // upper limit
        float defaultValue;  // the value the model file starts it with; 0 for a parameter created by name
    };

    // Number of parameters: those the model file defines, in file order, then
    // those created by reading or writing a name the file does not define.
    int getParamCount();
    // Index (0 ... getParamCount() - 1) of the parameter named id, the latest one
    // when several have the name; -1 when there is none (id null: -1). Unlike
    // the operations above it never creates a parameter, so a misspelt name
    // shows as -1.
    int findParamIndex(const char* id);
    // Fills *info (not null) for the parameter at index and answers true; false,
    // leaving *info alone, for an index outside the list.
    bool getParamInfo(int index, ParamInfo* info);

    // ---- Parts ----------------------------------------------------------------

    // Opacity of the part at index of the context's part list (unclamped); an
    // index outside the list changes nothing, and reads 0.
    void setPartsOpacity(int index, float opacity);
    float getPartsOpacity(int index);
    // The same by part identifier; a name that no part has changes nothing and
    // reads 0.
    void setPartsOpacity(const char* id, float opacity);
    float getPartsOpacity(const char* id);

    // Makes exactly one part of a group visible, fading by t per call. paramGroup
    // is an array of parameter names ended by a null entry (at most
    // MAX_PARTS_GROUP_SIZE used); each name is PARTS_GROUP_PREFIX_LENGTH characters
    // of prefix followed by the identifier of the part it controls (a shorter
    // name controls no part). An entry is visible when its parameter is not 0.
    // t = 0: every entry's part gets opacity 1 when visible, else 0. Otherwise the
    // first visible entry's part fades in by 2 x t and the others fade out; with no
    // visible entry the first one is made visible (and saved) and shown fully.
    void setupPartsOpacityGroup_alphaImpl(const char** paramGroup, float t);

    // ---- Textures -------------------------------------------------------------

    // The distinct texture numbers the model's textured meshes draw with
    // (a negative number in the file draws as 1), ascending. Writes the first
    // min(count, capacity) of them to numbers (may be null when capacity is 0)
    // and answers their count, so a call with capacity 0 sizes the buffer.
    int getTextureNumbers(int* numbers, int capacity);

    // ---- Canvas ---------------------------------------------------------------

    // The root record's canvas size in model units; 0 without a root record.
    float getCanvasWidth();
    float getCanvasHeight();

    // ---- Render settings (through getDrawParam(); without a renderer they change
    // ---- nothing and answer false or 0) -------------------------------------------

    void setPremultipliedAlpha(bool enabled);
    bool isPremultipliedAlpha();
    // Maximum anisotropy of texture filtering; n <= 0 stores 1.
    void setAnisotropy(int n);
    int getAnisotropy();

protected:
    // The root record of the loaded model; owned; null until loaded or asked for.
    ModelImpl* modelImpl;
    // The runtime state; owned; created by the constructor.
    ModelContext* modelContext;

private:
    // Steps of loading.
    static bool readEndMark(BReader& reader);
    static bool checkTree(ModelImpl* root);
    // Widens the process-wide draw-order range by the draw-order keys of every
    // drawable of a checked tree.
    static void widenDrawOrderRange(ModelImpl& root);
    // On a failed result: Kinemo::setError(result) and deletes model. Answers
    // whether the model was kept.
    static bool keepLoaded(AKinemoModel* model, int result);
    // Whether the library runs; if not, prints why nothing is loaded and stores
    // LOAD_ERROR_NOT_INITIALIZED with Kinemo::setError.
    static bool libraryStarted();

    // Steps of the parameter and part operations.
    int paramIndexOf(const char* id);
    void storeParamFloat(int index, float value);
    float defaultParamValue(int index);
    static void insertSortedOnce(LDVector<int>& numbers, int number);
    int partsIndexOf(const char* id);
    int partsIndexOfGroupEntry(const char* paramName);
    void showOnlyVisibleGroupEntries(const char** paramGroup, int entryCount);
    void fadeToVisibleGroupEntry(const char** paramGroup, int entryCount, float t);
    static int groupEntryCount(const char** paramGroup);

    AKinemoModel(const AKinemoModel&) = delete;
    AKinemoModel& operator=(const AKinemoModel&) = delete;
};

}  // namespace kinemo
