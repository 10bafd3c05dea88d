/*
 * Looks for mistakes in a model description and answers them as a list of findings, each with a
 * kind, a pointer to the place, a subject and a message. Checker first indexes the deformers of
 * all parts by position and by name; then run() makes its passes over names, parents, cycles,
 * pivots, numbers and visibility, which append to the same list. The passes do not use each
 * other's results, so those that follow parents cope by themselves with unknown names and cycles.
 * The description is only read and has to outlive the Checker.
 */
#include "tools/common/ModelChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace kinemo {
namespace tools {

namespace {

using Finding = ModelChecks::Finding;
using Kind = ModelChecks::Kind;

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

std::string deformerSubject(const DeformerDescription& deformer, const PartDescription& part) {
    return "deformer " + quoted(deformer.name) + " of part " + quoted(part.name);
}

std::string meshSubject(const MeshDescription& mesh, const PartDescription& part) {
    return "mesh " + quoted(mesh.name) + " of part " + quoted(part.name);
}

// Nine significant digits tell any two different floats apart, so pivots that differ are not
// printed as the same number; 0.1f gives 0.100000001.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", (double)value);
    return text;
}

// Every deformer of the model with its part, in file order.
struct DeformerEntry {
    // Both point into the vectors of the description, so these must not change while a Checker is
    // in use.
    const DeformerDescription* deformer;
    const PartDescription* part;
};

class Checker {
public:
    // Numbers the deformers in file order across the parts; the cycle and visibility checks use
    // these indexes. With two deformers named "A" at 0 and 3, the name leads to 3, while loops
    // over the list still visit 0.
    explicit Checker(const ModelDescription& description) : description(description) {
        for (const PartDescription& part : description.parts) {
            for (const DeformerDescription& deformer : part.deformers) {
                deformers.push_back({&deformer, &part});
                // Lookups by identifier find the last deformer of a name.
                deformerByName[deformer.name] = deformers.size() - 1;
            }
        }
    }

    // The order of the passes is the order of the findings. The list is not cleared, so a second
    // call would repeat them.
    std::vector<Finding> run() {
        checkDuplicates();
        checkParents();
        checkCycles();
        checkPivots();
        checkNumbers();
        checkVisibility();
        return findings;
    }

private:
    void add(Kind kind, const std::string& pointer, const std::string& subject, const std::string& message) {
        findings.push_back({kind, pointer, subject, message});
    }

    // Names seen per kind of identifier; a second use is a finding at its name.
    void checkDuplicates() {
        // One map for each kind, so a part and a mesh may share a name, while two deformers may
        // not, even in different parts.
        std::map<std::string, std::string> parameters, parts, deformerNames, meshes;
        auto seen = [this](std::map<std::string, std::string>& names, const std::string& name,
                           const std::string& pointer, const std::string& subject) {
            auto found = names.find(name);
            if (found == names.end()) {
                // Only the first use is stored, so a third use also points back to the first.
                names[name] = pointer;
                return;
            }
            add(Kind::DUPLICATE_NAME, pointer + "/name", subject,
                "the name is already used at " + found->second);
        };
        for (const ParameterDescription& parameter : description.parameters) {
            seen(parameters, parameter.name, parameter.pointer, "parameter " + quoted(parameter.name));
        }
        for (const PartDescription& part : description.parts) {
            seen(parts, part.name, part.pointer, "part " + quoted(part.name));
            for (const DeformerDescription& deformer : part.deformers) {
                seen(deformerNames, deformer.name, deformer.pointer, deformerSubject(deformer, part));
            }
            for (const MeshDescription& mesh : part.meshes) {
                seen(meshes, mesh.name, mesh.pointer, meshSubject(mesh, part));
            }
        }
    }

    bool parentKnown(const ParentReference& parent) const {
        return parent.isCanvas() || deformerByName.count(parent.name) > 0;
    }

    void checkParents() {
        const std::string message = "no deformer of the model has this name";
        for (const PartDescription& part : description.parts) {
            for (const DeformerDescription& deformer : part.deformers) {
                if (!parentKnown(deformer.parent)) {
                    add(Kind::UNKNOWN_PARENT, deformer.pointer + "/parent", deformerSubject(deformer, part),
                        "parent " + quoted(deformer.parent.name) + ": " + message);
                }
            }
            for (const MeshDescription& mesh : part.meshes) {
                if (!parentKnown(mesh.parent)) {
                    add(Kind::UNKNOWN_PARENT, mesh.pointer + "/parent", meshSubject(mesh, part),
                        "parent " + quoted(mesh.parent.name) + ": " + message);
                }
            }
        }
    }

