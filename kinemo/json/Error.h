#pragma once

#include "kinemo/json/String.h"

namespace kinemo {

// An error value: a string that answers isError(). The one shared error value
// (Value::ERROR_VALUE) is static and takes the text of every failed lookup;
// the reader also makes errors of its own as a document's root ("file not
// found error", or an empty one for a text without a value).
class Error : public String {
public:
    // text is copied; a document's error keeps its bytes in memoryParam, the
    // shared one (staticFlag true) in the temporary memory, where every rewrite
    // gives the previous text back.
    Error(MemoryParam* memoryParam, const LDString& text, bool staticFlag);

    bool isError() override;
    bool isStatic() override;
    // Takes message (not null) as the text and answers this value.
    Value* setError_notForClientCall(const char* message) override;

    // Answered by isStatic: true for the shared error value only.
    bool staticFlag;
};

}  // namespace kinemo
