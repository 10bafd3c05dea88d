#pragma once

#include "kinemo/memory/LDObject.h"

namespace kinemo {

class DrawParam;
class ModelContext;
class ModelImpl;

// The object a host holds for one model: it owns the model's root record and its
// runtime context, and drives the per-frame update and draw. A concrete model
// adds a renderer by answering it from getDrawParam(); without one, draw() draws
// nothing.
class AKinemoModel : public LDObject {
public:
    // Live models in the process (constructor +1, destructor -1); nothing reads it
    // back for decisions.
    static int INSTANCE_COUNT;

    // No root record yet; creates the runtime context (from the temporary memory).
    AKinemoModel();
    // Deletes modelImpl, then modelContext.
    virtual ~AKinemoModel();

    // Builds the runtime context again from the root record (ModelContext::init).
    virtual void init();
    // Recomputes the model for the current parameters (ModelContext::update); once
    // a frame, before draw.
    virtual void update();
    // Draws the model with the renderer of getDrawParam(); does nothing when there
    // is none.
    virtual void draw();
    // The renderer of this model, not owned by the caller; null here.
    virtual DrawParam* getDrawParam();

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

protected:
    // The root record of the loaded model; owned; null until loaded or asked for.
    ModelImpl* modelImpl;
    // The runtime state; owned; created by the constructor.
    ModelContext* modelContext;

private:
    AKinemoModel(const AKinemoModel&) = delete;
    AKinemoModel& operator=(const AKinemoModel&) = delete;
};

}  // namespace kinemo
