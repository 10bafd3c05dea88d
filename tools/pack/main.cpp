// kinemo-pack: turns a JSON description of a model (docs/model-json.md) into a
// model file.
//
//   kinemo-pack DESCRIPTION.json -o OUT.kmodel [--format-version N]
//
// The description is checked in three steps, and the first problem stops the
// run with its place (a JSON pointer, or line and column for bad JSON): its
// shape and types; the runtime's loader, which gets the packed bytes and
// must accept them (its reason is quoted); and pack's own checks of what
// loads but can never draw as meant (unknown parents, parent cycles, duplicate
// names, pivots that do not ascend, numbers that are not finite). Nothing is
// written unless all pass; the file appears whole or not at all.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "kinemo/model/AKinemoModel.h"
#include "tools/common/InputFile.h"
#include "tools/common/ModelChecks.h"
#include "tools/common/ModelDescriptionJson.h"
#include "tools/common/ModelDescriptionWriter.h"
#include "tools/common/ToolLibrary.h"

namespace {

using kinemo::tools::DescriptionProblem;
using kinemo::tools::InputFile;
using kinemo::tools::ModelChecks;
using kinemo::tools::ModelDescription;
using kinemo::tools::ModelDescriptionJson;
using kinemo::tools::ModelDescriptionWriter;
using kinemo::tools::ToolLibrary;

const int EXIT_REFUSED = 1;
const int EXIT_USAGE = 2;

void report(const std::string& text) {
    std::fprintf(stderr, "kinemo-pack: %s\n", text.c_str());
}

// "FILE:/pointer: ...", "FILE:LINE:COLUMN: ..." or "FILE: ..." for the whole file.
std::string at(const std::string& path, const std::string& placeAndMessage) {
    const char first = placeAndMessage.empty() ? ' ' : placeAndMessage[0];
    const bool placed = first == '/' || (first >= '0' && first <= '9');
    return path + (placed ? ":" : ": ") + placeAndMessage;
}

// The place in the description of what the loader's reason names: the part and
// the deformer or drawable it counts from 0, and where the reason names an
// element of that object, the element.
std::string placeOfLoaderReason(const std::string& reason) {
    std::smatch match;
    static const std::regex object(R"((deformer|drawable) (\d+)(?: "[^"]*")? of part (\d+))");
    if (!std::regex_search(reason, match, object)) return "/parts";
    std::string place =
        "/parts/" + match[3].str() + (match[1] == "deformer" ? "/deformers/" : "/meshes/") + match[2].str();
    const std::string rest = match.suffix().str();

    struct Element {
        const char* pattern;  // matched against what follows the object's name
        const char* field;    // the field it names
        bool indexed;         // the pattern's number is an index into the field
    };
    static const Element ELEMENTS[] = {
        {R"(: index (\d+) is)", "/triangles", true},
        {R"(: the index array|: triangle count)", "/triangles", false},
        {R"(: (?:vertex|grid) key form (\d+))", "/keyForms", true},
        {R"(: key value (\d+))", "/keyForms", true},
        {R"(: (?:vertex key forms|grid key forms|key values) hold)", "/keyForms", false},
        {R"(: vertex count)", "/keyForms/0", false},
        {R"(: the texture coordinates)", "/uvs", false},
        {R"(: draw-order key (\d+))", "/drawOrders", true},
        {R"(: draw-order keys hold)", "/drawOrders", false},
        {R"(: opacity keys hold)", "/opacities", false},
        {R"(: (?:pivots of )?parameter (\d+))", "/pivots", true},
        {R"( has no pivot manager|: the number of key forms)", "/pivots", false},
        {R"(: a grid of)", "/columns", false},
    };
    for (const Element& element : ELEMENTS) {
        if (!std::regex_search(rest, match, std::regex(element.pattern))) continue;
        place += element.field;
        if (element.indexed) {
            const long index = std::stol(match[1].str());
            // Triangles are listed as triples of indices.
            if (std::string(element.field) == "/triangles") {
                place += "/" + std::to_string(index / 3) + "/" + std::to_string(index % 3);
            } else {
                place += "/" + std::to_string(index);
            }
        }
        break;
    }
    return place;
}

// Writes bytes to path through a temporary file beside it, renamed into place
// once complete; on failure nothing is left behind and an older file at path
// stays as it was.
bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* message) {
    std::string temporary = path + ".partial-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        *message = std::string("cannot create a file beside it: ") + std::strerror(errno);
        return false;
    }
    temporary = name.data();
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) break;
        written += (std::size_t)count;
    }
    // mkstemp makes the file readable by its owner only; give it the mode a new
    // file gets.
    const mode_t mask = umask(0);
    umask(mask);
    const bool complete = written == bytes.size() && fchmod(descriptor, 0666 & ~mask) == 0;
    const int writeError = errno;
    if (close(descriptor) != 0 || !complete) {
        *message = std::string("cannot write: ") + std::strerror(complete ? errno : writeError);
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        *message = std::string("cannot replace it: ") + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::size_t countDeformers(const ModelDescription& description) {
    std::size_t count = 0;
    for (const auto& part : description.parts) count += part.deformers.size();
    return count;
}

std::size_t countMeshes(const ModelDescription& description) {
    std::size_t count = 0;
    for (const auto& part : description.parts) count += part.meshes.size();
    return count;
}

int pack(const std::string& inputPath, const std::string& outputPath, int formatVersion) {
    std::vector<std::uint8_t> input;
    std::string message;
    if (!InputFile::read(inputPath, &input, &message)) {
        report(inputPath + ": cannot read the description: " + message);
        return EXIT_REFUSED;
    }
    const std::string text(input.begin(), input.end());
    ModelDescription description;
    DescriptionProblem problem;
    if (!ModelDescriptionJson::read(text, &description, &problem, formatVersion)) {
        report(at(inputPath, problem.toString()));
        return EXIT_REFUSED;
    }

    std::vector<std::uint8_t> bytes;
    if (!ModelDescriptionWriter::write(description, &bytes, &message)) {
        report(inputPath + ": the model writer failed: " + message);
        return EXIT_REFUSED;
    }

    ToolLibrary library;
    kinemo::AKinemoModel model;
    ToolLibrary::LoadReport loaded = library.load(model, bytes);
    if (loaded.code != kinemo::AKinemoModel::LOAD_SUCCESS) {
        report(at(inputPath, placeOfLoaderReason(loaded.reason) +
                                 ": the runtime's loader refuses the model (" + std::to_string(loaded.code) +
                                 ", " + ToolLibrary::describeLoadCode(loaded.code) + "): " + loaded.reason));
        return EXIT_REFUSED;
    }
    for (const ModelChecks::Finding& finding : ModelChecks::check(description)) {
        if (finding.kind == ModelChecks::Kind::NEVER_VISIBLE) continue;
        report(at(inputPath,
                  finding.pointer + ": " + finding.subject + ": " + finding.message + " (pack's own check)"));
        return EXIT_REFUSED;
    }

    if (!writeWhole(outputPath, bytes, &message)) {
        report(outputPath + ": " + message);
        return EXIT_REFUSED;
    }
    std::printf("kinemo-pack: wrote %s (%zu bytes, format version %d): %s, %s, %s, %s\n", outputPath.c_str(),
                bytes.size(), description.version,
                plural(description.parameters.size(), "parameter", "parameters").c_str(),
                plural(description.parts.size(), "part", "parts").c_str(),
                plural(countDeformers(description), "deformer", "deformers").c_str(),
                plural(countMeshes(description), "mesh", "meshes").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Turns a JSON model description (see docs/model-json.md) into a .kmodel file.\n"
        "Nothing is written unless the description passes its checks, the runtime's loader\n"
        "and pack's own checks.",
        "kinemo-pack"};
    std::string inputPath, outputPath;
    int formatVersion = 0;
    app.add_option("DESCRIPTION", inputPath, "the model description (JSON)")->required();
    app.add_option("-o,--output", outputPath, "the model file to write (replaced when it exists)")
        ->required();
    app.add_option("--format-version", formatVersion,
                   "format version to write, 7 ... 10 (default: the description's \"version\", else 10)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        report(error.what());
        std::fprintf(stderr, "Run with --help for more information.\n");
        return EXIT_USAGE;
    }
    return pack(inputPath, outputPath, formatVersion);
}