    // Follows each deformer's parents once (each deformer is walked at most once
    // over all starts); a walk that comes back to a deformer on itself is a
    // cycle, reported at the deformer of the cycle that comes first in the file.
    void checkCycles() {
        // Walk numbers are start indexes, 0 or more, so the negative marks cannot clash with them.
        const int UNSEEN = -1, DONE = -2;
        std::vector<int> state(deformers.size(), UNSEEN);  // walk number while on a walk
        for (std::size_t start = 0; start < deformers.size(); ++start) {
            std::vector<std::size_t> walk;
            std::size_t current = start;
            bool closed = false;
            // The walk ends at the canvas, at an unknown parent, or at a deformer already seen.
            // Take 0 -> 1 -> 2 -> 1: after 2, current is 1 again, its state is 0 as set by this
            // walk, and closed becomes true.
            while (state[current] == UNSEEN) {
                state[current] = (int)start;
                walk.push_back(current);
                const ParentReference& parent = deformers[current].deformer->parent;
                auto found = deformerByName.find(parent.name);
                if (parent.isCanvas() || found == deformerByName.end()) break;
                current = found->second;
                closed = state[current] == (int)start;
            }
            // A later start that runs into these deformers finds DONE and stops with closed false,
            // so a cycle is reported only once.
            for (std::size_t entry : walk) state[entry] = DONE;
            // Entries before current only lead into the cycle: the walk 0, 1, 2 with current 1
            // leaves 1, 2.
            if (closed)
                reportCycle(
                    std::vector<std::size_t>(std::find(walk.begin(), walk.end(), current), walk.end()));
        }
    }

    // Takes the indexes in parent order. The walk may enter the cycle anywhere, so the path is
    // turned to start at the lowest index: 3, 1, 2 is printed as 1, 2, 3, 1.
    void reportCycle(const std::vector<std::size_t>& cycle) {
        std::size_t first = 0;
        for (std::size_t k = 1; k < cycle.size(); ++k) {
            if (cycle[k] < cycle[first]) first = k;
        }
        std::string path;
        // The extra round with k equal to the size prints the first name again and closes the
        // path.
        for (std::size_t k = 0; k <= cycle.size(); ++k) {
            path +=
                (k > 0 ? " -> " : "") + quoted(deformers[cycle[(first + k) % cycle.size()]].deformer->name);
        }
        const DeformerEntry& entry = deformers[cycle[first]];
        add(Kind::PARENT_CYCLE, entry.deformer->pointer + "/parent",
            deformerSubject(*entry.deformer, *entry.part), "the parents form a cycle: " + path);
    }

    void checkPivotList(const std::vector<PivotDescription>& pivots, const std::string& subject) {
        for (const PivotDescription& pivot : pivots) {
            for (std::size_t k = 1; k < pivot.values.size(); ++k) {
                // The negated form also catches NaN, for which the comparison is false, besides
                // equal and falling values. For 0, 10, 10 the finding is at /values/2, and the
                // rest of the list is skipped.
                if (!(pivot.values[k] > pivot.values[k - 1])) {
                    add(Kind::PIVOTS_UNSORTED, pivot.pointer + "/values/" + std::to_string(k), subject,
                        "pivots of " + quoted(pivot.parameter) + " must ascend, but " +
                            number(pivot.values[k]) + " follows " + number(pivot.values[k - 1]));
                    break;
                }
            }
        }
    }

    void checkPivots() {
        for (const PartDescription& part : description.parts) {
            for (const DeformerDescription& deformer : part.deformers) {
                checkPivotList(deformer.pivots, deformerSubject(deformer, part));
            }
            for (const MeshDescription& mesh : part.meshes)
                checkPivotList(mesh.pivots, meshSubject(mesh, part));
        }
    }

