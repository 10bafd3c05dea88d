/*
 * Implements a byte string that owns its buffer and keeps length and hash in step with it. copy()
 * allocates and fills a buffer, and init() adds the hash; both overwrite the buffer pointer
 * without freeing it, so code that replaces content must release the old block itself. Appending
 * and operator+ first build the complete joined buffer and only then adopt it, so a failed
 * allocation leaves the operands intact. Equality between strings trusts the cached hash, so
 * whatever changes the bytes must also set the hash.
 */
#include "kinemo/type/LDString.h"

#include <cstring>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/SerialNumber.h"

namespace kinemo {

int LDString::totalInstanceNo = 0;

namespace {

// Length of the zero-terminated s; a null s counts as the empty string.
int lengthOf(const char* s) {
    return s != nullptr ? static_cast<int>(std::strlen(s)) : 0;
}

// True when the n bytes at a and b are equal, compared from the last to the first.
bool sameBytesFromLast(const char* a, const char* b, int n) {
    // Strings that share a long prefix often differ at the end: param1 and param2 are told apart
    // by the first comparison.
    for (int index = n - 1; index >= 0; --index) {
        if (a[index] != b[index]) return false;
    }
    return true;
}

// A buffer of n + 1 bytes from memParam, or null without memory (or for a negative n).
char* allocateChars(MemoryParam* memParam, int n) {
    if (n < 0) return nullptr;
    // The extra byte holds the terminating zero, so even n = 0 yields a real buffer. The addition
    // is unsigned and cannot overflow for the largest int.
    return static_cast<char*>(UtMemory::malloc_exe(memParam, static_cast<unsigned int>(n) + 1u));
}

}  // namespace

LDString::LDString()
    : chars(nullptr),
      charCount(0),
      hashcode(-1),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(nullptr) {}

LDString::LDString(const char* s, MemoryParam* memParam)
    : chars(nullptr),
      charCount(0),
      hashcode(-1),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(memParam) {
    init(s != nullptr ? s : "", lengthOf(s), false);
}

LDString::LDString(const char* s, int n, MemoryParam* memParam)
    : chars(nullptr),
      charCount(0),
      hashcode(-1),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(memParam) {
    init(s, n, false);
}

LDString::LDString(const char* s, int n, bool takeOwnership, MemoryParam* memParam)
    : chars(nullptr),
      charCount(0),
      hashcode(-1),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(memParam) {
    init(s, n, takeOwnership);
}

LDString::LDString(const LDString& other, MemoryParam* memParam)
    : chars(nullptr),
      charCount(0),
      hashcode(-1),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(memParam) {
    // copy() is used instead of init() to save rehashing. A copy of a string without a buffer gets
    // a one-byte buffer but keeps the hash -1, so it still equals its source.
    copy(other.c_str(), other.charCount);
    if (chars != nullptr) hashcode = other.hashcode;
}

LDString::LDString(LDString&& other) noexcept
    : chars(other.chars),
      charCount(other.charCount),
      hashcode(other.hashcode),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(other.memoryParam) {
    // Without this both destructors would free the same buffer.
    other.chars = nullptr;
    other.charCount = 0;
    other.hashcode = -1;
}

LDString::LDString(const RefString& ref, MemoryParam* memParam)
    : chars(nullptr),
      charCount(0),
      hashcode(-1),
      instanceNo(takeSerialNumber(totalInstanceNo)),
      memoryParam(memParam) {
    init(ref.chars, ref.charCount, false);
}

LDString::~LDString() {
    UtMemory::free_exe(chars);
}

void LDString::copy(const char* s, int n) {
    char* buffer = allocateChars(memoryParam, n);
    if (buffer == nullptr) {
        chars = nullptr;
        charCount = 0;
        return;
    }
    // The guard allows a null s when n is 0.
    if (n > 0) std::memcpy(buffer, s, static_cast<size_t>(n));
    buffer[n] = '\0';
    chars = buffer;
    charCount = n;
}

void LDString::init(const char* s, int n, bool takeOwnership) {
    if (takeOwnership) {
        chars = const_cast<char*>(s);
        charCount = n;
    } else {
        copy(s, n);
    }
    if (chars == nullptr) {
        charCount = 0;
        hashcode = -1;
        return;
    }
    // An adopted block may lack its terminator, which is why it needs n + 1 bytes. The zero must
    // be in place before hashing, because calcHashcode() also reads byte n.
    chars[charCount] = '\0';
    hashcode = calcHashcode(chars, charCount);
}

void LDString::clear() {
    UtMemory::free_exe(chars);
    chars = nullptr;
    charCount = 0;
    hashcode = -1;
}

LDString& LDString::operator=(const LDString& other) {
    // Copying onto itself would give the same text, but a failed allocation would lose it.
    if (this == &other) return *this;
    // The new bytes are copied before the old buffer goes: other may share it.
    char* oldChars = chars;
    copy(other.c_str(), other.charCount);
    // copy() leaves the hash alone, so it is set here, with -1 marking a failed allocation.
    hashcode = chars != nullptr ? other.hashcode : -1;
    UtMemory::free_exe(oldChars);
    return *this;
}

LDString& LDString::operator=(const char* s) {
    // s may point into this string's own buffer: copy first, free after.
    char* oldChars = chars;
    init(s != nullptr ? s : "", lengthOf(s), false);
    UtMemory::free_exe(oldChars);
    return *this;
}

char* LDString::joinedBuffer(const char* s, int n, MemoryParam* memParam) const {
    // Written as a subtraction so that the check itself cannot overflow; the joined length plus
    // its terminator must fit an int. With charCount = 10 the largest accepted n is 2147483636.
    if (n < 0 || n > 0x7fffffff - 1 - charCount) return nullptr;
    const int joinedCount = charCount + n;
    char* joined = allocateChars(memParam, joinedCount);
    if (joined == nullptr) return nullptr;
    if (charCount > 0) std::memcpy(joined, chars, static_cast<size_t>(charCount));
    if (n > 0) std::memcpy(joined + charCount, s, static_cast<size_t>(n));
    joined[joinedCount] = '\0';
    return joined;
}

void LDString::adoptJoined(char* joined, int joinedCount) {
    // Frees the old buffer, so joined must already hold everything needed from it.
    clear();
    init(joined, joinedCount, true);
}

// Each append allocates a buffer of exactly the new size and copies all earlier bytes; no spare
// room is kept. s may point into this string, since it is read before the old buffer is freed.
void LDString::append(const char* s, int n) {
    char* joined = joinedBuffer(s, n, memoryParam);
    if (joined == nullptr) return;
    adoptJoined(joined, charCount + n);
}

void LDString::append(int count, char c) {
    if (count < 0 || count > 0x7fffffff - 1 - charCount) return;
    char* joined = allocateChars(memoryParam, charCount + count);
    if (joined == nullptr) return;
    if (charCount > 0) std::memcpy(joined, chars, static_cast<size_t>(charCount));
    std::memset(joined + charCount, c, static_cast<size_t>(count));
    adoptJoined(joined, charCount + count);
}

LDString& LDString::operator+=(const char* s) {
    append(s, lengthOf(s));
    return *this;
}

LDString& LDString::operator+=(const LDString& other) {
    append(other.c_str(), other.charCount);
    return *this;
}

LDString LDString::operator+(const char* s) const {
    const int addedCount = lengthOf(s);
    char* joined = joinedBuffer(s, addedCount, nullptr);
    if (joined == nullptr) return LDString();
    // The result adopts the joined buffer, so the bytes are not copied a second time. Its null
    // memory context matches the one the buffer was allocated with.
    return LDString(joined, charCount + addedCount, true, nullptr);
}

LDString LDString::operator+(const LDString& other) const {
    char* joined = joinedBuffer(other.c_str(), other.charCount, nullptr);
    if (joined == nullptr) return LDString();
    return LDString(joined, charCount + other.charCount, true, nullptr);
}

bool LDString::operator==(const LDString& other) const {
    // Most unequal strings are rejected here without touching their bytes. Equal hashes can still
    // collide, so the bytes decide.
    if (charCount != other.charCount || hashcode != other.hashcode) return false;
    return sameBytesFromLast(c_str(), other.c_str(), charCount);
}

bool LDString::operator==(const char* s) const {
    // Only length and bytes count here, so a string without a buffer equals "", although it
    // differs from an LDString built from "".
    if (lengthOf(s) != charCount) return false;
    return sameBytesFromLast(c_str(), s != nullptr ? s : "", charCount);
}

bool LDString::operator<(const LDString& other) const {
    // strcmp stops at the first zero byte, while == compares all charCount bytes. Strings that
    // differ only after an embedded zero are therefore unequal, yet neither orders before the
    // other.
    return std::strcmp(c_str(), other.c_str()) < 0;
}

bool LDString::operator<(const char* s) const {
    return std::strcmp(c_str(), s != nullptr ? s : "") < 0;
}

bool LDString::operator>(const LDString& other) const {
    return std::strcmp(c_str(), other.c_str()) > 0;
}

bool LDString::operator>(const char* s) const {
    return std::strcmp(c_str(), s != nullptr ? s : "") > 0;
}

int LDString::calcHashcode(const char* s, int n) {
    unsigned int hash = 0;
    // Starts at the terminator, which adds 0, and runs backwards so that s[0] ends with weight 1.
    // For ab the hash goes 0, 98, then 98 * 31 + 97 = 3135. Unsigned arithmetic makes the
    // wrap-around well defined.
    for (int index = n; index >= 0; --index) {
        hash = hash * 31u + static_cast<unsigned char>(s[index]);
    }
    return static_cast<int>(hash);
}

}  // namespace kinemo
