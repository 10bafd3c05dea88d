#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kinemo/memory/LDAllocator.h"

namespace kinemo {
namespace test {

// An allocator that records every page request and every page given back,
// checks that each page comes back once, at the address it was given and with
// the type it was requested with, and counts init() and dispose().
//
// Every address it gives is addressOffset bytes past a multiple of 64, so a
// test can place pages exactly (offset 0) or off the holders' own alignment.
// With failAfter >= 0, every request after the first failAfter ones answers null.
class CountingAllocator : public kinemo::LDAllocator {
public:
    struct Request {
        void* ptr;  // address given; null for a refused request
        unsigned int size;
        Type type;
    };
    struct Release {
        void* ptr;
        Type type;
    };

    explicit CountingAllocator(unsigned int addressOffset = 0) : addressOffset(addressOffset) {}

    ~CountingAllocator() override {
        for (auto& entry : live) std::free(entry.second.base);
    }

    void* allocMemory(unsigned int size, Type type) override {
        events += 'a';
        if (failAfter >= 0 && static_cast<int>(requests.size()) >= failAfter) {
            requests.push_back({nullptr, size, type});
            return nullptr;
        }
        char* base = static_cast<char*>(std::malloc(size + 64 + addressOffset));
        std::uintptr_t aligned =
            (reinterpret_cast<std::uintptr_t>(base) + 63) & ~static_cast<std::uintptr_t>(63);
        char* given = reinterpret_cast<char*>(aligned) + addressOffset;
        live[given] = {base, size, type};
        requests.push_back({given, size, type});
        return given;
    }

    void freeMemory(void* ptr, Type type) override {
        events += 'f';
        releases.push_back({ptr, type});
        auto found = live.find(ptr);
        if (found == live.end()) {
            ++unknownFrees;
            return;
        }
        if (found->second.type != type) ++typeMismatches;
        std::free(found->second.base);
        live.erase(found);
    }

    void init() override {
        events += 'i';
        ++initCount;
    }

    void dispose() override {
        events += 'd';
        ++disposeCount;
    }

    // Pages given and not yet back.
    int liveCount() const { return static_cast<int>(live.size()); }
    // True when ptr was given and is not back yet.
    bool isLive(const void* ptr) const { return live.count(const_cast<void*>(ptr)) != 0; }
    // Size requested for the live page at ptr; 0 when there is none.
    unsigned int liveSize(const void* ptr) const {
        auto found = live.find(const_cast<void*>(ptr));
        return found == live.end() ? 0 : found->second.size;
    }

    unsigned int addressOffset;
    int failAfter = -1;
    std::vector<Request> requests;
    std::vector<Release> releases;
    // One letter per call, in order: i init, a allocMemory, f freeMemory, d dispose.
    std::string events;
    int initCount = 0;
    int disposeCount = 0;
    int unknownFrees = 0;    // frees of addresses never given or given back already
    int typeMismatches = 0;  // frees whose type differs from the request's

private:
    struct Page {
        char* base;  // what malloc gave
        unsigned int size;
        Type type;
    };
    std::map<void*, Page> live;
};

}  // namespace test
}  // namespace kinemo
