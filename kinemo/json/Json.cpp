/*
 * Parses JSON text by recursive descent into a tree of values taken from the reader's own memory
 * holder. parseValue picks the parser that suits the next significant character; each parser gets
 * a start position and reports through endPosition where its caller goes on. A failure is only
 * noted in errorMessage: parseArray and parseObject test it after each nested call, delete what
 * they have built and return null, until parse_exe puts an error line in place of the tree. The
 * root belongs to the reader and is released before each new parse.
 */
#include "kinemo/json/Json.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kinemo/json/Array.h"
#include "kinemo/json/Boolean.h"
#include "kinemo/json/Double.h"
#include "kinemo/json/Error.h"
#include "kinemo/json/JsonTextBuilder.h"
#include "kinemo/json/Map.h"
#include "kinemo/json/NullValue.h"
#include "kinemo/json/String.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"
#include "kinemo/util/UtFile.h"

namespace kinemo {

namespace {

// Page size of a reader's holder, in bytes.
const unsigned int PAGE_SIZE = 2048;
// Numbers of at most this many characters are copied on the stack.
const int SHORT_NUMBER = 63;

// True for the characters strtod may take once it has begun a number: digits,
// signs, '.', the letters of exponents, hexadecimal digits, "inf", "infinity"
// and "nan", and the parentheses and underscore of "nan(...)". Every run that
// strtod reads consists of them, so a copy of the whole run gives strtod the
// same value and end as the text itself would, if it ended in a zero.
bool mayBelongToNumber(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-' || c == '_' || c == '(' || c == ')';
}

// Counts one more open array or object for as long as it lives.
class NestingLevel {
public:
    // Tying the count to a scope lowers it again on every return path of parseArray and
    // parseObject, the error paths included.
    explicit NestingLevel(int* depth) : depth(depth) { ++*depth; }
    ~NestingLevel() { --*depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int* depth;
};

}  // namespace

Json::Json()
    : options(0),
      line(0),
      errorMessage(nullptr),
      root(nullptr),
      memoryParam(nullptr),
      memoryHolder(nullptr),
      nestingDepth(0),
      documentNulls(nullptr) {
    setUpMemory("Json-A");
}

Json::Json(const char* text, int length, int options)
    : options(options),
      line(0),
      errorMessage(nullptr),
      root(nullptr),
      memoryParam(nullptr),
      memoryHolder(nullptr),
      nestingDepth(0),
      documentNulls(nullptr) {
    // The memory has to exist before parsing starts, since the values are created in memoryParam.
    setUpMemory("Json-B");
    parse_exe(text, length);
}

Json::~Json() {
    // The order matters: the values lie in memory from memoryHolder, so the tree and the nulls go
    // first, then memoryParam, which was built on the holder, and the holder last.
    release();
    for (int index = 0; index < documentNulls.size(); ++index) delete documentNulls[index];
    delete memoryParam;
    delete memoryHolder;
}

void Json::setUpMemory(const char* holderName) {
    // Both helper objects come from the temporary memory and not from the holder's own pages, so
    // the destructor can delete them one by one.
    memoryHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, holderName, PAGE_SIZE);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolder, nullptr);
}

Json* Json::parseFromBytes(const char* text, int length, int options) {
    Json* json = new (UtMemory::tmpMemoryParam) Json(text, length, options);
    if (json == nullptr) return nullptr;
    // The caller owns the answered reader and deletes it. One without a root, or whose root
    // answers isError, is deleted here together with its memory.
    if (json->root == nullptr || json->root->isError()) {
        delete json;
        return nullptr;
    }
    return json;
}

Json* Json::parseFromFile(const char* path, int options) {
    Json* json = new (UtMemory::tmpMemoryParam) Json();
    if (json == nullptr) return nullptr;
    if (!json->parseFile(path, options)) {
        delete json;
        return nullptr;
    }
    return json;
}

bool Json::parseBytes(const char* text, int length, int options) {
    this->options = options;
    release();
    return parse_exe(text, length);
}

