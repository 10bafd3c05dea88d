/*
 * Runs kinemo-pack, which turns a JSON description into a model file, and checks it from two
 * sides. For good input, a model goes through inspect --json and pack again and must come back
 * with identical bytes. For bad input, one change is made to a description known to pack, and the
 * tool must exit with 1, name the place of the fault and leave no output behind. The rest covers
 * the format version option, an existing output file and wrong command lines, where exit code 2
 * stands for incomplete usage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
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

using kinemo::test::filesIn;
using kinemo::test::freshFolder;
using kinemo::test::readBytes;
using kinemo::test::readText;
using kinemo::test::runTool;
using kinemo::test::ToolResult;
using kinemo::test::writeBytes;
using kinemo::test::writeText;
using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// The first ```json block of docs/model-json.md: the documented example.
std::string documentedExample() {
    const std::string text = readText(KINEMO_DOCS_DIR "/model-json.md");
    std::smatch match;
    // In this regex dialect a dot does not match a line end, so [\s\S] is what lets the group span
    // the lines of the block.
    if (!std::regex_search(text, match, std::regex("```json\n([\\s\\S]*?)```"))) return std::string();
    return match[1].str();
}

// inspect --json of the file, packed again: the bytes pack writes.
Bytes repacked(const std::filesystem::path& folder, const std::string& modelName) {
    // The format version is not passed to pack, so it has to travel inside the JSON for an older
    // file to come back unchanged. EXPECT is used because ASSERT macros work only in functions
    // that return void; after a failure the caller still gets whatever bytes can be read.
    ToolResult described = runTool(KINEMO_INSPECT_PATH, {"--json", modelName}, folder);
    EXPECT_EQ(described.exitCode, 0) << described.err;
    writeText(folder / "described.json", described.out);
    ToolResult packed = runTool(KINEMO_PACK_PATH, {"described.json", "-o", "repacked.kmodel"}, folder);
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    return readBytes(folder / "repacked.kmodel");
}

// Also pins the success line, including the singular "1 part" beside plural counts. The size of
// 670 bytes belongs to the example in the docs, so editing that example means updating the number
// here.
TEST(KinemoPack, DocumentedExamplePacksAndComesBackByteForByte) {
    const std::filesystem::path folder = freshFolder("example");
    const std::string example = documentedExample();
    ASSERT_FALSE(example.empty()) << "no json block in docs/model-json.md";
    writeText(folder / "example.json", example);

    ToolResult packed = runTool(KINEMO_PACK_PATH, {"example.json", "-o", "example.kmodel"}, folder);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.out,
              "kinemo-pack: wrote example.kmodel (670 bytes, format version 10): 2 parameters, 1 part, "
              "2 deformers, 2 meshes\n");
    const Bytes first = readBytes(folder / "example.kmodel");
    EXPECT_EQ(repacked(folder, "example.kmodel"), first);
}

// Model files made with the model writer, each with what kinemo-pack can say:
// inspect --json and pack give their bytes back.
struct WriterFile {
    // Serves both as the trace label and as the name of the working folder, so it must be usable
    // as a folder name.
    const char* name;
    // Called inside the loop, after the trace is set, so a failure while building the bytes is
    // reported under this name.
    std::function<Bytes()> bytes;
};

// version must be the one the records inside model were made with, since bdAffine, bdBoxGrid and
// ddTexture take it too.
Bytes modelBytes(const kinemo::ModelImplDesc& model, int version) {
    kinemo::ModelWriter writer;
    kinemo::writeModelFile(writer, model, version);
    return writer.bytes();
}

Bytes faceModel(int version) {
    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer, version);
    return writer.bytes();
}

// Every field a description holds away from its default: a hidden, locked part;
// a rotation deformer without a parent identifier on two parameters, mirrored
// and with opacity keys; a warp child; meshes with and without a parent,
// additive and multiplicative, without culling, with an odd texture number.
Bytes everyField(int version) {
    using namespace kinemo;
    BDAffineDesc rotation;
    rotation.name = "D_ROTATION";
    rotation.parent = "";
    // Key forms cover every combination of pivot values: 2 for PARAM_A times 3 for PARAM_B gives
    // the 6 built below.
    rotation.pivots = {{"PARAM_A", {-10.0f, 10.0f}}, {"PARAM_B", {0.0f, 0.5f, 1.0f}}};
    for (int k = 0; k < 6; ++k) {
        // For k = 4 this gives 104, 50.5, 1.25, 0.75, -60, false, true. The two flags are never
        // set on the same key form, so swapping them would change the bytes. At k = 0 the angle is
        // -15.0f * 0, which is negative zero; its sign has to survive the JSON text as well.
        rotation.affines.push_back({100.0f + k, 50.5f, 1.25f, 0.75f, -15.0f * k, k % 2 == 1, k == 4});
    }
    // One opacity for each of the 6 key forms. 0.1f has no exact binary form, so the JSON must
    // carry enough digits to read back the same float; 0.3f and 0.9f below test the same for the
    // mesh.
    rotation.opacities = {1.0f, 0.5f, 0.25f, 0.125f, 0.1f, 0.0f};
    BDBoxGridDesc warp;
    warp.name = "D_WARP";
    warp.parent = "D_ROTATION";
    warp.col = 2;
    warp.row = 1;
    // The first two arguments must repeat col and row. A grid of 2 by 1 cells has 3 * 2 = 6
    // points.
    warp.grids = {rectGrid(2, 1, -20.0f, -10.0f, 40.0f, 20.0f)};
    DDTextureDesc onWarp;
    onWarp.name = "D_ON_WARP";
    onWarp.parent = "D_WARP";
    onWarp.pivots = {{"PARAM_A", {-10.0f, 10.0f}}};
    // Draw orders, opacities and key forms each need 2 entries, one per pivot value. The negative
    // order checks that the sign is kept.
    onWarp.drawOrders = {-3, 700};
    onWarp.opacities = {0.3f, 1.0f};
    onWarp.textureNo = 7;
    onWarp.indices = {0, 1, 2};
    onWarp.keyForms = {{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, {0.1f, 0.0f, 1.0f, 0.2f, 0.0f, 0.9f}};
    onWarp.uvs = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    // The shift binds tighter than the |, so the value is 0x22. The other mesh gets 2 << 1 = 4
    // with bit 0x20 clear, so the two differ in both settings.
    onWarp.optionFlag = 1 << 1 | 0x20;
    // Keeps the texture number, indices and texture coordinates of the first mesh. Dropping the
    // pivots leaves a single key form, so the three arrays with one entry per key form have to be
    // cut to one entry below.
    DDTextureDesc onCanvas = onWarp;
    onCanvas.name = "D_ON_CANVAS";
    onCanvas.parent = "";
    onCanvas.pivots = {};
    onCanvas.drawOrders = {500};
    onCanvas.opacities = {1.0f};
    onCanvas.keyForms = {{10.0f, 10.0f, 90.0f, 10.0f, 10.0f, 90.0f}};
    onCanvas.optionFlag = 2 << 1;
    ModelImplDesc model;
    model.params = {{"PARAM_A", -10.0f, 10.0f, 2.5f}, {"PARAM_B", 0.0f, 1.0f, 0.0f}};
    PartsDataDesc part;
    part.name = "PARTS_ALL";
    part.visible = false;
    part.extraFlag = true;
    // At versions 7 and 9 the descriptors still carry fields those versions do not store, such as
    // the deformer opacities. inspect must leave them out of its JSON, because pack refuses a key
    // the version cannot hold.
    part.deformers = {bdAffine(rotation, version), bdBoxGrid(warp, version)};
    part.drawables = {ddTexture(onWarp, version), ddTexture(onCanvas, version)};
    // A part with neither deformers nor meshes must not be dropped on the way.
    PartsDataDesc empty;
    empty.name = "PARTS_EMPTY";
    model.parts = {part, empty};
    model.canvasWidth = 320;
    model.canvasHeight = 240;
    return modelBytes(model, version);
}

// Compares whole files, so a lost field, a rounded float or a changed order of records shows up
// without being checked by name. The cases span versions 7 to 10.
TEST(KinemoPack, WriterFilesComeBackByteForByteThroughInspect) {
    const WriterFile files[] = {
        {"face_v10", [] { return faceModel(10); }},
        {"face_v9", [] { return faceModel(9); }},
        {"face_v8", [] { return faceModel(8); }},
        {"fixture_two_meshes_v10", [] { return readBytes(KINEMO_FIXTURES_DIR "/two_meshes_v10.kmodel"); }},
        {"every_field_v10", [] { return everyField(10); }},
        {"every_field_v9", [] { return everyField(9); }},
        {"every_field_v7", [] { return everyField(7); }},
    };
    for (const WriterFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::filesystem::path folder = freshFolder(file.name);
        const Bytes original = file.bytes();
        // Two empty results would compare equal, so an empty original must stop the test here.
        ASSERT_FALSE(original.empty());
        writeBytes(folder / "original.kmodel", original);
        EXPECT_EQ(repacked(folder, "original.kmodel"), original);
    }
}

// A small sound description: a rotation deformer on PARAM_X, a warp on it, a
// mesh on the warp.
Json soundDescription() {
    // The base for the refusal cases, which reach into it by position: deformer 0 is the rotation
    // with two pivot values and two key forms, deformer 1 the warp, mesh 0 has 4 vertices and so 8
    // texture coordinates. Changing the shape here shifts the paths and counts in their messages.
    // Each call parses anew, so a change made by one case does not reach the next. It names no
    // version, which leaves that to the tool or its option.
    return Json::parse(R"({
      "canvas": {"width": 100, "height": 100},
      "parameters": [{"name": "PARAM_X", "min": -1, "max": 1, "default": 0}],
      "parts": [{
        "name": "PARTS_A",
        "deformers": [
          {"kind": "rotation", "name": "D_ROT", "pivots": [{"parameter": "PARAM_X", "values": [-1, 1]}],
           "keyForms": [{"origin": [50, 50]}, {"origin": [50, 50], "angle": 30}]},
          {"kind": "warp", "name": "D_WARP", "parent": "D_ROT", "columns": 1, "rows": 1,
           "keyForms": [[0, 0, 10, 0, 0, 10, 10, 10]]}
        ],
        "meshes": [{
          "name": "D_MESH", "parent": "D_WARP", "triangles": [[0, 1, 2], [1, 3, 2]],
          "uvs": [0, 0, 1, 0, 0, 1, 1, 1], "keyForms": [[0, 0, 1, 0, 0, 1, 1, 1]]
        }]
      }]
    })");
}

// The control for the refusals: only because the unchanged description packs can a refusal be put
// down to the one change a case makes.
TEST(KinemoPack, SoundDescriptionPacks) {
    const std::filesystem::path folder = freshFolder("sound");
    writeText(folder / "desc.json", soundDescription().dump());
    ToolResult packed = runTool(KINEMO_PACK_PATH, {"desc.json", "-o", "out.kmodel"}, folder);
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
}

// Exactly one of change and rawText is used. Raw text is for input that a Json value cannot
// produce, such as a missing comma, NaN or 1e999.
struct BadDescription {
    const char* what;
    std::function<void(Json&)> change;  // applied to the sound description
    const char* rawText;                // used instead when not null
    const char* message;                // what stderr holds after "kinemo-pack: desc.json"
};

TEST(KinemoPack, BadDescriptionsAreRefusedNamingThePlaceAndWriteNothing) {
    // The two oversized numbers stop at different stages. 1e39 fits a double, so it parses, but it
    // is above the float limit of about 3.4e38 and is refused by its pointer; -1e999 exceeds even
    // a double, so the parser itself refuses it.
    const BadDescription cases[] = {
        // The loader's refusals, with its reason.
        {"wrong number of key forms",
         [](Json& d) {
             // Appends the list as one array, giving 2 key forms. The mesh has no pivots, so
             // exactly 1 is expected.
             d["parts"][0]["meshes"][0]["keyForms"].push_back({0, 0, 1, 0, 0, 1, 1, 1});
         },
         nullptr,
         ":/parts/0/meshes/0/keyForms: the runtime's loader refuses the model (2002, the model fails the "
         "loader's "
         "checks): Model data check error : drawable 0 \"D_MESH\" of part 0 \"PARTS_A\": vertex key forms "
         "hold 2 entries for 1 key forms"},
        {"rotation key forms against the pivots",
         [](Json& d) { d["parts"][0]["deformers"][0]["keyForms"].erase(1); }, nullptr,
         ":/parts/0/deformers/0/keyForms: the runtime's loader refuses"},
        {"warp grid too short", [](Json& d) { d["parts"][0]["deformers"][1]["keyForms"][0].erase(7); },
         nullptr, ":/parts/0/deformers/1/keyForms/0: the runtime's loader refuses"},
        {"triangle index out of range", [](Json& d) { d["parts"][0]["meshes"][0]["triangles"][1][1] = 4; },
         nullptr,
         ":/parts/0/meshes/0/triangles/1/1: the runtime's loader refuses the model (2002, the model fails "
         "the "
         "loader's checks): Model data check error : drawable 0 \"D_MESH\" of part 0 \"PARTS_A\": index 4 is "
         "4, not below the vertex count "
         "4"},
        {"UV array of the wrong length", [](Json& d) { d["parts"][0]["meshes"][0]["uvs"].erase(7); }, nullptr,
         ":/parts/0/meshes/0/uvs: the runtime's loader refuses the model (2002, the model fails the loader's "
         "checks): Model data check error : drawable 0 \"D_MESH\" of part 0 \"PARTS_A\": the texture "
         "coordinates hold 7 floats for 4 "
         "vertices"},
        {"draw order out of range", [](Json& d) { d["parts"][0]["meshes"][0]["drawOrders"] = {600000}; },
         nullptr, ":/parts/0/meshes/0/drawOrders/0: the runtime's loader refuses"},
        // Shape and types.
        {"bad JSON", nullptr, "{\n  \"canvas\": {\"width\": 1, \"height\": 1}\n  \"parts\": []\n}",
         ":3:9: bad JSON: syntax error while parsing object - unexpected string literal; expected '}'"},
        {"NaN is no JSON number", nullptr, "{\"canvas\": {\"width\": NaN, \"height\": 1}}",
         ":1:22: bad JSON: "},
        {"wrong type", [](Json& d) { d["parts"][0]["visible"] = "yes"; }, nullptr,
         ":/parts/0/visible: is a string; true or false is needed"},
        {"unknown key", [](Json& d) { d["parts"][0]["visble"] = true; }, nullptr,
         ":/parts/0/visble: unknown key; a part has the keys name, visible, locked, deformers, meshes"},
        {"missing key", [](Json& d) { d["parts"][0]["meshes"][0].erase("uvs"); }, nullptr,
         ":/parts/0/meshes/0: a mesh needs the key \"uvs\""},
        {"index past 16 bits", [](Json& d) { d["parts"][0]["meshes"][0]["triangles"][0][0] = 70000; },
         nullptr, ":/parts/0/meshes/0/triangles/0/0: 70000 is above 65535"},
        {"a triangle of two corners",
         [](Json& d) {
             // Two numbers still make an array of the right kind of values, so it is the length
             // that is refused.
             d["parts"][0]["meshes"][0]["triangles"][1] = {1, 3};
         },
         nullptr, ":/parts/0/meshes/0/triangles/1: is an array; a triangle is three vertex indices"},
        {"unknown deformer kind", [](Json& d) { d["parts"][0]["deformers"][0]["kind"] = "bend"; }, nullptr,
         ":/parts/0/deformers/0/kind: \"bend\" is no deformer kind"},
        {"version out of range", [](Json& d) { d["version"] = 11; }, nullptr,
         ":/version: format version 11 cannot be written; pack writes versions 7 ... 10"},
        {"composition at version 7",
         [](Json& d) {
             d["version"] = 7;
             d["parts"][0]["meshes"][0]["composition"] = "additive";
         },
         nullptr, ":/parts/0/meshes/0/composition: format version 7 stores no composition or culling"},
        {"culling at version 7",
         [](Json& d) {
             d["version"] = 7;
             d["parts"][0]["meshes"][0]["culling"] = true;
         },
         nullptr, ":/parts/0/meshes/0/culling: format version 7 stores no composition or culling"},
        {"deformer opacities at version 9",
         [](Json& d) {
             d["version"] = 9;
             // The warp has no pivots, so a single opacity is the right count and only the version
             // is at fault.
             d["parts"][0]["deformers"][1]["opacities"] = {1};
         },
         nullptr, ":/parts/0/deformers/1/opacities: format version 9 stores no deformer opacity keys"},
        {"mirror flag at version 8",
         [](Json& d) {
             d["version"] = 8;
             d["parts"][0]["deformers"][0]["keyForms"][0]["reflectX"] = true;
         },
         nullptr, ":/parts/0/deformers/0/keyForms/0/reflectX: format version 8 stores no mirror flags"},
        // Pack's own checks.
        {"unknown parent", [](Json& d) { d["parts"][0]["meshes"][0]["parent"] = "D_NONE"; }, nullptr,
         ":/parts/0/meshes/0/parent: mesh \"D_MESH\" of part \"PARTS_A\": parent \"D_NONE\": no deformer of "
         "the "
         "model has this name (pack's own check)"},
        {"cycle of parents", [](Json& d) { d["parts"][0]["deformers"][0]["parent"] = "D_WARP"; }, nullptr,
         ":/parts/0/deformers/0/parent: deformer \"D_ROT\" of part \"PARTS_A\": the parents form a cycle: "
         "\"D_ROT\" -> \"D_WARP\" -> \"D_ROT\" (pack's own check)"},
        {"deformer that is its own parent",
         [](Json& d) { d["parts"][0]["deformers"][1]["parent"] = "D_WARP"; }, nullptr,
         ":/parts/0/deformers/1/parent: deformer \"D_WARP\" of part \"PARTS_A\": the parents form a "
         "cycle: \"D_WARP\" -> \"D_WARP\" (pack's own check)"},
        {"duplicate name",
         [](Json& d) {
             // An exact copy repeats only the name as a fault. The report goes to the later mesh
             // and points back to the first.
             Json second = d["parts"][0]["meshes"][0];
             d["parts"][0]["meshes"].push_back(second);
         },
         nullptr,
         ":/parts/0/meshes/1/name: mesh \"D_MESH\" of part \"PARTS_A\": the name is already used at "
         "/parts/0/meshes/0 (pack's own check)"},
        {"duplicate deformer name in another part",
         [](Json& d) {
             // PARTS_B holds the name just once, so this shows that names must be unique across
             // the whole model and not only within a part.
             d["parts"].push_back({{"name", "PARTS_B"}, {"deformers", {d["parts"][0]["deformers"][1]}}});
         },
         nullptr,
         ":/parts/1/deformers/0/name: deformer \"D_WARP\" of part \"PARTS_B\": the name is already used"},
        {"pivots not ascending",
         [](Json& d) {
             // Still two values for two key forms, so only their order is wrong. The path ends in
             // values/1, the value that fails to rise above the one before it.
             d["parts"][0]["deformers"][0]["pivots"][0]["values"] = {1, -1};
         },
         nullptr,
         ":/parts/0/deformers/0/pivots/0/values/1: deformer \"D_ROT\" of part \"PARTS_A\": pivots of "
         "\"PARAM_X\" "
         "must ascend, but -1 follows 1 (pack's own check)"},
        {"equal pivots",
         [](Json& d) {
             // Ascending is meant strictly: an equal neighbour is refused at the same place as a
             // smaller one.
             d["parts"][0]["deformers"][0]["pivots"][0]["values"] = {1, 1};
         },
         nullptr, ":/parts/0/deformers/0/pivots/0/values/1: "},
        {"float overflow", [](Json& d) { d["parts"][0]["meshes"][0]["uvs"][2] = 1e39; }, nullptr,
         ":/parts/0/meshes/0/uvs/2: 1e+39 is not a finite single-precision number (pack's own check)"},
        {"infinity", nullptr,
         "{\"canvas\": {\"width\": 1, \"height\": 1}, \"parameters\": [{\"name\": \"P\", "
         "\"min\": -1e999, \"max\": 1, \"default\": 0}]}",
         ":1:75: bad JSON: number overflow parsing '-1e999'"},
    };
    for (const BadDescription& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Every case reuses this name, so the file listing at the end of the loop depends on the
        // folder starting out empty.
        const std::filesystem::path folder = freshFolder("bad");
        // A std::string must not be built from a null pointer, hence the choice. In the same way
        // change is an empty function in the raw cases, and calling it would throw.
        std::string text = bad.rawText != nullptr ? bad.rawText : "";
        if (bad.rawText == nullptr) {
            Json description = soundDescription();
            bad.change(description);
            text = description.dump(2);
        }
        writeText(folder / "desc.json", text);
        ToolResult packed = runTool(KINEMO_PACK_PATH, {"desc.json", "-o", "out.kmodel"}, folder);
        EXPECT_EQ(packed.exitCode, 1);
        EXPECT_EQ(packed.out, "");
        // rfind with position 0 can match only at the start, so this is a prefix test. It lets a
        // case stop at the part of the message it cares about, for example after "the runtime's
        // loader refuses".
        EXPECT_EQ(packed.err.rfind(std::string("kinemo-pack: desc.json") + bad.message, 0), 0u) << packed.err;
        // Only the input may remain: neither the output nor a half-written helper file.
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"desc.json"});
    }
}

// A refusal must not touch a file already standing at the output path. The content check catches
// overwriting or truncation, and the listing catches removal or leftovers.
TEST(KinemoPack, RefusedRunLeavesTheOldOutputAsItWas) {
    const std::filesystem::path folder = freshFolder("old");
    Json bad = soundDescription();
    bad["parts"][0]["meshes"][0]["parent"] = "D_NONE";
    writeText(folder / "bad.json", bad.dump());
    writeText(folder / "out.kmodel", "an older file");
    ToolResult packed = runTool(KINEMO_PACK_PATH, {"bad.json", "-o", "out.kmodel"}, folder);
    EXPECT_EQ(packed.exitCode, 1);
    EXPECT_EQ(readText(folder / "out.kmodel"), "an older file");
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"bad.json", "out.kmodel"}));
}

// The description has no version key, so the 7 can only come from the option.
TEST(KinemoPack, FormatVersionFromTheCommandLine) {
    const std::filesystem::path folder = freshFolder("version");
    Json description = soundDescription();
    writeText(folder / "desc.json", description.dump());
    ToolResult packed =
        runTool(KINEMO_PACK_PATH, {"desc.json", "-o", "v7.kmodel", "--format-version", "7"}, folder);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const Bytes bytes = readBytes(folder / "v7.kmodel");
    // Guards the index below, which would read past the end of a shorter file.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[3], 7);

    // false is refused just as true is: the presence of the key counts, not its value. It also
    // shows that the version from the option takes part in this check.
    description["parts"][0]["meshes"][0]["culling"] = false;
    writeText(folder / "culling.json", description.dump());
    packed = runTool(KINEMO_PACK_PATH, {"culling.json", "-o", "c.kmodel", "--format-version", "7"}, folder);
    EXPECT_EQ(packed.exitCode, 1);
    EXPECT_NE(packed.err.find("culling.json:/parts/0/meshes/0/culling: format version 7 stores no"),
              std::string::npos)
        << packed.err;
}

// Missing arguments give 2, while a path or version that cannot be used gives 1. A version from
// the option is reported without a JSON pointer, as no place in the description is to blame.
TEST(KinemoPack, BadCommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "kinemo-pack: DESCRIPTION is required"},
        {{"desc.json"}, 2, "kinemo-pack: --output is required"},
        {{"missing.json", "-o", "x.kmodel"},
         1,
         "kinemo-pack: missing.json: cannot read the description: No such file or directory"},
        {{".", "-o", "x.kmodel"}, 1, "kinemo-pack: .: cannot read the description: is a directory"},
        {{"desc.json", "-o", "x.kmodel", "--format-version", "6"},
         1,
         "kinemo-pack: desc.json: format version 6 cannot be written; pack writes versions 7 ... 10"},
        {{"desc.json", "-o", "no/such/folder/x.kmodel"},
         1,
         "kinemo-pack: no/such/folder/x.kmodel: cannot create"},
    };
    const std::filesystem::path folder = freshFolder("cli");
    // A description that packs, so that each case using it can fail only through its other
    // arguments.
    writeText(folder / "desc.json", soundDescription().dump());
    for (const Case& testCase : cases) {
        ToolResult result = runTool(KINEMO_PACK_PATH, testCase.arguments, folder);
        EXPECT_EQ(result.exitCode, testCase.exitCode) << testCase.message;
        EXPECT_EQ(result.err.rfind(testCase.message, 0), 0u) << result.err;
    }
    // All cases share one folder, so a single listing after the loop shows that none of them wrote
    // anything.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"desc.json"});
    // Asking for help is no error: the text goes to standard output with exit code 0, though the
    // required arguments are absent.
    ToolResult help = runTool(KINEMO_PACK_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--format-version"), std::string::npos);
}

}  // namespace
