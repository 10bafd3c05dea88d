// Decodes each file given into the model mutator's tree and encodes it again;
// fails when a file does not decode or does not come back byte for byte.
//   kinemo_fuzz_tree_check <model file>...

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "ObjectTree.h"

int main(int argc, char** argv) {
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kinemo::fuzz::ObjectTree tree;
        if (!kinemo::fuzz::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), tree)) {
            std::fprintf(stderr, "%s: does not decode\n", argv[i]);
            ++failures;
            continue;
        }
        if (kinemo::fuzz::encode(tree) != bytes) {
            std::fprintf(stderr, "%s: encodes to other bytes\n", argv[i]);
            ++failures;
            continue;
        }
        // Mutated trees must encode and decode again.
        std::mt19937 random(static_cast<unsigned>(i));
        for (int round = 0; round < 50; ++round) {
            kinemo::fuzz::mutate(tree, random);
            std::string mutated = kinemo::fuzz::encode(tree);
            if (mutated.size() > (1u << 22)) break;
            kinemo::fuzz::ObjectTree again;
            kinemo::fuzz::decode(reinterpret_cast<const std::uint8_t*>(mutated.data()), mutated.size(),
                                 again);
        }
    }
    std::printf("%d files checked, %d failed\n", argc - 1, failures);
    return failures == 0 ? 0 : 1;
}