    // The first number of values that is not finite, as a finding at pointer/index.
    void finite(const std::vector<float>& values, const std::string& pointer, const std::string& subject) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (!std::isfinite(values[k])) {
                add(Kind::NOT_FINITE, pointer + "/" + std::to_string(k), subject,
                    number(values[k]) + " is not a finite number");
                return;
            }
        }
    }

    void finitePivots(const std::vector<PivotDescription>& pivots, const std::string& subject) {
        for (const PivotDescription& pivot : pivots) finite(pivot.values, pivot.pointer + "/values", subject);
    }

    void checkNumbers() {
        for (const ParameterDescription& parameter : description.parameters) {
            // The index in the pointer is the place in this list, so an infinite maximum is
            // reported at /1. Only the first bad number of the three becomes a finding.
            finite({parameter.minValue, parameter.maxValue, parameter.defaultValue}, parameter.pointer,
                   "parameter " + quoted(parameter.name) + " (min, max, default)");
        }
        for (const PartDescription& part : description.parts) {
            for (const DeformerDescription& deformer : part.deformers) {
                const std::string subject = deformerSubject(deformer, part);
                finitePivots(deformer.pivots, subject);
                for (std::size_t k = 0; k < deformer.grids.size(); ++k) {
                    finite(deformer.grids[k], deformer.pointer + "/keyForms/" + std::to_string(k), subject);
                }
                for (std::size_t k = 0; k < deformer.rotationKeys.size(); ++k) {
                    const RotationKeyDescription& key = deformer.rotationKeys[k];
                    // Indexes 0 to 4 follow this order, so a bad angle is reported at index 4
                    // below its key form.
                    finite({key.originX, key.originY, key.scaleX, key.scaleY, key.angle},
                           deformer.pointer + "/keyForms/" + std::to_string(k),
                           subject + " (origin, scale, angle)");
                }
                finite(deformer.opacities, deformer.pointer + "/opacities", subject);
            }
            for (const MeshDescription& mesh : part.meshes) {
                const std::string subject = meshSubject(mesh, part);
                finitePivots(mesh.pivots, subject);
                finite(mesh.opacities, mesh.pointer + "/opacities", subject);
                finite(mesh.uvs, mesh.pointer + "/uvs", subject);
                for (std::size_t k = 0; k < mesh.keyForms.size(); ++k) {
                    finite(mesh.keyForms[k], mesh.pointer + "/keyForms/" + std::to_string(k), subject);
                }
            }
        }
    }

    // -0 counts as zero and NaN does not. An empty list gives false, so a lack of keys does not
    // count as hidden.
    static bool allZero(const std::vector<float>& values) {
        for (float value : values) {
            if (value != 0.0f) return false;
        }
        return !values.empty();
    }

    // Why the chain of parents above a mesh hides it; "" when it does not.
    std::string hiddenByParents(const ParentReference& parent) const {
        ParentReference current = parent;
        // Without a cycle a chain passes each deformer at most once, so with n deformers the
        // canvas or an unknown name turns up by round n + 1. With 2 deformers there are 3 rounds:
        // two parents and the end. Using up all rounds therefore means a cycle.
        for (std::size_t steps = 0; steps <= deformers.size(); ++steps) {
            if (current.isCanvas()) return "";
            auto found = deformerByName.find(current.name);
            if (found == deformerByName.end())
                return "its parent chain ends at the unknown deformer " + quoted(current.name);
            const DeformerDescription& deformer = *deformers[found->second].deformer;
            // The nearest such parent is the reason given, even if the chain runs in a cycle.
            if (deformer.hasOpacities && allZero(deformer.opacities)) {
                return "every opacity key of its parent deformer " + quoted(deformer.name) + " is 0";
            }
            current = deformer.parent;
        }
        return "its parent chain runs in a cycle and never reaches the canvas";
    }

    void checkVisibility() {
        for (const PartDescription& part : description.parts) {
            for (const MeshDescription& mesh : part.meshes) {
                std::string why;
                // The first reason that applies is used, so a mesh gets at most one finding here.
                if (mesh.triangles.empty()) {
                    why = "it has no triangles";
                } else if (mesh.hasOpacities && allZero(mesh.opacities)) {
                    why = "every opacity key is 0";
                } else {
                    why = hiddenByParents(mesh.parent);
                }
                if (!why.empty()) {
                    add(Kind::NEVER_VISIBLE, mesh.pointer, meshSubject(mesh, part),
                        "can never be visible: " + why);
                }
            }
        }
    }

    const ModelDescription& description;
    std::vector<DeformerEntry> deformers;
    std::map<std::string, std::size_t> deformerByName;
    std::vector<Finding> findings;
};

}  // namespace

// The Checker lives only for this statement; run() answers a copy of its findings.
std::vector<ModelChecks::Finding> ModelChecks::check(const ModelDescription& description) {
    return Checker(description).run();
}

}  // namespace tools
}  // namespace kinemo
