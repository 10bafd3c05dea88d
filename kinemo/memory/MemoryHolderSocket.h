#pragma once

#include "kinemo/memory/AMemoryHolder.h"

namespace kinemo {

class MemoryHolderTmp;

// Lets a MemoryHolderTmp, which is not an AMemoryHolder, serve inside a
// MemoryParam: every operation is forwarded unchanged.
class MemoryHolderSocket : public AMemoryHolder {
public:
    explicit MemoryHolderSocket(MemoryHolderTmp* targetHolder);
    ~MemoryHolderSocket() override;

    void* malloc_exe(unsigned int size, int align) override;
    void free_exe(APageHeader* header, void* ptr) override;
    void clear() override;

    MemoryHolderTmp* getTargetHolder() const { return targetHolder; }

private:
    MemoryHolderTmp* targetHolder;  // the holder everything goes to; not owned
};

}  // namespace kinemo
