/*
 * Runs the library for a tool, with its page memory counted and its printed lines collected in a
 * string. The constructor installs both hooks and the destructor takes the library down again. A
 * load empties the log, loads and updates the model, then builds its report from the new log lines
 * and the growth of the page counts.
 */
#include "tools/common/ToolLibrary.h"

#include <sstream>

#include "kinemo/Kinemo.h"
#include "kinemo/model/AKinemoModel.h"

namespace kinemo {
namespace tools {

namespace {

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    // The last position exists because a first one was found; "  ab " has first 2 and last 3, so
    // two characters remain.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

ToolLibrary::ToolLibrary() {
    // Installed before init so that lines printed during startup are caught too.
    Kinemo::setLogHandler(&ToolLibrary::keepLine, this);
    Kinemo::init(&pages);
}

ToolLibrary::~ToolLibrary() {
    // Runs while pages and log still exist, as members are destroyed after this body.
    Kinemo::dispose();
    Kinemo::setLogHandler(&Kinemo::standardOutputLogHandler, nullptr);
}

void ToolLibrary::keepLine(int, const char* text, void* user) {
    ToolLibrary* library = static_cast<ToolLibrary*>(user);
    library->log += text;
    library->log += '\n';
}

std::string ToolLibrary::takeLog() {
    std::string lines;
    lines.swap(log);
    return lines;
}

ToolLibrary::LoadReport ToolLibrary::load(AKinemoModel& model, const std::vector<std::uint8_t>& bytes) {
    LoadReport report;
    const std::size_t mainBefore = pages.liveBytes(LDAllocator::MAIN);
    const std::size_t gpuBefore = pages.liveBytes(LDAllocator::GPU);
    // Drops older lines so that the reason holds messages of this load only.
    takeLog();
    report.code = AKinemoModel::loadModel_exe(&model, bytes.data(), static_cast<int>(bytes.size()));
    // Updating before the counts are read includes the pages that the update takes.
    if (report.code == AKinemoModel::LOAD_SUCCESS) model.update();
    const std::string output = takeLog();
    if (report.code != AKinemoModel::LOAD_SUCCESS) {
        report.reason = messagesOf(output);
        // The reason is already built, so nothing logged from here on can enter it.
        Kinemo::setError(static_cast<unsigned int>(report.code));
    }
    report.heldBytes = pages.liveBytes(LDAllocator::MAIN) - mainBefore;
    report.heldGpuBytes = pages.liveBytes(LDAllocator::GPU) - gpuBefore;
    return report;
}

std::string ToolLibrary::messagesOf(const std::string& output) {
    std::istringstream lines(output);
    std::string line, messages;
    while (std::getline(lines, line)) {
        // The frame lines of an error block are rows of asterisks.
        if (line.compare(0, 4, "****") == 0) continue;
        // Cut before trimming, so that blanks ahead of the tail go as well.
        std::size_t tail = line.find("@AKinemoModel#");
        if (tail != std::string::npos) line.erase(tail);
        line = trimmed(line);
        if (line.empty()) continue;
        messages += (messages.empty() ? "" : "; ") + line;
    }
    return messages;
}

std::string ToolLibrary::describeLoadCode(int code) {
    switch (code) {
        case AKinemoModel::LOAD_SUCCESS:
            return "";
        case AKinemoModel::LOAD_ERROR_FILE:
            return "the file cannot be read";
        case AKinemoModel::LOAD_ERROR_VERSION:
            return "the format version is too new";
        case AKinemoModel::LOAD_ERROR_END_MARK:
            return "the end mark is missing";
        case AKinemoModel::LOAD_ERROR_MALFORMED:
            return "the model fails the loader's checks";
        // Also takes codes that have no text of their own.
        default:
            return "the model does not load";
    }
}

}  // namespace tools
}  // namespace kinemo