// The answer tells whether the file could be loaded, not whether its text parsed: the result of
// parse_exe is not passed on, so a caller has to look at the root for that.
bool Json::parseFile(const char* path, int options) {
    this->options = options;
    // The old tree goes before loading, so a file that cannot be loaded leaves the error value as
    // root and not the previous document.
    release();
    int size = 0;
    char* content = UtFile::loadFile(path, &size);
    if (content == nullptr) {
        recordError("file not found error");
        root = new (memoryParam) Error(memoryParam, "file not found error", false);
        return false;
    }
    parse_exe(content, size);
    // The buffer is given back as soon as the parse ends, so no value may point into content.
    UtFile::releaseLoadBuffer(content);
    return true;
}

void Json::release() {
    deleteValue(root);
    // Clearing root makes a second call harmless; parse_exe calls release again after parseBytes
    // and parseFile have done so. The document's null values are not freed here but in the
    // destructor.
    root = nullptr;
}

bool Json::parse_exe(const char* text, int length) {
    release();
    // A null text or a negative length counts as an empty text, in which parseValue finds no value
    // and records an error.
    if (text == nullptr || length < 0) length = 0;
    nestingDepth = 0;

    int endPosition = 0;
    // Only the first value is read; whatever follows endPosition is not looked at.
    Value* value = parseValue(text, length, 0, &endPosition);
    if (errorMessage != nullptr) {
        // What was read before the error goes; the error line takes its place.
        deleteValue(value);
        char message[256] = {0};
        std::snprintf(message, sizeof message, "Json parse error : @line %lld\n",
                      static_cast<long long>(line) + 1);
        root = new (memoryParam) String(memoryParam, message);
        if (root != nullptr) {
            const LDString noIndent;
            UtDebug::println("%s", root->toString(noIndent, noIndent).c_str());
        }
        return false;
    }
    if (value != nullptr) {
        root = value;
        return true;
    }
    // Reached when no value came back although no error was recorded, for example for a text that
    // starts with ']' or when memory ran out.
    root = new (memoryParam) Error(memoryParam, "", false);
    return false;
}

// Passes over blanks and other characters that begin no value. Null can mean an error, a ']' or a
// lack of memory, so callers test errorMessage and not just the result. endPosition is not written
// on an error, which is why callers preset it.
Value* Json::parseValue(const char* text, int length, int position, int* endPosition) {
    if (errorMessage != nullptr) return nullptr;
    for (int index = position; index < length; ++index) {
        const char c = text[index];
        switch (c) {
            case '[':
                return parseArray(text, length, index + 1, endPosition);
            case '{':
                return parseObject(text, length, index + 1, endPosition);
            case '"': {
                const LDString content = parseString(text, length, index + 1, endPosition);
                return new (memoryParam) String(memoryParam, content);
            }
            case 't':
                if (index + 3 < length) {
                    *endPosition = index + 4;
                    return Boolean::TRUE_VALUE;
                }
                recordError("parse true");
                return nullptr;
            case 'f':
                if (index + 4 < length) {
                    *endPosition = index + 5;
                    return Boolean::FALSE_VALUE;
                }
                recordError("parse false");
                return nullptr;
            case 'n':
                if (index + 3 < length) {
                    *endPosition = index + 4;
                    return newNull();
                }
                recordError("parse null");
                return nullptr;
            // A comma here means that a value is lacking, so [1,,2] is refused.
            case ',':
                recordError("illegal ',' position");
                return nullptr;
            // No error: endPosition stays on the bracket, where parseArray finds it and closes the
            // array. In this way [] ends, and [1,] ends with one element.
            case ']':
                *endPosition = index;
                return nullptr;
            case '\n':
                countLine();
                break;
            default:
                if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
                    return parseNumber(text, length, index, endPosition);
                }
                break;
        }
    }
    recordError("illegal end of value");
    return nullptr;
}

