/*
 * Turns a byte stream into a tree of tagged nodes, changes that tree at random and writes it out
 * again. decode() takes off an optional four-byte header and gives the rest to a Decoder, whose
 * readObject(), readBody() and readRecord() recurse through the stream and append fields in the
 * order they are read. putObject() and putField() walk the tree by field type alone and know no
 * record layouts, so a record whose tag was changed can still be written. mutate() runs a few
 * rounds, and each one indexes the whole tree afresh, because a change can leave pointers from the
 * round before dangling.
 */
#include "ObjectTree.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kinemo {
namespace fuzz {

// unique_ptr members rule out the default copy, so each child is cloned, and with it the whole
// subtree. The mutators rely on this: a copied node shares nothing with its source, and changing
// one leaves the other alone.
Field::Field(const Field& other)
    : type(other.type),
      value(other.value),
      bytes(other.bytes),
      words(other.words),
      countOverride(other.countOverride) {
    // The dereference needs every child to be non-null. The decoder keeps that rule by dropping a
    // field whose child failed to read, and a null object in the stream is a node with tag 0, not
    // a null pointer.
    for (const auto& child : other.children) children.push_back(std::make_unique<ObjectNode>(*child));
}

Field& Field::operator=(const Field& other) {
    // The temporary does the deep copy, then the defaulted move assignment takes it over, so this
    // does not call itself. The copy is complete before anything old is freed.
    if (this != &other) *this = Field(other);
    return *this;
}

namespace {

// Every nested object costs several stack frames in the decoder, so this limits how far the input
// can drive the recursion. The root is at depth 0, so depths 0 to 200 are accepted and 201 fails.
const int MAX_DEPTH = 200;
// The largest number that fits in four groups of seven bits, the longest form readNum() accepts.
const int NUM_MAX = (1 << 28) - 1;

// Class numbers of the records in model files.
const int WARP_DEFORMER = 65;
const int PIVOT_MANAGER = 66;
const int PARAM_PIVOTS = 67;
const int ROTATION_DEFORMER = 68;
const int ROTATION_KEY = 69;
const int TEXTURED_MESH = 70;
const int PARAM_DEF_FLOAT = 131;
const int PARTS_DATA = 133;
const int MODEL_IMPL = 136;
const int PARAM_DEF_SET = 137;
const int AVATAR_PARTS_ITEM = 142;
// The tags that mutateOnce() may give to a record. A class added to readRecord() has to be listed
// here too, or no record will ever be turned into it.
const int RECORD_CLASSES[] = {WARP_DEFORMER, PIVOT_MANAGER, PARAM_PIVOTS,     ROTATION_DEFORMER,
                              ROTATION_KEY,  TEXTURED_MESH, PARAM_DEF_FLOAT,  PARTS_DATA,
                              MODEL_IMPL,    PARAM_DEF_SET, AVATAR_PARTS_ITEM};

// ---- Decoding ----------------------------------------------------------------------

class Decoder {
public:
    Decoder(const std::uint8_t* data, std::size_t size, int formatVersion)
        : data(data), size(size), formatVersion(formatVersion) {}

    // Never exceeds size, so size - position cannot wrap around. decode() reads it afterwards to
    // find where the tail begins.
    std::size_t position = 0;
    // Once set it is never cleared. Reads after a failure may still append fields holding zero,
    // but readObject() then returns null and the whole tree is dropped, so callers need not check
    // after every read.
    bool failed = false;

    // Reads count bytes with the highest first. When too few are left it consumes nothing and
    // returns 0 with failed set.
    std::uint64_t readBytes(int count) {
        if (size - position < static_cast<std::size_t>(count)) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | data[position++];
        return value;
    }

    // Reads seven bits per byte, highest group first, where a set top bit means another byte
    // follows. 0x82 0x2C gives (2 << 7) | 44 = 300.
    int readNum() {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            if (position >= size) {
                failed = true;
                return 0;
            }
            const std::uint8_t next = data[position++];
            value = (value << 7) | (next & 0x7F);
            if ((next & 0x80) == 0) return value;
        }
        // Reached when the fourth byte still announces another one. The result therefore never
        // exceeds 2^28 - 1, fits an int and is never negative, which the casts to size_t in the
        // callers depend on.
        failed = true;
        return 0;
    }

