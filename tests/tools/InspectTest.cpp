/*
 * Runs the kinemo-inspect program on small model files and compares its exit code, standard output
 * and standard error with fixed text. The models come either from the JSON example in the docs,
 * packed first by kinemo-pack, or from descriptors that helpers turn into bytes in memory. Tools
 * get a fresh folder and a bare file name, so the expected text holds no path of the machine. A
 * file that loads must give exit code 0 even when it earns warnings; one that does not load must
 * give 1 and a reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "tools/ToolRun.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace {

using kinemo::test::freshFolder;
using kinemo::test::readText;
using kinemo::test::runTool;
using kinemo::test::ToolResult;
using kinemo::test::writeBytes;
using kinemo::test::writeText;
using Bytes = std::vector<std::uint8_t>;

// Takes the text between the first json fence of the page and the next closing fence: the lazy *?
// stops there instead of running on to the last fence. Gives an empty string when the page has no
// such block.
std::string documentedExample() {
    const std::string text = readText(KINEMO_DOCS_DIR "/model-json.md");
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("```json\n([\\s\\S]*?)```"))) return std::string();
    return match[1].str();
}

// The summary names the file as given. The memory figures follow every change
// of the library's allocations: the committed text holds <bytes> for them, and
// the test checks that they add up.
TEST(KinemoInspect, SummaryOfTheDocumentedExampleMatchesTheCommittedText) {
    const std::filesystem::path folder = freshFolder("summary");
    writeText(folder / "example.json", documentedExample());
    // ASSERT, since without the packed file there is nothing to inspect and the later failures
    // would only hide this one.
    ASSERT_EQ(runTool(KINEMO_PACK_PATH, {"example.json", "-o", "example.kmodel"}, folder).exitCode, 0);
    ToolResult inspected = runTool(KINEMO_INSPECT_PATH, {"example.kmodel"}, folder);
    EXPECT_EQ(inspected.exitCode, 0);
    EXPECT_EQ(inspected.err, "");
    std::smatch memory;
    // The runs of spaces are part of the match: labels are padded to 16 columns, so a change of
    // the layout fails here before any figure is compared.
    const std::regex memoryLine("memory          (\\d+) bytes in pages \\((\\d+) main, (\\d+) GPU\\)");
    ASSERT_TRUE(std::regex_search(inspected.out, memory, memoryLine)) << inspected.out;
    const long total = std::stol(memory[1]), main = std::stol(memory[2]), gpu = std::stol(memory[3]);
    EXPECT_EQ(total, main + gpu);
    EXPECT_GT(main, 0);
    EXPECT_GT(gpu, 0);
    // Only the memory line is neutralised; every other character of the summary must equal the
    // fixture.
    EXPECT_EQ(std::regex_replace(inspected.out, memoryLine,
                                 "memory          <bytes> bytes in pages (<bytes> main, <bytes> GPU)"),
              readText(KINEMO_FIXTURES_DIR "/model_json_example.summary"));
}

// A canvas-sized rectangle mesh named name on parent, 4 vertices, 2 triangles.
kinemo::DDTextureDesc mesh(const std::string& name, const std::string& parent) {
    // The corners run (0,0), (1,0), (0,1), (1,1), so the two triangles share the edge between
    // vertices 1 and 2. Without pivots there is a single key form, hence one draw order, one
    // opacity and one array of 4 * 2 = 8 floats.
    kinemo::DDTextureDesc mesh;
    mesh.name = name;
    mesh.parent = parent;
    mesh.drawOrders = {500};
    mesh.opacities = {1.0f};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.keyForms = {{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}};
    mesh.uvs = mesh.keyForms[0];
    return mesh;
}

// A deformer with no pivots and therefore one grid. col and row are not set here, so the 1 by 1
// grid has to agree with the descriptor's defaults.
kinemo::BDBoxGridDesc warp(const std::string& name, const std::string& parent) {
    kinemo::BDBoxGridDesc warp;
    warp.name = name;
    warp.parent = parent;
    warp.grids = {kinemo::rectGrid(1, 1, 0.0f, 0.0f, 100.0f, 100.0f)};
    return warp;
}

// Packs everything into the single part PARTS_A, keeping the order of the arguments, so the
// expected paths can be read off a call: the second warp is /parts/0/deformers/1. The version 10
// given to the record makers and to writeModelFile has to stay the same. No parameter is declared,
// not even for the case whose pivots name PARAM_X.
Bytes modelFile(const std::vector<kinemo::BDBoxGridDesc>& warps,
                const std::vector<kinemo::DDTextureDesc>& meshes) {
    kinemo::ModelImplDesc model;
    model.canvasWidth = model.canvasHeight = 100;
    kinemo::PartsDataDesc part;
    part.name = "PARTS_A";
    for (const auto& grid : warps) part.deformers.push_back(kinemo::bdBoxGrid(grid, 10));
    for (const auto& drawable : meshes) part.drawables.push_back(kinemo::ddTexture(drawable, 10));
    model.parts = {part};
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, model, 10);
    return writer.bytes();
}

// Such faults do not stop the file from loading, so the tool still exits with 0 and lists them at
// the end of its summary. The strings stand in the order the tool prints them, and each case must
// give exactly these and no more.
TEST(KinemoInspect, WarnsAboutWhatLoadsButWillNotDrawAsMeant) {
    struct Case {
        const char* what;
        std::function<Bytes()> file;
        std::vector<std::string> warnings;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One gap can give several warnings: in the first case D_W lacks its parent, and D_M, whose
    // own parent exists, is reported as well because its chain ends at the same missing name.
    const Case cases[] = {
        {"missing parent",
         [] { return modelFile({warp("D_W", "D_GONE")}, {mesh("D_M", "D_W")}); },
         {"deformer \"D_W\" of part \"PARTS_A\": parent \"D_GONE\": no deformer of the model has this name",
          "mesh \"D_M\" of part \"PARTS_A\": can never be visible: its parent chain ends at the unknown "
          "deformer "
          "\"D_GONE\""}},
        {"cycle of parents",
         [] {
             // Three deformers but two warnings: the loop through D_A and D_B is reported once, at
             // its first member, while D_C is a cycle of length one.
             return modelFile({warp("D_A", "D_B"), warp("D_B", "D_A"), warp("D_C", "D_C")}, {});
         },
         {"deformer \"D_A\" of part \"PARTS_A\": the parents form a cycle: \"D_A\" -> \"D_B\" -> \"D_A\"",
          "deformer \"D_C\" of part \"PARTS_A\": the parents form a cycle: \"D_C\" -> \"D_C\""}},
        {"duplicate identifiers",
         [] {
             // The later record is the one reported, with the path of the first. That the second
             // mesh hangs on the doubled name D_W adds no warning.
             return modelFile({warp("D_W", ""), warp("D_W", "")}, {mesh("D_M", ""), mesh("D_M", "D_W")});
         },
         {"deformer \"D_W\" of part \"PARTS_A\": the name is already used at /parts/0/deformers/0",
          "mesh \"D_M\" of part \"PARTS_A\": the name is already used at /parts/0/meshes/0"}},
        {"never visible",
         [] {
             kinemo::DDTextureDesc hidden = mesh("D_HIDDEN", "");
             hidden.opacities = {0.0f};
             kinemo::DDTextureDesc empty = mesh("D_EMPTY", "");
             empty.indices = {};
             return modelFile({}, {hidden, empty});
         },
         {"mesh \"D_HIDDEN\" of part \"PARTS_A\": can never be visible: every opacity key is 0",
          "mesh \"D_EMPTY\" of part \"PARTS_A\": can never be visible: it has no triangles"}},
        {"non-finite key value",
         [nan] {
             kinemo::DDTextureDesc broken = mesh("D_M", "");
             // Value 3 is the y of vertex 1. mesh() has already copied the key form into uvs, so
             // those stay finite and only one warning is due.
             broken.keyForms[0][3] = nan;
             return modelFile({}, {broken});
         },
         {"mesh \"D_M\" of part \"PARTS_A\": nan is not a finite number"}},
        {"pivots not ascending",
         [] {
             kinemo::BDBoxGridDesc grid = warp("D_W", "");
             grid.pivots = {{"PARAM_X", {1.0f, 0.0f}}};
             // Two pivot values need two grids; repeating the first keeps the counts right, so the
             // order 1, 0 is the only fault.
             grid.grids.push_back(grid.grids[0]);
             return modelFile({grid}, {});
         },
         {"deformer \"D_W\" of part \"PARTS_A\": pivots of \"PARAM_X\" must ascend, but 0 follows 1"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::filesystem::path folder = freshFolder("warnings");
        writeBytes(folder / "model.kmodel", testCase.file());
        ToolResult inspected = runTool(KINEMO_INSPECT_PATH, {"model.kmodel"}, folder);
        EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
        std::string expected = "warnings        " + std::to_string(testCase.warnings.size()) + "\n";
        for (const std::string& warning : testCase.warnings) expected += "  warning: " + warning + "\n";
        // Two spaces after the word find the padded heading and not a "  warning: " line.
        // Comparing from there to the end of the output also proves that nothing follows the list.
        const std::size_t start = inspected.out.find("warnings  ");
        ASSERT_NE(start, std::string::npos) << inspected.out;
        EXPECT_EQ(inspected.out.substr(start), expected);
    }
}

// Starts from one good face model and damages a copy in one place per case, so each message can be
// traced to its cause.
TEST(KinemoInspect, FilesThatDoNotLoadReportTheCodeAndTheReason) {
    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer, 10);
    const Bytes face = writer.bytes();
    Bytes truncated(face.begin(), face.begin() + face.size() / 2);
    Bytes newerVersion = face;
    // Byte 3 holds the format version. The end mark is left whole, yet the answer must be 2000,
    // not 2001.
    newerVersion[3] = 11;
    // The end mark's last byte.
    Bytes changedEndMark = face;
    changedEndMark.back() = 0x80;
    struct Case {
        const char* what;
        Bytes file;
        std::string message;  // after "kinemo-inspect: model.kmodel: does not load: "
    };
    const Case cases[] = {
        {"truncated", truncated, "2001 (the end mark is missing): Load Model EOF Check Error"},
        {"changed version byte", newerVersion,
         "2000 (the format version is too new): Illegal data version ( available : 10 < loaded :: 11 )"},
        {"changed end mark", changedEndMark, "2001 (the end mark is missing): Load Model EOF Check Error"},
        {"not a model", Bytes{'h', 'e', 'l', 'l', 'o'},
         "2002 (the model fails the loader's checks): Warning: Invalid model data or too old version; Model "
         "data "
         "check error : the file holds no model record"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::filesystem::path folder = freshFolder("unloadable");
        writeBytes(folder / "model.kmodel", testCase.file);
        // Both output modes must leave standard output empty on failure, so a program reading the
        // JSON gets nothing instead of half a document.
        for (bool asJson : {false, true}) {
            std::vector<std::string> arguments = {"model.kmodel"};
            if (asJson) arguments.insert(arguments.begin(), "--json");
            ToolResult inspected = runTool(KINEMO_INSPECT_PATH, arguments, folder);
            EXPECT_EQ(inspected.exitCode, 1);
            EXPECT_EQ(inspected.out, "");
            EXPECT_EQ(inspected.err,
                      "kinemo-inspect: model.kmodel: does not load: " + testCase.message + "\n");
        }
    }
    // No file is written here: the failure to open has its own code, 1001, and its message ends
    // with the system's error text.
    ToolResult missing = runTool(KINEMO_INSPECT_PATH, {"no_such.kmodel"}, freshFolder("missing"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(
        missing.err,
        "kinemo-inspect: no_such.kmodel: does not load: 1001 (the file cannot be read): No such file or "
        "directory\n");
}

}  // namespace
