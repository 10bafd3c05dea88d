#pragma once

// Tells the address sanitizer which bytes of a holder page are handed out.
// The holders carve blocks out of their own pages, where the sanitizer sees
// nothing by itself; in the sanitizer build free page space, the unused tail
// of every chunk, the back-pointer word before every block and freed chunks
// are poisoned, so an overrun or a use after free of a pooled buffer is caught
// like one of a heap buffer. In other builds these helpers do nothing.

#include <cstddef>

#if defined(KINEMO_SANITIZE) || defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Marks a function whose reads of poisoned memory are intended.
#define KINEMO_NO_SANITIZE_ADDRESS __attribute__((no_sanitize_address))
#else
#define KINEMO_NO_SANITIZE_ADDRESS
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace kinemo {

// The size bytes from begin are not to be touched by anyone until unpoisoned.
inline void poisonMemory(const void* begin, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(begin, size);
}

// The size bytes from begin may be used again.
inline void unpoisonMemory(const void* begin, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(begin, size);
}

}  // namespace kinemo
