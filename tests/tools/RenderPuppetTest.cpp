#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/RenderFixture.h"
#include "tools/ToolRun.h"

// The sample puppet as the demo renders it, checked from the pixels: the head
// turns, the eyes close, the hair lags behind the head and swings back, and a
// strand's draw order follows its parameter.

namespace kinemo {
namespace test {
namespace {

const std::filesystem::path PUPPET = KINEMO_PUPPET_DIR;

bool isSkin(const std::uint8_t* p) {
    return p[0] > 235 && p[1] > 190 && p[1] < 240 && p[2] > 160 && p[2] < 225;
}

bool isIris(const std::uint8_t* p) {
    return p[2] > 150 && p[0] < 120 && p[2] > p[0] + 60;
}

// Hair colours: purple, blue above red above green.
bool isHair(const std::uint8_t* p) {
    return p[2] > p[0] && p[0] > p[1] + 15 && p[2] < 200;
}

// Counts and means look at the head: the upper half of the frame, above the
// shirt, whose blue would pass for an iris.
template <class Test>
int countWhere(const Picture& picture, Test test) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < picture.pixels.size() / 2; i += 4) count += test(&picture.pixels[i]);
    return count;
}

template <class Test>
double meanXWhere(const Picture& picture, Test test) {
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < picture.height / 2; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (test(&picture.pixels[((std::size_t)y * picture.width + x) * 4])) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : -1.0;
}

// The x of the lowest pixel that passes test, averaged over that row; -1 when none.
template <class Test>
double lowestXWhere(const Picture& picture, Test test) {
    for (int y = picture.height - 1; y >= 0; --y) {
        double sum = 0.0;
        int count = 0;
        for (int x = 0; x < picture.width; ++x) {
            if (test(&picture.pixels[((std::size_t)y * picture.width + x) * 4])) {
                sum += x;
                ++count;
            }
        }
        if (count > 0) return sum / count;
    }
    return -1.0;
}

std::vector<Picture> renderFrames(const std::filesystem::path& model, const std::filesystem::path& out,
                                  int frames, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {model.string(),
                                          "--texture",
                                          "0=" + (PUPPET / "puppet_texture.png").string(),
                                          "--frames",
                                          std::to_string(frames),
                                          "--size",
                                          "150x200",
                                          "--premultiply",
                                          "--out",
                                          out.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ToolResult result = runTool(KINEMO_RENDER_PATH, arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<Picture> pictures;
    for (int k = 0; k < frames; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%04d.png", k);
        pictures.push_back(readPicture(out / name));
    }
    return pictures;
}

// A copy of the puppet's description changed by edit, packed into folder.
template <class Edit>
std::filesystem::path packedVariant(const std::filesystem::path& folder, Edit edit) {
    nlohmann::json description =
        nlohmann::json::parse(readText(std::filesystem::path(KINEMO_PUPPET_SOURCE_DIR) / "puppet.json"));
    edit(description);
    writeText(folder / "variant.json", description.dump());
    const ToolResult packed = runTool(
        KINEMO_PACK_PATH, {(folder / "variant.json").string(), "-o", (folder / "variant.kmodel").string()});
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    return folder / "variant.kmodel";
}

// Keeps only the meshes named in keep.
void keepMeshes(nlohmann::json& description, const std::vector<std::string>& keep) {
    for (nlohmann::json& part : description["parts"]) {
        nlohmann::json kept = nlohmann::json::array();
        for (const nlohmann::json& mesh : part["meshes"]) {
            if (std::find(keep.begin(), keep.end(), mesh["name"].get<std::string>()) != keep.end())
                kept.push_back(mesh);
        }
        part["meshes"] = kept;
    }
}

TEST(RenderPuppet, TheHeadTurnsWithTheAngleParameter) {
    const std::filesystem::path out = freshFolder("turn");
    const std::vector<Picture> frames =
        renderFrames(PUPPET / "puppet.kmodel", out, 3, {"--param", "PARAM_ANGLE_X=-30:30"});
    const double left = meanXWhere(frames[0], isSkin);
    const double middle = meanXWhere(frames[1], isSkin);
    const double right = meanXWhere(frames[2], isSkin);
    EXPECT_GT(middle, left + 2.0);
    EXPECT_GT(right, middle + 2.0);
    // The pupils move further than the face's outline.
    EXPECT_GT(meanXWhere(frames[2], isIris) - meanXWhere(frames[0], isIris), right - left);
}

TEST(RenderPuppet, TheDemoRunTurnsTheHeadAndClosesTheEyes) {
    const std::filesystem::path out = freshFolder("demo");
    const std::vector<Picture> frames =
        renderFrames(PUPPET / "puppet.kmodel", out, 45,
                     {"--fps", "15", "--motion", (PUPPET / "idle.kmotion").string(), "--motion",
                      (PUPPET / "nod.kmotion").string(), "--crossfade", "--blink", "7", "--hair",
                      (PUPPET / "hair.json").string()});
    double lowest = 1e9, highest = -1e9;
    int fewestIris = 1 << 30, mostIris = 0;
    for (const Picture& frame : frames) {
        const double x = meanXWhere(frame, isSkin);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        const int iris = countWhere(frame, isIris);
        fewestIris = std::min(fewestIris, iris);
        mostIris = std::max(mostIris, iris);
    }
    EXPECT_GT(highest - lowest, 2.0) << "the face should move across the frames";
    EXPECT_GT(mostIris, 20);
    EXPECT_LT(fewestIris * 4, mostIris) << "the eyes should be closed in some frame";
}

TEST(RenderPuppet, TheHairLagsBehindTheHeadAndSwingsBack) {
    const std::filesystem::path out = freshFolder("hair");
    // The face and the front strand alone; the head turns from 0 to 30 in a
    // fifth of a second and then holds still for two seconds.
    const std::filesystem::path model = packedVariant(out, [](nlohmann::json& d) {
        keepMeshes(d, {"D_FACE_SKIN", "D_STRAND_FRONT_LOCK"});
    });
    std::string turn = "$fps=30\n$fadein=0\nPARAM_ANGLE_X=0,5,10,15,20,25,30";
    for (int k = 0; k < 60; ++k) turn += ",30";
    writeText(out / "turn.kmotion", turn + "\n");
    const std::vector<Picture> frames =
        renderFrames(model, out / "frames", 36,
                     {"--fps", "15", "--motion", (out / "turn.kmotion").string(), "--hair",
                      (PUPPET / "hair.json").string()});

    // Where the strand's tip is against the face; at the end the strand hangs
    // at rest under the turned head.
    std::vector<double> offsets;
    for (const Picture& frame : frames)
        offsets.push_back(lowestXWhere(frame, isHair) - meanXWhere(frame, isSkin));
    const double rest = offsets.back();
    // While the head turns to the right the tip trails to the left...
    const auto trailing = std::min_element(offsets.begin(), offsets.end());
    EXPECT_LT(*trailing, rest - 8.0);
    // ...then swings back past its place at rest...
    EXPECT_GT(*std::max_element(trailing, offsets.end()), rest + 2.0);
    // ...and settles.
    for (auto last = offsets.end() - 4; last != offsets.end(); ++last) EXPECT_NEAR(*last, rest, 1.5);
}

TEST(RenderPuppet, TheSideStrandGoesBehindTheHeadWhereItsParameterSays) {
    const std::filesystem::path out = freshFolder("order");
    // The side strand kept still, so that only its draw order changes with
    // PARAM_HAIR_SIDE: behind the face (450) at -30, in front (645) from 0.
    const std::filesystem::path model = packedVariant(out, [](nlohmann::json& d) {
        keepMeshes(d, {"D_FACE_SKIN", "D_STRAND_SIDE_LOCK"});
        for (nlohmann::json& part : d["parts"]) {
            for (nlohmann::json& deformer : part["deformers"]) {
                if (deformer["name"] == "D_STRAND_SIDE") {
                    for (nlohmann::json& key : deformer["keyForms"]) key["angle"] = 20;
                }
            }
        }
    });
    const std::vector<Picture> behind =
        renderFrames(model, out / "behind", 1, {"--param", "PARAM_HAIR_SIDE=-30"});
    const std::vector<Picture> before =
        renderFrames(model, out / "before", 1, {"--param", "PARAM_HAIR_SIDE=0"});
    const int hairBehind = countWhere(behind[0], isHair);
    const int hairBefore = countWhere(before[0], isHair);
    EXPECT_GT(hairBefore, hairBehind + 20) << "in front of the face the whole strand shows";
    EXPECT_GT(countWhere(behind[0], isSkin), countWhere(before[0], isSkin));
}

}  // namespace
}  // namespace test
}  // namespace kinemo
