#include "kinemo/memory/APageHeader.h"

#include "kinemo/memory/MemoryPoison.h"

namespace kinemo {

// The word stays poisoned for clients in the sanitizer build; this read is
// the intended one, so it is left out of the checks.
KINEMO_NO_SANITIZE_ADDRESS APageHeader* APageHeader::getHeaderOfBlock(const void* block) {
    APageHeader* const* word = static_cast<APageHeader* const*>(block) - 1;
    return *word;
}

void APageHeader::setHeaderOfBlock(void* block, APageHeader* header) {
    APageHeader** word = static_cast<APageHeader**>(block) - 1;
    unpoisonMemory(word, sizeof(*word));
    *word = header;
    poisonMemory(word, sizeof(*word));
}

}  // namespace kinemo