    std::unique_ptr<ObjectNode> readObject(int depth) {
        if (depth > MAX_DEPTH) failed = true;
        if (failed) return nullptr;
        auto node = std::make_unique<ObjectNode>();
        node->tag = readNum();
        readBody(*node, depth);
        // A failure anywhere below discards this node as well, so the caller gets either a
        // complete subtree or null.
        return failed ? nullptr : std::move(node);
    }

private:
    // Appends count separate fields, not one field with several values, so that a mutation can hit
    // each number on its own. A tag 17 object becomes six DOUBLE fields taken from 48 bytes.
    void scalar(ObjectNode& node, Field::Type type, int byteCount, int count = 1) {
        for (int i = 0; i < count; ++i) {
            Field field;
            field.type = type;
            field.value = readBytes(byteCount);
            node.fields.push_back(std::move(field));
        }
    }

    void bytes(ObjectNode& node) {
        Field field;
        field.type = Field::BYTES;
        const int length = readNum();
        // The length is checked before the copy, so a large length in a short file reads nothing
        // past the end. A length of 0 passes and leaves an empty field, which encode() needs to
        // write the zero back.
        if (failed || size - position < static_cast<std::size_t>(length)) {
            failed = true;
            return;
        }
        field.bytes.assign(reinterpret_cast<const char*>(data + position), length);
        position += length;
        node.fields.push_back(std::move(field));
    }

    void array(ObjectNode& node, Field::Type type, int elementBytes) {
        Field field;
        field.type = type;
        const int count = readNum();
        // The division rounds down to whole elements: with 10 bytes left and 4-byte elements, a
        // count of 2 passes and 3 fails. The check must come before reserve(), so that the memory
        // requested stays in proportion to the data really there.
        if (failed || (size - position) / elementBytes < static_cast<std::size_t>(count)) {
            failed = true;
            return;
        }
        field.words.reserve(count);
        for (int i = 0; i < count; ++i) field.words.push_back(readBytes(elementBytes));
        node.fields.push_back(std::move(field));
    }

    void object(ObjectNode& node, int depth) {
        Field field;
        field.type = Field::OBJECT;
        field.children.push_back(readObject(depth + 1));
        // On failure the child just pushed is null, so the field is dropped to keep null children
        // out of the tree.
        if (!failed) node.fields.push_back(std::move(field));
    }

    void objectList(ObjectNode& node, int depth) {
        Field field;
        field.type = Field::OBJECT_LIST;
        const int count = readNum();
        // Every object takes at least one byte for its tag, so a count above the bytes left can
        // never be met and is refused before any element is read.
        if (failed || static_cast<std::size_t>(count) > size - position) {
            failed = true;
            return;
        }
        for (int i = 0; i < count && !failed; ++i) field.children.push_back(readObject(depth + 1));
        if (!failed) node.fields.push_back(std::move(field));
    }

    // The deformer and drawable bases: own identifier, parent identifier.
    void identifiers(ObjectNode& node, int depth) {
        object(node, depth);
        object(node, depth);
    }

    // Fills in the fields that belong to the node's tag. The tag is the only clue to what follows,
    // since the stream holds no object sizes, and one wrong layout would misread everything after
    // it.
    void readBody(ObjectNode& node, int depth) {
        const int tag = node.tag;
        switch (tag) {
            case 0:
                return;
            case 1:
                bytes(node);
                return;
            case 10:
                scalar(node, Field::INT, 4);
                return;
            case 11:
                scalar(node, Field::DOUBLE, 8, 4);
                return;
            case 12:
                scalar(node, Field::FLOAT, 4, 4);
                return;
            case 13:
                scalar(node, Field::DOUBLE, 8, 2);
                return;
            case 14:
                scalar(node, Field::FLOAT, 4, 2);
                return;
            case 15:
                objectList(node, depth);
                return;
            case 17:
                scalar(node, Field::DOUBLE, 8, 6);
                return;
            case 21:
                scalar(node, Field::INT, 4, 4);
                return;
            case 22:
                scalar(node, Field::INT, 4, 2);
                return;
            case 23:
                failed = true;
                return;  // nested arrays are not in model files
            case 25:
                array(node, Field::INT_ARRAY, 4);
                return;
            case 26:
                array(node, Field::DOUBLE_ARRAY, 8);
                return;
            case 27:
                array(node, Field::FLOAT_ARRAY, 4);
                return;
            case 33:
                scalar(node, Field::INT, 4);
                return;
            case 50:
            case 51:
            case 60:
            case 134:
                bytes(node);
                return;
            default:
                break;
        }
        // Unlisted tags below 48 have no body: 40 gives a node without fields. Tags from 48 up are
        // taken as records, where one that readRecord() does not list, such as 49, fails the
        // decoding.
        if (tag < 48) return;  // a bare tag
        readRecord(node, depth);
    }

