// kinemo-inspect: reads a model file with the runtime's loader and prints what
// it holds (format version, canvas, parameters, parts, the deformer tree, the
// drawables, the draw-order range, the memory the loaded model holds) and a
// warning for everything that loads but will not draw as meant.
//
//   kinemo-inspect [--json] MODEL.kmodel
//
// With --json it prints the model's description instead, as kinemo-pack reads
// it (docs/model-json.md); packing it gives the file's bytes again for every
// file kinemo-pack wrote. A file that does not load is reported with the
// loader's code and reason, and the exit status is 1.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kinemo/model/AKinemoModel.h"
#include "tools/common/InputFile.h"
#include "tools/common/ModelChecks.h"
#include "tools/common/ModelDescriptionFromModel.h"
#include "tools/common/ModelDescriptionJson.h"
#include "tools/common/ToolLibrary.h"

namespace {

using kinemo::tools::DeformerDescription;
using kinemo::tools::MeshDescription;
using kinemo::tools::ModelChecks;
using kinemo::tools::ModelDescription;
using kinemo::tools::ModelDescriptionFromModel;
using kinemo::tools::PartDescription;
using kinemo::tools::PivotDescription;
using kinemo::tools::ToolLibrary;

// Given both when the file cannot be read and when the loader refuses it. Warnings do not count: a
// model that loads ends with 0 however many findings it has.
const int EXIT_NOT_LOADED = 1;
const int EXIT_USAGE = 2;

// "%g" keeps six significant digits and drops trailing zeros: 30 prints as "30", 0.5 as "0.5",
// 1234567 as "1.23457e+06". The text is for reading and need not give the same float back.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", (double)value);
    return text;
}

// Both forms come from the caller because an added "s" would not do for "vertex" and "mesh". Zero
// takes the plural, as in "0 meshes".
std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// One parameter P with the values -30, 0 and 30 reads "pivots P (-30, 0, 30)"; further parameters
// follow after a comma.
std::string pivotsText(const std::vector<PivotDescription>& pivots) {
    if (pivots.empty()) return "no pivots";
    std::string text = "pivots ";
    for (std::size_t i = 0; i < pivots.size(); ++i) {
        text += (i > 0 ? ", " : "") + pivots[i].parameter + " (";
        for (std::size_t k = 0; k < pivots[i].values.size(); ++k) {
            text += (k > 0 ? ", " : "") + number(pivots[i].values[k]);
        }
        text += ")";
    }
    return text;
}

// The name is printed as the description gives it, even when no deformer bears it; printTree shows
// such breaks for deformers only.
std::string parentText(const kinemo::tools::ParentReference& parent) {
    return parent.isCanvas() ? std::string("the canvas") : parent.name;
}

// The range test keeps the index inside NAMES. A value beyond the three shows as its number, so 7
// prints "7".
std::string compositionText(const MeshDescription& mesh) {
    static const char* const NAMES[] = {"normal", "additive", "multiplicative"};
    if (mesh.composition >= 0 && mesh.composition < 3) return NAMES[mesh.composition];
    return std::to_string(mesh.composition);
}

// Both pointers lead into the ModelDescription and own nothing. The part is kept beside the
// deformer because the tree is printed across parts, where the nesting no longer tells which part
// a deformer is in.
struct DeformerNode {
    const DeformerDescription* deformer;
    const PartDescription* part;
};

// Flattens the deformers of all parts into one list, since a deformer may hang under one from
// another part. The position in that list identifies a deformer everywhere in the class, so two of
// the same name stay apart. The description is held by reference and must outlive the object.
class Summary {
public:
    // The node is appended before its name is entered, so size() - 1 is its own index. With two
    // deformers "A" at 2 and 5, byName holds 5: children of "A" hang under node 5, while node 2
    // still gets a line of its own.
    explicit Summary(const ModelDescription& description) : description(description) {
        for (const PartDescription& part : description.parts) {
            for (const DeformerDescription& deformer : part.deformers) {
                nodes.push_back({&deformer, &part});
                // Lookups by name find the last deformer of a name, as the runtime's do.
                byName[deformer.name] = nodes.size() - 1;
            }
        }
    }

