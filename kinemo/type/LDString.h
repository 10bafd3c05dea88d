#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/RefString.h"

namespace kinemo {

class MemoryParam;

// Owned, zero-terminated byte string with a cached 32-bit hash that makes
// equality tests of identifiers cheap. Bytes, not characters: no encoding is
// assumed. A default-constructed or cleared string has no buffer and the hash -1;
// an empty string built from "" has a one-byte buffer and the hash 0, so the two
// are not equal. Nothing in a string points into itself: vectors of strings
// relocate them bytewise.
//
// When a buffer cannot be allocated, constructors and assignments leave the
// string without a buffer (length 0, hash -1) and appends leave it unchanged.
class LDString : public LDObject {
public:
    LDString();
    // Copies the zero-terminated s (null: the empty string).
    LDString(const char* s, MemoryParam* memParam = nullptr);
    // Copies n bytes of s.
    LDString(const char* s, int n, MemoryParam* memParam = nullptr);
    // As init(s, n, takeOwnership).
    LDString(const char* s, int n, bool takeOwnership, MemoryParam* memParam);
    // Copies other's bytes and keeps other's hash unchanged (also -1).
    LDString(const LDString& other, MemoryParam* memParam = nullptr);
    // Takes other's buffer, memory context and hash; other is left without a buffer.
    LDString(LDString&& other) noexcept;
    // Copies ref's charCount bytes.
    LDString(const RefString& ref, MemoryParam* memParam = nullptr);

    virtual ~LDString();

    // The bytes, zero-terminated; "" when there is no buffer. Never null.
    const char* c_str() const { return chars != nullptr ? chars : ""; }
    // Number of bytes before the terminating zero.
    int length() const { return charCount; }
    // Hash of the bytes (0 for ""); -1 for a string without a buffer and for
    // copies of one.
    int getHashcode() const { return hashcode; }
    // Serial number this string took at construction; informational only.
    int getInstanceNo() const { return instanceNo; }

    // Replaces the buffer with a copy of n bytes of s. Neither frees the previous
    // buffer nor updates the hash: callers clear() first and set the hash after.
    void copy(const char* s, int n);
    // Sets the content to n bytes of s and computes the hash. With takeOwnership
    // the string adopts s as its buffer: a block of at least n + 1 bytes from the
    // memory front. Does not free a previous buffer.
    void init(const char* s, int n, bool takeOwnership);
    // Frees the buffer; afterwards no buffer, length 0, hash -1.
    void clear();

    // Copies other's bytes and hash; the memory context stays.
    LDString& operator=(const LDString& other);
    // Copies the zero-terminated s (null: the empty string) and computes the hash.
    LDString& operator=(const char* s);

    // Appends n bytes of s.
    void append(const char* s, int n);
    // Appends count copies of c.
    void append(int count, char c);
    LDString& operator+=(const char* s);
    LDString& operator+=(const LDString& other);

    // The joined bytes in a new string on the temporary memory; an empty string
    // when that memory cannot be obtained.
    LDString operator+(const char* s) const;
    LDString operator+(const LDString& other) const;

    // Equal length, equal hash and equal bytes (compared from the last byte).
    bool operator==(const LDString& other) const;
    // Equal length and bytes (null s: the empty string); the hash is not used.
    bool operator==(const char* s) const;
    bool operator!=(const LDString& other) const { return !(*this == other); }
    bool operator!=(const char* s) const { return !(*this == s); }

    // Bytewise order of the zero-terminated contents, as strcmp; a string without
    // a buffer orders as the empty string.
    bool operator<(const LDString& other) const;
    bool operator<(const char* s) const;
    bool operator>(const LDString& other) const;
    bool operator>(const char* s) const;

    // Hash of the n + 1 bytes s[0] ... s[n]: the sum of s[k] * 31^k, bytes read
    // unsigned, in wrapping 32-bit arithmetic. Strings pass their own buffer, whose
    // byte n is the terminating zero, so their hash is that of their n bytes
    // (abc: 98274, the empty string: 0).
    static int calcHashcode(const char* s, int n);

    // Serial counter: every constructor takes its value and increments it.
    static int totalInstanceNo;

private:
    // Joins this string's bytes with n bytes of s into a new buffer from memParam,
    // zero-terminated; null when there is no memory.
    char* joinedBuffer(const char* s, int n, MemoryParam* memParam) const;
    void adoptJoined(char* joined, int joinedCount);

    // Owned bytes (charCount + 1, the last zero); null for a default-constructed
    // or cleared string, or when no buffer could be had.
    char* chars;
    // Number of bytes before the terminating zero.
    int charCount;
    // Hash of the bytes (0 for ""), or -1 for a string without a buffer and for
    // copies of one.
    int hashcode;
    // Serial number from totalInstanceNo.
    int instanceNo;
    // Where the buffer is allocated; not owned; null means the temporary memory.
    MemoryParam* memoryParam;
};

}  // namespace kinemo