// position is at the first character of the number. The whole run of possible number characters is
// copied, and strtod decides how much of it counts.
Value* Json::parseNumber(const char* text, int length, int position, int* endPosition) {
    int runEnd = position;
    while (runEnd < length && mayBelongToNumber(text[runEnd])) ++runEnd;
    const int runLength = runEnd - position;

    // strtod needs a zero after the number, which the text may lack: it reads a
    // copy of the run.
    char shortCopy[SHORT_NUMBER + 1];
    char* copy = shortCopy;
    // A run of 63 characters still fits the 64-byte buffer with its zero; a longer one gets a
    // block of its own. If that cannot be had, the value becomes 0 and endPosition stays at the
    // start.
    if (runLength > SHORT_NUMBER) {
        copy = static_cast<char*>(UtMemory::malloc_exe(nullptr, static_cast<unsigned int>(runLength) + 1u));
        if (copy == nullptr) {
            *endPosition = position;
            return new (memoryParam) Double(0.0);
        }
    }
    std::memcpy(copy, text + position, static_cast<size_t>(runLength));
    copy[runLength] = '\0';
    char* numberEnd = copy;
    // For "12abc" strtod stops after two characters, so the value is 12 and endPosition is
    // position + 2. For a lone "-" it converts nothing: the value is 0 and endPosition does not
    // move; the caller then skips ahead to the next separator.
    const double number = std::strtod(copy, &numberEnd);
    *endPosition = position + static_cast<int>(numberEnd - copy);
    if (copy != shortCopy) UtMemory::free_exe(copy);
    return new (memoryParam) Double(number);
}

// position is just behind the opening quote, and endPosition ends up just behind the closing one.
// Plain characters are not copied singly but as segments, from segmentStart up to the next
// backslash or quote.
LDString Json::parseString(const char* text, int length, int position, int* endPosition) {
    if (errorMessage != nullptr) return LDString();
    JsonTextBuilder result;
    int segmentStart = position;
    for (int index = position; index < length; ++index) {
        const char c = text[index];
        if (c == '"') {
            result.append(text + segmentStart, index - segmentStart);
            *endPosition = index + 1;
            return result.takeString();
        }
        if (c != '\\') continue;

        result.append(text + segmentStart, index - segmentStart);
        // The next segment starts behind the backslash and the character after it. For a\nb, "a"
        // is appended, then a newline, then "b" as the last segment.
        segmentStart = index + 2;
        // A backslash as the very last character has nothing to escape; leaving the loop leads to
        // the error for a missing closing quote.
        if (index + 1 >= length) break;
        ++index;
        switch (text[index]) {
            case '"':
            case '/':
            case '\\':
                result.append(text[index]);
                break;
            case 'b':
                result.append('\b');
                break;
            case 'f':
                result.append('\f');
                break;
            case 'n':
                result.append('\n');
                break;
            case 'r':
                result.append('\r');
                break;
            case 't':
                result.append('\t');
                break;
            case 'u':
                // The scan goes on after this, so the string may still come back as if complete;
                // callers rely on errorMessage to notice. If the closing quote is lacking too, the
                // later message replaces this one.
                recordError("parse string/unicode escape not supported");
                break;
            default:
                // Any other escaped character is dropped.
                break;
        }
    }
    recordError("parse string/illegal end");
    return LDString();
}

// position is just behind the '['. Each round reads one value and then moves to the ',' or ']'
// after it.
Value* Json::parseArray(const char* text, int length, int position, int* endPosition) {
    if (errorMessage != nullptr) return nullptr;
    NestingLevel level(&nestingDepth);
    // Arrays and objects share one count. Each level costs a round of recursion, so the limit
    // bounds the use of the call stack; exactly MAX_NESTING open levels are still accepted.
    if (nestingDepth > MAX_NESTING) {
        recordError("nesting too deep");
        return nullptr;
    }
    Array* array = new (memoryParam) Array(memoryParam);
    if (array == nullptr) return nullptr;

    while (position < length) {
        int valueEnd = position;
        Value* value = parseValue(text, length, position, &valueEnd);
        if (errorMessage != nullptr) {
            // value can be set despite the error: parseValue wraps the text of a failed string all
            // the same, and parseObject can return its map with an error recorded.
            deleteValue(value);
            delete array;
            return nullptr;
        }
        if (value != nullptr) {
            const int countBefore = array->elements.size();
            array->elements.push_back(value);
            // An unchanged size shows that push_back found no room; the array does not own the
            // value then, and it would leak.
            if (array->elements.size() == countBefore) deleteValue(value);
        }

        int index = valueEnd;
        for (; index < length; ++index) {
            const char c = text[index];
            if (c == ',' || c == ']') break;
            if (c == '\n') countLine();
        }
        if (index >= length) break;
        if (text[index] == ']') {
            *endPosition = index + 1;
            return array;
        }
        position = index + 1;
    }
    recordError("illegal end of parseObject");
    delete array;
    return nullptr;
}

