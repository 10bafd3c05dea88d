#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/PageCounter.h"

namespace kinemo {

class AKinemoModel;

namespace tools {

// The library as the tools run it: started on a PageCounter, with every line
// it prints (the banner, the loader's error blocks) taken by a log handler
// instead of going to standard output, so that a tool's own output (a summary,
// JSON) stays clean and errors are reported as the tool's own lines. One per
// process, for the life of the tool.
class ToolLibrary {
public:
    // What loading a model file answered.
    struct LoadReport {
        // 0, or the loader's result code (1001, 2000, 2001, 2002, ...).
        int code = 0;
        // The loader's messages on one line ("" when it printed none).
        std::string reason;
        // Page memory the loaded model holds, in bytes, after one update.
        std::size_t heldBytes = 0;
        std::size_t heldGpuBytes = 0;
    };

    ToolLibrary();
    ~ToolLibrary();

    ToolLibrary(const ToolLibrary&) = delete;
    ToolLibrary& operator=(const ToolLibrary&) = delete;

    // Loads bytes into model (which must hold no model yet) and runs one update.
    LoadReport load(AKinemoModel& model, const std::vector<std::uint8_t>& bytes);

    // The messages of the library's output, without the frames of its error
    // blocks and without the loader's "@AKinemoModel#..." tails, joined by "; ".
    static std::string messagesOf(const std::string& output);

    // What a load result code means, in a few words ("" for 0).
    static std::string describeLoadCode(int code);

    // The lines the library printed since the last call, each ending in a line
    // break; clears them.
    std::string takeLog();

    PageCounter& getPages() { return pages; }

private:
    static void keepLine(int level, const char* text, void* user);

    PageCounter pages;
    std::string log;  // lines not yet taken
};

}  // namespace tools
}  // namespace kinemo