    // The calls in each case stand in stream order, and putObject() writes the fields back in that
    // same order. Moving a line here changes which bytes are read as what.
    void readRecord(ObjectNode& node, int depth) {
        switch (node.tag) {
            case PARAM_DEF_FLOAT:
                scalar(node, Field::FLOAT, 4, 3);
                object(node, depth);
                return;
            case PARAM_DEF_SET:
            case PIVOT_MANAGER:
                object(node, depth);
                return;
            case PARTS_DATA:
                scalar(node, Field::BYTE, 1);
                object(node, depth);
                object(node, depth);
                object(node, depth);
                return;
            case MODEL_IMPL:
                object(node, depth);
                object(node, depth);
                scalar(node, Field::INT, 4, 2);
                return;
            case AVATAR_PARTS_ITEM:
                object(node, depth);
                object(node, depth);
                object(node, depth);
                return;
            case PARAM_PIVOTS:
                object(node, depth);
                scalar(node, Field::INT, 4);
                object(node, depth);
                return;
            case ROTATION_DEFORMER:
                identifiers(node, depth);
                object(node, depth);
                object(node, depth);
                // Present only from format version 10. Data without a header has formatVersion 0,
                // so it is read with the shortest layouts.
                if (formatVersion >= 10) array(node, Field::FLOAT_ARRAY, 4);
                return;
            case ROTATION_KEY:
                scalar(node, Field::FLOAT, 4, 5);
                if (formatVersion >= 10) scalar(node, Field::BYTE, 1, 2);
                return;
            case WARP_DEFORMER:
                identifiers(node, depth);
                scalar(node, Field::INT, 4, 2);
                object(node, depth);
                object(node, depth);
                if (formatVersion >= 10) array(node, Field::FLOAT_ARRAY, 4);
                return;
            case TEXTURED_MESH: {
                identifiers(node, depth);
                object(node, depth);
                scalar(node, Field::INT, 4);
                array(node, Field::INT_ARRAY, 4);
                array(node, Field::FLOAT_ARRAY, 4);
                scalar(node, Field::INT, 4, 3);
                object(node, depth);
                object(node, depth);
                object(node, depth);
                if (formatVersion < 8 || failed) return;
                scalar(node, Field::INT, 4);
                // scalar() appends its field even when the read fails, so back() is the number
                // just read, or 0 after a failure.
                const std::uint64_t optionFlag = node.fields.back().value;
                // Bit 0 alone decides whether another INT follows: a flag of 3 reads one more, a
                // flag of 2 does not.
                if (optionFlag != 0 && (optionFlag & 1) != 0) scalar(node, Field::INT, 4);
                return;
            }
            default:
                failed = true;
                return;  // a class the tree does not know
        }
    }

