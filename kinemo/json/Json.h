#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class Map;
class MemoryHolderFixed;
class MemoryParam;
class NullValue;
class Value;

// Reads a JSON document from bytes or a file into a tree of values and owns
// that tree. The reader is lenient: it skips characters it does not expect in
// many places, does not check the letters of true, false and null, and reads
// numbers with strtod (so exponents, hexadecimal forms, a leading '.' and
// -infinity are numbers). It stops at the first error it records, prints one
// line naming the line number, and makes the root a string holding that line.
//
// Text from outside is untrusted: reading never looks past the given length
// (the text need not end in a zero), arrays and objects nested deeper than
// MAX_NESTING levels stop with "nesting too deep", and the cost is linear in
// the text's length.
//
// An error sticks to its reader: every later parse on it fails at once and
// reports the old line count. One thread at a time.
class Json : public LDObject {
public:
    // Deepest nesting of arrays and objects that is read (the outermost counts 1).
    static constexpr int MAX_NESTING = 256;

    // An empty reader: no root, no error, line 0.
    Json();
    // A reader that parses length bytes of text at once (text is not kept).
    Json(const char* text, int length, int options = 0);
    // Deletes the document and gives all its memory back.
    ~Json() override;

    // A reader holding the document of length bytes of text, or null when the
    // text holds no value at all (its first significant character is ']'). A
    // text with an error is still answered, with the error line as its root.
    // The caller owns the reader and deletes it with delete.
    static Json* parseFromBytes(const char* text, int length, int options = 0);
    // A reader holding the document of the file at path, or null when the file
    // cannot be read. The caller owns the reader.
    static Json* parseFromFile(const char* path, int options = 0);

    // Replaces the document by the one in length bytes of text; false when it
    // holds an error or no value.
    bool parseBytes(const char* text, int length, int options = 0);
    // Replaces the document by the one in the file at path. False, with the
    // error root "file not found error", when the file cannot be read; true
    // otherwise, whatever the text holds.
    bool parseFile(const char* path, int options = 0);

    // The document's root (owned by the reader; valid until the next parse or
    // the reader's end), or null before any parse.
    Value* getRoot() const { return root; }
    // The text of the recorded error ("illegal end of value", ...), or null.
    const char* getErrorMessage() const { return errorMessage; }
    // Number of line feeds the reader has stepped over.
    int getLine() const { return line; }

    // Deletes the document's tree unless the root is static; the root is null
    // afterwards. The error and the line counter stay.
    void release();

    // Parses length bytes of text into the root; false on an error or when the
    // text holds no value.
    bool parse_exe(const char* text, int length);

    // The parse steps. Each starts at position (an index into text), answers
    // what it read and stores the index just after it in endPosition. A null
    // answer without a recorded error is the end of an array (']').
    Value* parseValue(const char* text, int length, int position, int* endPosition);
    // position is just after '['.
    Value* parseArray(const char* text, int length, int position, int* endPosition);
    // position is just after '{'.
    Value* parseObject(const char* text, int length, int position, int* endPosition);
    // position is just after the opening quote; answers the text with its escapes
    // resolved.
    LDString parseString(const char* text, int length, int position, int* endPosition);

private:
    // Stores message as the error. Two scans go on after recording one (a ':'
    // before a key, a '}' before a ':'); what they record later replaces it.
    void recordError(const char* message);
    void countLine();
    // A Double of the number strtod reads at position.
    Value* parseNumber(const char* text, int length, int position, int* endPosition);
    // A new null of this document, kept until the reader's end.
    Value* newNull();
    // Stores value under key in map; the value it replaces is deleted.
    void storeMember(Map* map, const LDString& key, Value* value);
    // Deletes value unless it is null or static.
    static void deleteValue(Value* value);
    void setUpMemory(const char* holderName);

    // An options word given by the client; stored and not otherwise used.
    int options;
    // Number of line feeds the scanners have stepped over (not those inside
    // strings and numbers).
    int line;
    // Text of the recorded error (a constant); null while there is none. While it
    // is set every parse step answers at once.
    const char* errorMessage;
    // The document's root; owned unless static; null before a parse.
    Value* root;
    // Allocation context of the document's buffers; owned.
    MemoryParam* memoryParam;
    // Page holder behind memoryParam; owned.
    MemoryHolderFixed* memoryHolder;
    // Arrays and objects open around the current parse step.
    int nestingDepth;
    // Every null made for this reader's documents; owned. Nulls are static, so
    // no container deletes them; they go with the reader.
    LDVector<NullValue*> documentNulls;
};

}  // namespace kinemo