    // Everything but the file size and the memory figures comes from the description; loaded
    // serves only the last line, where the first figure is the sum of the two in brackets.
    void print(const std::string& path, std::size_t fileSize, const ToolLibrary::LoadReport& loaded) {
        std::printf("file            %s (%zu bytes)\n", path.c_str(), fileSize);
        std::printf("format version  %d\n", description.version);
        std::printf("canvas          %d x %d\n", description.canvasWidth, description.canvasHeight);
        std::printf("parameters      %zu\n", description.parameters.size());
        for (const auto& parameter : description.parameters) {
            std::printf("  %s  %s ... %s, default %s\n", parameter.name.c_str(),
                        number(parameter.minValue).c_str(), number(parameter.maxValue).c_str(),
                        number(parameter.defaultValue).c_str());
        }
        std::printf("parts           %zu\n", description.parts.size());
        for (const PartDescription& part : description.parts) {
            std::printf("  %s  %s%s, %s, %s\n", part.name.c_str(), part.visible ? "visible" : "hidden",
                        part.locked ? ", locked" : "",
                        plural(part.deformers.size(), "deformer", "deformers").c_str(),
                        plural(part.meshes.size(), "mesh", "meshes").c_str());
        }
        printTree();
        printDrawables();
        std::printf("memory          %zu bytes in pages (%zu main, %zu GPU)\n",
                    loaded.heldBytes + loaded.heldGpuBytes, loaded.heldBytes, loaded.heldGpuBytes);
    }

private:
    // Prints the deformer, then its children depth first. The mark is set before going down, which
    // is what ends a cycle: if A and B are each other's parent, starting at A prints B below it,
    // and B finds A already printed.
    void printDeformer(std::size_t index, int depth, std::vector<bool>& printed) {
        printed[index] = true;
        const DeformerDescription& deformer = *nodes[index].deformer;
        std::string kind =
            deformer.kind == DeformerDescription::Kind::WARP
                ? "warp " + std::to_string(deformer.columns) + " x " + std::to_string(deformer.rows)
                : std::string("rotation");
        // Two spaces a level: the roots are printed at depth 2 and so stand four spaces in, one
        // step right of "the canvas".
        std::printf("%s%s  %s, %s, %s, part %s\n", std::string(2 * depth, ' ').c_str(), deformer.name.c_str(),
                    kind.c_str(), pivotsText(deformer.pivots).c_str(),
                    plural(deformer.keyFormCount(), "key form", "key forms").c_str(),
                    nodes[index].part->name.c_str());
        // The whole list is searched for each deformer, so siblings appear in the description's
        // order. The marks are read afresh for each candidate because the recursion sets more of
        // them.
        for (std::size_t child = 0; child < nodes.size(); ++child) {
            if (printed[child] || !isChildOf(child, index)) continue;
            printDeformer(child, depth + 1, printed);
        }
    }

    // Compares indexes, not names, so that of several deformers with one name only the one byName
    // points at has children. A parent name that is not in the map matches nothing, and its
    // deformer is left for printTree's second pass.
    bool isChildOf(std::size_t child, std::size_t parent) const {
        const auto& reference = nodes[child].deformer->parent;
        if (reference.isCanvas()) return false;
        auto found = byName.find(reference.name);
        return found != byName.end() && found->second == parent;
    }

    // Two passes share the marks: the first prints what hangs from the canvas, the second whatever
    // is still unmarked, so each deformer gets exactly one line.
    void printTree() {
        std::printf("deformers       %zu\n", nodes.size());
        std::vector<bool> printed(nodes.size(), false);
        std::printf("  the canvas\n");
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!printed[i] && nodes[i].deformer->parent.isCanvas()) printDeformer(i, 2, printed);
        }
        // What never reaches the canvas: a missing parent, or a cycle.
        bool header = false;
        // Goes by list order, not by parentage. If C hangs under B and B's parent is missing, C is
        // nested below B when B is listed first; when C is listed first, it gets an entry of its
        // own and B follows without it.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (printed[i]) continue;
            if (!header) std::printf("  not attached to the canvas\n");
            header = true;
            printDeformer(i, 2, printed);
        }
    }

    void printDrawables() {
        std::size_t count = 0;
        // Lets the first draw order set both ends of the range. Starting from the zeros instead,
        // orders 400 to 600 would print as 0 ... 600.
        bool any = false;
        int lowest = 0, highest = 0;
        // Counted in a pass of its own because the total is printed above the rows.
        for (const PartDescription& part : description.parts) count += part.meshes.size();
        std::printf("drawables       %zu\n", count);
        for (const PartDescription& part : description.parts) {
            for (const MeshDescription& mesh : part.meshes) {
                // uvs holds two numbers a vertex and triangles three indices a triangle, both
                // flat: 8 and 6 entries print as 4 vertices and 2 triangles.
                std::printf(
                    "  %s  mesh, parent %s, texture %d, %s, %s, %s, composition %s, culling %s, part %s\n",
                    mesh.name.c_str(), parentText(mesh.parent).c_str(), mesh.texture,
                    plural(mesh.uvs.size() / 2, "vertex", "vertices").c_str(),
                    plural(mesh.triangles.size() / 3, "triangle", "triangles").c_str(),
                    plural(mesh.keyForms.size(), "key form", "key forms").c_str(),
                    compositionText(mesh).c_str(), mesh.culling ? "on" : "off", part.name.c_str());
                for (int order : mesh.drawOrders) {
                    lowest = any ? std::min(lowest, order) : order;
                    highest = any ? std::max(highest, order) : order;
                    any = true;
                }
            }
        }
        if (any) {
            std::printf("draw order      %d ... %d\n", lowest, highest);
        } else {
            std::printf("draw order      none\n");
        }
    }

    // Not owned; the pointers in nodes lead into the same object.
    const ModelDescription& description;
    // In the order of the parts and of the deformers within each. It does not change after the
    // constructor, so the indexes in byName and in printed stay valid.
    std::vector<DeformerNode> nodes;
    std::map<std::string, std::size_t> byName;
};