    const std::uint8_t* data;
    std::size_t size;
    int formatVersion;
};

// ---- Encoding ----------------------------------------------------------------------

void putBytes(std::string& out, std::uint64_t value, int count) {
    // Highest byte first, the mirror of readBytes(): 0x01020304 with count 4 goes out as 01 02 03
    // 04. Bits above count bytes are dropped.
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Writes the shortest form of a number, clamped to what readNum() can take: 300 becomes 0x82 0x2C,
// since 300 >> 7 is 2 and the low seven bits are 44. A number padded in the input, such as 0x80
// 0x05, therefore comes back as the single byte 0x05.
void putNum(std::string& out, long long value) {
    if (value < 0) value = 0;
    if (value > NUM_MAX) value = NUM_MAX;
    int groupCount = 1;
    while (groupCount < 4 && (value >> (7 * groupCount)) != 0) ++groupCount;
    for (int group = groupCount - 1; group >= 0; --group) {
        int bits = static_cast<int>((value >> (7 * group)) & 0x7F);
        out.push_back(static_cast<char>(group > 0 ? (bits | 0x80) : bits));
    }
}

// Declared ahead because putField() and putObject() call each other.
void putObject(std::string& out, const ObjectNode& node);

void putField(std::string& out, const Field& field) {
    // Gives the number to write in front of the elements. An override changes only that number,
    // and all the real elements still follow it, which is how a file gets a count that does not
    // fit its contents.
    auto count = [&field](std::size_t real) {
        return field.countOverride >= 0 ? field.countOverride : static_cast<long long>(real);
    };
    switch (field.type) {
        case Field::BYTE:
            putBytes(out, field.value, 1);
            return;
        case Field::INT:
        case Field::FLOAT:
            putBytes(out, field.value, 4);
            return;
        case Field::DOUBLE:
            putBytes(out, field.value, 8);
            return;
        case Field::BYTES:
            putNum(out, count(field.bytes.size()));
            out += field.bytes;
            return;
        case Field::INT_ARRAY:
        case Field::FLOAT_ARRAY:
        case Field::DOUBLE_ARRAY:
            putNum(out, count(field.words.size()));
            for (std::uint64_t word : field.words)
                putBytes(out, word, field.type == Field::DOUBLE_ARRAY ? 8 : 4);
            return;
        case Field::OBJECT:
            // No count goes in front here, unlike OBJECT_LIST: the reader expects exactly one
            // object.
            for (const auto& child : field.children) putObject(out, *child);
            return;
        case Field::OBJECT_LIST:
            putNum(out, count(field.children.size()));
            for (const auto& child : field.children) putObject(out, *child);
            return;
    }
}

void putObject(std::string& out, const ObjectNode& node) {
    putNum(out, node.tag);
    for (const Field& field : node.fields) putField(out, field);
}

// ---- Mutating ----------------------------------------------------------------------

// Every node and every field of the tree, collected once per mutation.
struct TreeIndex {
    // All these pointers lead into the tree's own vectors. Adding or removing elements or
    // replacing a node can invalidate them, so an index serves one mutation only.
    std::vector<ObjectNode*> nodes;
    std::vector<Field*> lists;    // OBJECT_LIST fields
    std::vector<Field*> arrays;   // raw arrays
    std::vector<Field*> numbers;  // INT, FLOAT, DOUBLE fields
    std::vector<Field*> names;    // identifier and string names
    std::vector<ObjectNode*> records;

    void collect(ObjectNode* node) {
        nodes.push_back(node);
        // The four tags left out are those that readBody() reads as a plain run of bytes. They
        // have no record layout, so giving them a record's class number is not tried.
        if (node->tag >= 48 && node->tag != 50 && node->tag != 51 && node->tag != 60 && node->tag != 134)
            records.push_back(node);
        for (Field& field : node->fields) {
            switch (field.type) {
                case Field::OBJECT_LIST:
                    lists.push_back(&field);
                    break;
                case Field::INT_ARRAY:
                case Field::FLOAT_ARRAY:
                case Field::DOUBLE_ARRAY:
                    arrays.push_back(&field);
                    break;
                case Field::INT:
                case Field::FLOAT:
                case Field::DOUBLE:
                    numbers.push_back(&field);
                    break;
                case Field::BYTES:
                    names.push_back(&field);
                    break;
                default:
                    break;
            }
            // Runs for every field type, since only OBJECT and OBJECT_LIST fields have children.
            // OBJECT and BYTE fields are not listed themselves; objects are reached through nodes.
            for (auto& child : field.children) collect(child.get());
        }
    }
};

template <class T>
T* pick(std::vector<T*>& items, std::mt19937& random) {
    // The null return matters because random() % 0 would be undefined. Callers take it to mean
    // that the tree has nothing of this kind.
    if (items.empty()) return nullptr;
    return items[random() % items.size()];
}

// Copies the bits without converting the number, so 1.0f gives 0x3F800000. The tree holds numbers
// this way so that NaN and negative zero survive a round trip.
std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

std::uint64_t doubleBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
}

// Float values that stress the frame path: not finite, huge, tiny, negative zero.
float oddFloat(std::mt19937& random) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e20f,
                            -1e20f,
                            3.4e38f,
                            1e-40f,
                            -0.0f,
                            0.0f,
                            1.0f,
                            2.0f,
                            -1.0f,
                            65536.0f,
                            500000.0f};
    return values[random() % (sizeof(values) / sizeof(values[0]))];
}

// Int values at the edges of counts, indices and draw orders.
std::uint32_t oddInt(std::mt19937& random) {
    const std::int64_t values[] = {
        0,           1,     -1,     2,       3,      255,     256,        65535,           65536,
        65537,       70000, 500000, -500000, 500001, -500001, 0x7FFFFFFF, -0x7FFFFFFF - 1, 1000,
        0x88888888LL};
    // The table is 64 bits wide because 0x88888888 does not fit a signed 32-bit int. The cast
    // wraps negative entries, so -1 becomes 0xFFFFFFFF, the four bytes the stream holds for it.
    return static_cast<std::uint32_t>(values[random() % (sizeof(values) / sizeof(values[0]))]);
}

