// libFuzzer target for the JSON reader: whatever the bytes, Json::parseFromBytes
// must stay inside them, stop deep nesting, and build a tree that answers every
// question and prints; deleting the reader must leave nothing over in the
// temporary memory. The bytes are not zero-terminated: libFuzzer's buffer ends
// where the text does, so a read past it is reported.
//
//   kinemo_fuzz_json -dict=fuzz/json.dict fuzz/corpus/json

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kinemo/Kinemo.h"
#include "kinemo/json/Boolean.h"
#include "kinemo/json/Error.h"
#include "kinemo/json/Json.h"
#include "kinemo/json/NullValue.h"
#include "kinemo/json/Value.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/UtMemory.h"

using namespace kinemo;

namespace {

// Folded into every answer so that none of the questions is optimised away.
volatile unsigned int answerSink = 0;

void fold(unsigned int answer) {
    answerSink = answerSink * 31u + answer;
}

void foldText(const char* text) {
    for (; *text != '\0'; ++text) fold(static_cast<unsigned char>(*text));
}

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

int tmpBlocksInUse() {
    return UtMemory::tmpMemoryHolderImpl->getBlocksInUse();
}

// Every question of the value, with defaults that tell whether it was used.
void askSimpleQuestions(Value& value) {
    const LDString noIndent;
    const LDString indent("  ");
    foldText(value.c_str(noIndent, noIndent));
    foldText(value.c_str(noIndent, indent));
    fold(static_cast<unsigned int>(value.toInt(-7)));
    const double number = value.toDouble(0.5);
    fold(number == number ? static_cast<unsigned int>(number != 0.5) : 2u);
    fold(value.toBoolean(true));
    fold(value.isError() | value.isNull() << 1 | value.isBool() << 2 | value.isDouble() << 3 |
         value.isString() << 4 | value.isArray() << 5 | value.isMap() << 6 | value.isStatic() << 7);
    fold(value.equals(LDString("a")) | value.equals("") << 1 | value.equals(0) << 2 | value.equals(1.0) << 3 |
         value.equals(true) << 4);
    check((value.getVector(nullptr) != nullptr) == value.isArray(), "getVector answers only for arrays");
    check((value.getMap(nullptr) != nullptr) == value.isMap(), "getMap answers only for maps");
    if (!value.isArray() && !value.isMap()) {
        check(value.size() == 0, "a simple value has size 0");
        check(value[0].isError() || value.isError(), "an index lookup on a simple value answers an error");
        check(value[LDString("k")].isError() || value.isError(),
              "a member lookup on a simple value answers an error");
        check(value.getKeys().size() == 0, "a simple value has no keys");
    }
}

void walk(Value& value, int depth);

void walkArray(Value& array, int depth) {
    const int count = array.size();
    for (int index = 0; index < count; ++index) walk(array[index], depth + 1);
    check(array[count].isError() && array[-1].isError(),
          "an index outside the array answers the error value");
    check(array[LDString("k")].isError(), "a member lookup on an array answers the error value");
}

void walkMap(Value& map, int depth) {
    LDVector<LDString>& keys = map.getKeys();
    const int count = map.size();
    check(keys.size() == count, "the key list holds every member");
    LDMap<LDString, Value*>* members = map.getMap(nullptr);
    for (int index = 0; index < count; ++index) {
        LDPair<LDString, Value*>& member = members->getPairs()[index];
        check(keys[index] == member.first, "the key list follows the member order");
        Value& found = map[member.first];
        Value* stored = member.second != nullptr ? member.second : Value::NULL_VALUE;
        check(&found == stored, "a member lookup finds the member's value");
        walk(found, depth + 1);
    }
    check(map[0].isError(), "an index lookup on a map answers the error value");
    // Looking a key up that the map lacks appends it; keys may hold any byte, so
    // whether this one is new depends on the document.
    const LDString probe("\0", 1);
    bool present = false;
    for (int index = 0; index < count; ++index) present = present || keys[index] == probe;
    const int grownCount = present ? count : count + 1;
    check(map[probe].isNull() || present, "a missing member answers null");
    check(map.size() == grownCount, "a missing member is appended");
    check(&map.getKeys() == &keys && keys.size() == count, "the key list is built once");
    map[probe];
    check(map.size() == grownCount, "an appended member is found again");
}

void walk(Value& value, int depth) {
    check(depth <= Json::MAX_NESTING + 1, "the tree is no deeper than the nesting limit");
    askSimpleQuestions(value);
    if (value.isArray()) walkArray(value, depth);
    if (value.isMap()) walkMap(value, depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = [] {
        // The library's lines cost time and say nothing about a finding; set
        // KINEMO_FUZZ_PRINT to see them.
        if (std::getenv("KINEMO_FUZZ_PRINT") == nullptr) Kinemo::setLogHandler(nullptr, nullptr);
        Kinemo::init();
        // The shared constants keep the text of their last c_str; make it once
        // here so that the leak check below counts only what a document leaves.
        const LDString noIndent;
        Boolean::TRUE_VALUE->c_str(noIndent, noIndent);
        Boolean::FALSE_VALUE->c_str(noIndent, noIndent);
        Value::ERROR_VALUE->c_str(noIndent, noIndent);
        Value::NULL_VALUE->c_str(noIndent, noIndent);
        return true;
    }();
    (void)started;
    if (size > (1u << 16)) return 0;

    const int blocksBefore = tmpBlocksInUse();
    Json* json = Json::parseFromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (json != nullptr) {
        check(json->getRoot() != nullptr, "a reader answered holds a root");
        walk(*json->getRoot(), 1);
        delete json;
    }
    if (tmpBlocksInUse() != blocksBefore) {
        std::fprintf(stderr, "temporary blocks left over: %d before, %d after\n", blocksBefore,
                     tmpBlocksInUse());
        std::abort();
    }
    return 0;
}
