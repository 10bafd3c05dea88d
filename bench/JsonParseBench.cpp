// Cost of reading JSON text whose size grows, to show that reading is linear in
// the text's length:
//  - an object of n members with distinct keys ({"k0":0,"k1":1,...}): every
//    member is stored through the object's hash index, not by comparing its key
//    with all keys before it;
//  - one string of n escapes ("\n\t\"..."): the string grows in one buffer
//    instead of copying everything read so far at each escape.
//
//   bench_JsonParseBench [--benchmark_filter=...]
//
// Argument: n. Items per second are members or escapes read per second; the
// fitted complexity printed after each family should be O(N).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/json/Json.h"
#include "kinemo/json/Value.h"

namespace {

using kinemo::Json;

std::string objectOfMembers(int memberCount) {
    std::string text = "{";
    for (int member = 0; member < memberCount; ++member) {
        if (member > 0) text += ',';
        text += "\"k" + std::to_string(member) + "\":" + std::to_string(member);
    }
    text += '}';
    return text;
}

std::string stringOfEscapes(int escapeCount) {
    static const char* const ESCAPES[] = {"\\n", "\\t", "\\\"", "\\\\", "\\/", "\\q"};
    std::string text = "\"";
    for (int escape = 0; escape < escapeCount; ++escape) {
        text += ESCAPES[escape % 6];
        text += 'a';
    }
    text += '"';
    return text;
}

// Times the reading only: deleting the document gives every value's block back
// to the temporary holder, whose cost is its own.
void parseRepeatedly(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        Json* json = Json::parseFromBytes(text.data(), static_cast<int>(text.size()));
        state.PauseTiming();
        const bool parsed = json != nullptr && json->getErrorMessage() == nullptr;
        if (parsed) benchmark::DoNotOptimize(json->getRoot()->size());
        delete json;
        state.ResumeTiming();
        if (!parsed) {
            state.SkipWithError("the text did not parse");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// Goal: O(n) for an object of n members; 100 000 members take about a hundred
// times as long as 1 000.
void BM_ObjectMembers(benchmark::State& state) {
    parseRepeatedly(state, objectOfMembers(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ObjectMembers)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// Goal: O(n) for a string of n escapes.
void BM_StringEscapes(benchmark::State& state) {
    parseRepeatedly(state, stringOfEscapes(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StringEscapes)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv);
}