// Returns the exit status. The order is fixed: read, load, describe the loaded model, check the
// description, print.
int inspect(const std::string& path, bool asJson) {
    std::vector<std::uint8_t> bytes;
    std::string message;
    // A file that cannot be read never reaches the loader, so the loader's code for file errors is
    // filled in here and both failures print in the same form.
    if (!kinemo::tools::InputFile::read(path, &bytes, &message)) {
        std::fprintf(stderr, "kinemo-inspect: %s: does not load: %d (%s): %s\n", path.c_str(),
                     kinemo::AKinemoModel::LOAD_ERROR_FILE,
                     ToolLibrary::describeLoadCode(kinemo::AKinemoModel::LOAD_ERROR_FILE).c_str(),
                     message.c_str());
        return EXIT_NOT_LOADED;
    }

    ToolLibrary library;
    kinemo::AKinemoModel model;
    ToolLibrary::LoadReport loaded = library.load(model, bytes);
    if (loaded.code != kinemo::AKinemoModel::LOAD_SUCCESS) {
        std::fprintf(stderr, "kinemo-inspect: %s: does not load: %d (%s): %s\n", path.c_str(), loaded.code,
                     ToolLibrary::describeLoadCode(loaded.code).c_str(), loaded.reason.c_str());
        return EXIT_NOT_LOADED;
    }

    std::vector<std::string> notes;
    // The description is built from the loaded model; the format version alone is taken from the
    // file's bytes, which must therefore still be at hand. The model's implementation is
    // dereferenced, so this comes after the check for LOAD_SUCCESS.
    const ModelDescription description = ModelDescriptionFromModel::describe(
        *model.getModelImpl(), ModelDescriptionFromModel::formatVersionOf(bytes), &notes);
    const std::vector<ModelChecks::Finding> findings = ModelChecks::check(description);
    // Only the JSON goes to stdout, so it can be redirected to a file and packed again; notes and
    // warnings go to stderr.
    if (asJson) {
        std::fputs(kinemo::tools::ModelDescriptionJson::write(description).c_str(), stdout);
        for (const std::string& note : notes)
            std::fprintf(stderr, "kinemo-inspect: note: %s\n", note.c_str());
        for (const auto& finding : findings) {
            std::fprintf(stderr, "kinemo-inspect: warning: %s: %s\n", finding.subject.c_str(),
                         finding.message.c_str());
        }
        return 0;
    }
    // The temporary Summary lives to the end of this statement, well within the life of the
    // description it refers to.
    Summary(description).print(path, bytes.size(), loaded);
    std::printf("warnings        %zu\n", findings.size());
    for (const auto& finding : findings) {
        std::printf("  warning: %s: %s\n", finding.subject.c_str(), finding.message.c_str());
    }
    for (const std::string& note : notes) std::printf("  note: %s\n", note.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows what a .kmodel file holds and what in it will not draw as meant.", "kinemo-inspect"};
    std::string path;
    bool asJson = false;
    app.add_flag("--json", asJson,
                 "print the model's description as kinemo-pack reads it (docs/model-json.md)");
    app.add_option("MODEL", path, "the model file")->required();
    // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
    // would be reported as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "kinemo-inspect: %s\nRun with --help for more information.\n", error.what());
        return EXIT_USAGE;
    }
    return inspect(path, asJson);
}
