#pragma once

// A model file as a tree of tagged objects, for the structure-aware mutator of
// the model-load fuzz target: decode() splits the object stream into objects and
// their fields as the loader reads them (the record layouts of every class the
// model files use, for the header's format version), mutate() changes the tree
// the way damaged or unusual files differ from sound ones, and encode() writes it
// back. Decoding then encoding a file the writer made gives the same bytes.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kinemo {
namespace fuzz {

struct ObjectNode;

// One field of an object, as it appears in the stream.
struct Field {
    enum Type {
        BYTE,          // one byte (also a bit byte)
        INT,           // 4 bytes; value holds the bits
        FLOAT,         // 4 bytes; value holds the bits
        DOUBLE,        // 8 bytes; value holds the bits
        BYTES,         // num length, then the bytes (strings, identifier names)
        INT_ARRAY,     // num count, then 4-byte words
        FLOAT_ARRAY,   // num count, then 4-byte floats
        DOUBLE_ARRAY,  // num count, then 8-byte doubles
        OBJECT,        // one tagged object
        OBJECT_LIST,   // num count, then that many tagged objects (a vector's body)
    };
    Type type = BYTE;
    std::uint64_t value = 0;
    std::string bytes;
    std::vector<std::uint64_t> words;
    std::vector<std::unique_ptr<ObjectNode>> children;  // OBJECT: one; OBJECT_LIST: the elements
    // OBJECT_LIST and the arrays: the count written; -1 writes the real count.
    long long countOverride = -1;

    Field() = default;
    Field(const Field& other);
    Field& operator=(const Field& other);
    Field(Field&&) = default;
    Field& operator=(Field&&) = default;
};

// A tagged object: its tag (the class number for records) and its fields.
struct ObjectNode {
    int tag = 0;
    std::vector<Field> fields;
};

// A whole file: the optional header, the root object and whatever follows it
// (the end mark and any trailing bytes), kept as they are.
struct ObjectTree {
    bool hasHeader = false;
    int formatVersion = 0;
    std::unique_ptr<ObjectNode> root;
    std::string tail;
};

// Decodes data; false when it is not an object stream the tree can hold (an
// unknown class, a nested array, a count past the data, nesting past 200 levels).
bool decode(const std::uint8_t* data, std::size_t size, ObjectTree& tree);
// The bytes of tree.
std::string encode(const ObjectTree& tree);
// Applies one to a few random structural changes to tree; false when it found
// nothing to change.
bool mutate(ObjectTree& tree, std::mt19937& random);

}  // namespace fuzz
}  // namespace kinemo