void mutateNumber(Field& field, std::mt19937& random) {
    switch (field.type) {
        case Field::INT:
            if (random() % 2 == 0) {
                field.value = oddInt(random);
            } else {
                // Moves the value by -2 to +2 and wraps within 32 bits: 0 moved by -2 becomes
                // 0xFFFFFFFE, which is -2 in the file.
                field.value = static_cast<std::uint32_t>(field.value + (random() % 5) - 2);
            }
            return;
        case Field::FLOAT:
            field.value = floatBits(oddFloat(random));
            return;
        case Field::DOUBLE:
            // The float is widened first, so doubles get the same set of values. 1e-40f is
            // subnormal as a float but an ordinary number as a double.
            field.value = doubleBits(oddFloat(random));
            return;
        default:
            return;
    }
}

void mutateArray(Field& field, std::mt19937& random) {
    switch (random() % 5) {
        case 0:  // one element to an odd value
            if (!field.words.empty()) {
                std::uint64_t& word = field.words[random() % field.words.size()];
                if (field.type == Field::FLOAT_ARRAY) word = floatBits(oddFloat(random));
                if (field.type == Field::DOUBLE_ARRAY) word = doubleBits(oddFloat(random));
                if (field.type == Field::INT_ARRAY) word = oddInt(random);
            }
            return;
        case 1:  // grow: repeat a stretch of the array
            // The stretch is at most as long as the array, so one step can no more than double it.
            // The size limit stops repeated rounds from growing an array beyond just under 400000
            // elements.
            if (!field.words.empty() && field.words.size() < 200000) {
                std::size_t from = random() % field.words.size();
                std::size_t length = 1 + random() % (field.words.size() - from);
                // Copied out first because vector::insert must not be given a range from the
                // vector itself.
                std::vector<std::uint64_t> stretch(field.words.begin() + from,
                                                   field.words.begin() + from + length);
                field.words.insert(field.words.begin() + random() % (field.words.size() + 1), stretch.begin(),
                                   stretch.end());
            }
            return;
        case 2:  // shrink
            // The new size is always below the old one and can be 0.
            if (!field.words.empty()) field.words.resize(random() % field.words.size());
            return;
        case 3:  // a count that disagrees with the elements
            // Five elements get a count of 4, 5 or 6. With an empty array the lowest result is -1,
            // which putField() takes as no override, so the real count 0 is written. The override
            // stays set in later rounds, even if the elements change.
            field.countOverride = static_cast<long long>(field.words.size()) + (random() % 3) - 1;
            return;
        default:  // every element odd
            for (std::uint64_t& word : field.words) {
                if (field.type == Field::FLOAT_ARRAY) word = floatBits(oddFloat(random));
                if (field.type == Field::INT_ARRAY) word = oddInt(random);
            }
            return;
    }
}

void mutateList(Field& list, TreeIndex& index, std::mt19937& random) {
    auto& children = list.children;
    switch (random() % 6) {
        case 0:  // duplicate an element, possibly many times
            if (!children.empty()) {
                // One snapshot serves all the copies. One time in four up to 64 are inserted,
                // otherwise a single one, each at its own random place, including the very end.
                ObjectNode copy = *children[random() % children.size()];
                const int copies = random() % 4 == 0 ? 1 + random() % 64 : 1;
                for (int i = 0; i < copies; ++i) {
                    children.insert(children.begin() + random() % (children.size() + 1),
                                    std::make_unique<ObjectNode>(copy));
                }
            }
            return;
        case 1:  // drop an element
            if (!children.empty()) children.erase(children.begin() + random() % children.size());
            return;
        case 2:  // swap two siblings
            if (children.size() >= 2)
                std::swap(children[random() % children.size()], children[random() % children.size()]);
            return;
        case 3:  // a count that disagrees with the elements
            list.countOverride = static_cast<long long>(children.size()) + (random() % 3) - 1;
            return;
        case 4: {  // an element copied from elsewhere in the tree (only from outside this list)
            ObjectNode* donor = pick(index.nodes, random);
            if (donor != nullptr && donor->fields.size() < 64) {
                ObjectNode copy = *donor;
                children.insert(children.begin() + random() % (children.size() + 1),
                                std::make_unique<ObjectNode>(std::move(copy)));
            }
            return;
        }
        default:  // reverse the siblings
            std::reverse(children.begin(), children.end());
            return;
    }
}

