#include "kinemo/model/AKinemoModel.h"

#include "kinemo/graphics/DrawParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/ModelImpl.h"

namespace kinemo {

int AKinemoModel::INSTANCE_COUNT = 0;

AKinemoModel::AKinemoModel() : modelImpl(nullptr), modelContext(nullptr) {
    ++INSTANCE_COUNT;
    modelContext = new (UtMemory::tmpMemoryParam) ModelContext(this);
}

AKinemoModel::~AKinemoModel() {
    --INSTANCE_COUNT;
    // The contexts never reach into the records when they are deleted, so the
    // records may go first.
    delete modelImpl;
    modelImpl = nullptr;
    delete modelContext;
    modelContext = nullptr;
}

void AKinemoModel::init() {
    if (modelContext != nullptr) modelContext->init();
}

void AKinemoModel::update() {
    if (modelContext != nullptr) modelContext->update();
}

void AKinemoModel::draw() {
    DrawParam* drawParam = getDrawParam();
    if (drawParam != nullptr && modelContext != nullptr) modelContext->draw(*drawParam);
}

DrawParam* AKinemoModel::getDrawParam() { return nullptr; }

void AKinemoModel::setModelImpl(ModelImpl* impl) {
    if (impl == modelImpl) return;
    // The context points into the old record's tree: drop that state before the
    // tree goes, so a frame before the next init() finds nothing stale.
    if (modelContext != nullptr) modelContext->release();
    delete modelImpl;
    modelImpl = impl;
}

ModelImpl* AKinemoModel::getModelImpl() {
    if (modelImpl == nullptr) {
        modelImpl = new (UtMemory::tmpMemoryParam) ModelImpl();
        if (modelImpl != nullptr) modelImpl->initDirect();
    }
    return modelImpl;
}

}  // namespace kinemo