// position is just behind the '{'. Each round handles one member: key, ':', value, then ',' or
// '}'. The map owns the members stored so far, so deleting it on an error frees them too.
Value* Json::parseObject(const char* text, int length, int position, int* endPosition) {
    if (errorMessage != nullptr) return nullptr;
    NestingLevel level(&nestingDepth);
    if (nestingDepth > MAX_NESTING) {
        recordError("nesting too deep");
        return nullptr;
    }
    Map* map = new (memoryParam) Map(memoryParam);
    if (map == nullptr) return nullptr;

    bool memberRead = false;
    for (;;) {
        // The key's opening quote, or the end of the object.
        int index = position;
        for (; index < length; ++index) {
            const char c = text[index];
            if (c == '"') break;
            // A '}' is accepted wherever a key could start, which covers {} as well as a comma
            // before the end, as in {"a":1,}.
            if (c == '}') {
                *endPosition = index + 1;
                return map;
            }
            // The scan does not stop here. At the next quote parseString returns at once because
            // errorMessage is set, and the map is deleted; at a '}' the map is returned and the
            // caller deletes it.
            if (c == ':') recordError("illegal ':' position");
            if (c == '\n') countLine();
        }
        if (index >= length) {
            recordError(memberRead ? "':' not found" : "key not found");
            delete map;
            return nullptr;
        }
        int keyEnd = index + 1;
        const LDString key = parseString(text, length, index + 1, &keyEnd);
        if (errorMessage != nullptr) {
            delete map;
            return nullptr;
        }

        // The ':' between the key and its value.
        for (index = keyEnd; index < length; ++index) {
            const char c = text[index];
            if (c == ':') break;
            // If a ':' still follows, parseValue returns null at once because of the recorded
            // error, and the map is deleted below.
            if (c == '}') recordError("illegal '}' position");
            if (c == '\n') countLine();
        }
        if (index >= length) {
            recordError("':' not found");
            delete map;
            return nullptr;
        }

        int valueEnd = index + 1;
        Value* value = parseValue(text, length, index + 1, &valueEnd);
        if (errorMessage != nullptr) {
            deleteValue(value);
            delete map;
            return nullptr;
        }
        storeMember(map, key, value);
        memberRead = true;

        // The ',' before the next key, or the end of the object.
        for (index = valueEnd; index < length; ++index) {
            const char c = text[index];
            if (c == ',' || c == '}') break;
            if (c == '\n') countLine();
        }
        if (index >= length) {
            recordError("illegal end of parseObject");
            delete map;
            return nullptr;
        }
        if (text[index] == '}') {
            *endPosition = index + 1;
            return map;
        }
        position = index + 1;
    }
}

// Takes over value in every case: it ends up in the map, or is deleted when the map has no slot
// for it.
void Json::storeMember(Map* map, const LDString& key, Value* value) {
    Value** slot = map->memberSlot(key);
    if (slot == nullptr) {
        deleteValue(value);
        return;
    }
    // A repeated key keeps its place and takes the new value; the old one goes.
    Value* replaced = *slot;
    *slot = value;
    // When the slot already holds this same value, deleting it would leave the map with a dangling
    // pointer.
    if (replaced != value) deleteValue(replaced);
}

// Each null of a document is an object of its own, listed in documentNulls so that the destructor
// can delete it. Nulls of earlier parses therefore live as long as the reader.
Value* Json::newNull() {
    NullValue* null = new (memoryParam) NullValue();
    if (null == nullptr) return nullptr;
    const int countBefore = documentNulls.size();
    documentNulls.push_back(null);
    // A null that did not get into the list would have no owner, so it is deleted at once.
    if (documentNulls.size() == countBefore) {
        delete null;
        return nullptr;
    }
    return null;
}

void Json::recordError(const char* message) {
    // Only the pointer is kept, so message must outlive the reader's use of it, as string literals
    // do. A later error replaces an earlier one.
    errorMessage = message;
}

void Json::countLine() {
    // Stops at INT_MAX, since going past it would overflow a signed int.
    if (line < INT_MAX) ++line;
}

void Json::deleteValue(Value* value) {
    // Static values are shared between documents and must survive; null is accepted, so callers
    // need no test of their own.
    if (value != nullptr && !value->isStatic()) delete value;
}

}  // namespace kinemo