// Works on strings as well as identifiers, as both are BYTES fields, so text from one kind can end
// up in the other.
void mutateName(Field& name, TreeIndex& index, std::mt19937& random) {
    switch (random() % 4) {
        case 0: {  // the name of another identifier: a new parent, a duplicate, a cycle
            Field* other = pick(index.names, random);
            if (other != nullptr) name.bytes = other->bytes;
            return;
        }
        case 1:
            name.bytes = "DST_BASE";
            return;
        case 2:
            // One extra letter is enough to break a match: whatever refers to the old name no
            // longer finds it here.
            name.bytes += static_cast<char>('A' + random() % 26);
            return;
        default:
            name.bytes.clear();
            return;
    }
}

// Picks a kind of change first and a target second. Lists and numbers each have two chances in
// eight, the other four kinds one each. Returns false when the tree has no target of the chosen
// kind, and true once a mutator has run, even if it happened to leave things as they were, as when
// an element is swapped with itself.
bool mutateOnce(ObjectTree& tree, std::mt19937& random) {
    TreeIndex index;
    index.collect(tree.root.get());
    switch (random() % 8) {
        case 0:
        case 1:
            if (Field* list = pick(index.lists, random)) {
                mutateList(*list, index, random);
                return true;
            }
            return false;
        case 2:
            if (Field* array = pick(index.arrays, random)) {
                mutateArray(*array, random);
                return true;
            }
            return false;
        case 3:
        case 4:
            if (Field* number = pick(index.numbers, random)) {
                mutateNumber(*number, random);
                return true;
            }
            return false;
        case 5:
            if (Field* name = pick(index.names, random)) {
                mutateName(*name, index, random);
                return true;
            }
            return false;
        case 6:  // another class number for a record, keeping its fields
            if (ObjectNode* record = pick(index.records, random)) {
                // Only the tag changes, so a reader follows the new layout over the old fields.
                // The floats of a ROTATION_KEY retagged as PARTS_DATA are read as one byte and
                // then as object tags.
                record->tag = RECORD_CLASSES[random() % (sizeof(RECORD_CLASSES) / sizeof(RECORD_CLASSES[0]))];
                return true;
            }
            return false;
        default: {  // an object replaced by null or by a copy of another object
            ObjectNode* target = pick(index.nodes, random);
            // The root is left in place, so the stream still starts with the same object.
            if (target == nullptr || target == tree.root.get()) return false;
            if (random() % 3 == 0) {
                *target = ObjectNode();
            } else {
                ObjectNode* donor = pick(index.nodes, random);
                if (donor == nullptr || donor == target) return false;
                // The copy has to come first: the donor may lie inside the target and would be
                // destroyed by the assignment. If the target lies inside the donor, the copy keeps
                // the result a finite tree.
                ObjectNode copy = *donor;
                *target = std::move(copy);
            }
            return true;
        }
    }
}

}  // namespace

// Clears tree first. After a failure root is null, which mutate() answers with false and encode()
// by writing no object.
bool decode(const std::uint8_t* data, std::size_t size, ObjectTree& tree) {
    tree = ObjectTree();
    std::size_t start = 0;
    // The fourth byte is the format version, so "moc" followed by 10 selects the version 10
    // layouts. Without the three letters, decoding starts at the first byte.
    if (size >= 4 && data[0] == 'm' && data[1] == 'o' && data[2] == 'c') {
        tree.hasHeader = true;
        tree.formatVersion = data[3];
        start = 4;
    }
    Decoder decoder(data + start, size - start, tree.formatVersion);
    tree.root = decoder.readObject(0);
    if (decoder.failed || tree.root == nullptr) return false;
    // Whatever follows the root object is kept unread, so encode() can put it back unchanged.
    tree.tail.assign(reinterpret_cast<const char*>(data + start + decoder.position),
                     size - start - decoder.position);
    return true;
}

std::string encode(const ObjectTree& tree) {
    std::string out;
    if (tree.hasHeader) {
        out += "moc";
        out.push_back(static_cast<char>(tree.formatVersion));
    }
    if (tree.root != nullptr) putObject(out, *tree.root);
    out += tree.tail;
    return out;
}

bool mutate(ObjectTree& tree, std::mt19937& random) {
    if (tree.root == nullptr) return false;
    bool changed = false;
    const int rounds = 1 + random() % 3;
    // mutateOnce() stands on the left of || so that it runs in every round. The other way round,
    // the first success would skip the rest.
    for (int round = 0; round < rounds; ++round) changed = mutateOnce(tree, random) || changed;
    return changed;
}

}  // namespace fuzz
}  // namespace kinemo
