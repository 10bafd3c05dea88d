// A seeded series of hostile calls of the five entry points through the JVM:
// null arrays, arrays shorter and longer than the sizes passed, sizes of -1,
// INT_MIN and INT_MAX, widths and heights whose product overflows, surface
// sizes at the edges, clocks far off, and the model files of the fuzz corpus,
// whole, cut short, with bytes changed or with bytes after them. Every call
// returns without a Java exception, and afterwards a sound model loads and
// draws as it should. The JVM runs with -Xcheck:jni, which hands out guarded
// copies of the arrays and checks their guards on release; under the
// sanitizer build a read or write outside an array is reported at once.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "jni/BridgeModels.h"
#include "jni/JniBridgeFixture.h"

namespace kinemo {
namespace test {
namespace {

const Rgba BLUE = {0, 0, 255, 255};

// Sizes, widths and heights at the edges: negative, zero, small, products
// that pass 2^31 (46341^2) or wrap to a small number in 32 bits (65536 x 65537).
const jint EDGE_SIZES[] = {INT_MIN, -1, 0, 1, 2, 3, 7, 46341, 65536, 65537, INT_MAX};
const jint TEXTURE_NUMBERS[] = {INT_MIN, -1, 0, 1, 2, 31, 32, INT_MAX};
const long long CLOCKS[] = {-1000, 0, 1, 1500, 86400000, 1000000000000LL, LLONG_MAX / 2, LLONG_MAX};

std::vector<std::vector<std::uint8_t>> readModelCorpus() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(KINEMO_MODEL_CORPUS)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

class JniBridgeHostileTest : public JniBridgeFixture {
protected:
    static constexpr unsigned int SEED = 22;
    static constexpr int CALLS = 2000;

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    template <class T, std::size_t N>
    T pickOf(const T (&values)[N]) {
        return values[pick(static_cast<int>(N))];
    }
    std::uint8_t randomByte() { return static_cast<std::uint8_t>(pick(256)); }

    // A corpus file, cut short, with bytes changed or with bytes after it, and
    // a size that is mostly its own and otherwise at an edge.
    void hostileModelLoad() {
        if (pick(8) == 0) {
            loadModelArray(nullptr, pickOf(EDGE_SIZES));
            return;
        }
        std::vector<std::uint8_t> bytes = corpus[pick(static_cast<int>(corpus.size()))];
        jint size = static_cast<jint>(bytes.size());
        switch (pick(4)) {
            case 0:
                bytes.resize(pick(static_cast<int>(bytes.size()) + 1));
                size = static_cast<jint>(bytes.size());
                break;
            case 1:
                for (int change = pick(4); change >= 0 && !bytes.empty(); --change) {
                    bytes[pick(static_cast<int>(bytes.size()))] = randomByte();
                }
                break;
            case 2:  // the array is longer than the size
                for (int extra = 1 + pick(64); extra > 0; --extra) bytes.push_back(randomByte());
                break;
            default:
                break;
        }
        if (pick(2) == 0) {
            const jint arrayLength = static_cast<jint>(bytes.size());
            const jint sizes[] = {-1, INT_MIN, INT_MAX, arrayLength + 1, arrayLength / 2, 0};
            size = pickOf(sizes);
        }
        jbyteArray array = byteArray(bytes);
        loadModelArray(array, size);
        env->DeleteLocalRef(array);
    }

    // Pixels of up to 64 ints, or none, with a size that mostly fits them and
    // otherwise lies at an edge.
    void hostileTextureLoad() {
        const jint textureNo = pickOf(TEXTURE_NUMBERS);
        const int length = pick(65);
        jint width = pickOf(EDGE_SIZES);
        jint height = pickOf(EDGE_SIZES);
        if (pick(2) == 0) {
            width = pick(9);
            height = width == 0 ? pick(9) : length / width;
        }
        if (pick(8) == 0) {
            loadTextureArray(textureNo, nullptr, width, height);
            return;
        }
        std::vector<std::uint32_t> pixels(length);
        for (std::uint32_t& pixel : pixels) pixel = static_cast<std::uint32_t>(random());
        loadTexture(textureNo, pixels, width, height);
    }

    void hostileCall() {
        switch (pick(20)) {
            case 0:
                surfaceCreated();
                break;
            case 1:
            case 2:
            case 3:
                surfaceChanged(pickOf(EDGE_SIZES), pickOf(EDGE_SIZES));
                break;
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
                pinUserTime(pickOf(CLOCKS));
                drawFrame();
                break;
            case 9:
            case 10:
            case 11:
            case 12:
                hostileTextureLoad();
                break;
            default:
                hostileModelLoad();
                break;
        }
    }

    std::mt19937 random{SEED};
    std::vector<std::vector<std::uint8_t>> corpus = readModelCorpus();
    OutputCapture capture;
};

TEST_F(JniBridgeHostileTest, EveryCallReturnsAndASoundModelStillLoadsAndDraws) {
    ASSERT_FALSE(corpus.empty()) << "no model files in " << KINEMO_MODEL_CORPUS;
    SCOPED_TRACE("seed " + std::to_string(SEED));
    surfaceCreated();
    capture.start();  // the bridge logs every call
    for (int call = 0; call < CALLS && !HasFailure(); ++call) hostileCall();
    capture.stop();
    ASSERT_FALSE(HasFailure());

    startWithModel(barModelBytes());
    pinUserTime(1500);  // the head angle is 0 at 1.5 s
    drawFrame();
    const std::vector<std::uint8_t> rows = readPixels();
    EXPECT_EQ(pixelAt(rows, static_cast<int>(BAR_LEFT), 32), BLUE);
    EXPECT_EQ(pixelAt(rows, static_cast<int>(BAR_LEFT) - 1, 32), WHITE);
    EXPECT_EQ(pixelAt(rows, static_cast<int>(BAR_LEFT + BAR_WIDTH), 32), WHITE);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
