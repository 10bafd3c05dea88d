#include "kinemo/util/UtDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kinemo/Kinemo.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/util/SerialNumber.h"

namespace kinemo {

namespace {

const char* const ERROR_BLOCK_END = "\n*****************************************************************\n";

Kinemo::LogHandler logHandler = &Kinemo::standardOutputLogHandler;
void* logUser = nullptr;

// A handler of the host's gets whole lines: the line begun but not ended yet is
// kept here. A line longer than the buffer is handed over in pieces.
const int LINE_CAPACITY = 1024;
char openLine[LINE_CAPACITY];
int openLineLength = 0;
int openLineLevel = Kinemo::LOG_DEBUG;
bool lineOpen = false;
// True while the handler runs: text the handler prints through the library
// then is dropped instead of overwriting the line being handed over.
bool delivering = false;

char lastErrorMessage[UtDebug::MAX_ERROR_MESSAGE_LENGTH + 1] = "";

bool printsToStandardOutput() {
    return logHandler == &Kinemo::standardOutputLogHandler;
}

void deliverOpenLine() {
    openLine[openLineLength] = '\0';
    openLineLength = 0;
    lineOpen = false;
    delivering = true;
    logHandler(openLineLevel, openLine, logUser);
    delivering = false;
}

void appendToLines(int level, const char* text) {
    for (; *text != '\0'; ++text) {
        if (!lineOpen) {
            openLineLevel = level;
            lineOpen = true;
        } else if (level > openLineLevel) {
            openLineLevel = level;
        }
        if (*text == '\n') {
            deliverOpenLine();
            continue;
        }
        if (openLineLength == LINE_CAPACITY - 1) {
            const int pieceLevel = openLineLevel;
            deliverOpenLine();
            openLineLevel = pieceLevel;
            lineOpen = true;
        }
        openLine[openLineLength++] = *text;
    }
}

// Hands text to the log: straight to standard output with the default handler,
// which keeps the output exactly as it is printed, else line by line.
void writeText(int level, const char* text) {
    if (logHandler == nullptr || delivering) return;
    if (printsToStandardOutput()) {
        std::fputs(text, stdout);
        return;
    }
    appendToLines(level, text);
}

void flushOutput() {
    if (printsToStandardOutput()) std::fflush(stdout);
}

// The printf-style formatting of a message, whole whatever its length: short
// messages are formatted on the stack, longer ones on the C heap (the memory
// front may not be running when the library prints). When the heap is out of
// memory the message is cut.
class FormattedText {
public:
    FormattedText(const char* format, va_list args) : heapText(nullptr), text(stackText) {
        va_list retry;
        va_copy(retry, args);
        const int length = std::vsnprintf(stackText, sizeof(stackText), format, args);
        if (length < 0) {
            stackText[0] = '\0';
        } else if (static_cast<std::size_t>(length) >= sizeof(stackText)) {
            heapText = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
            if (heapText != nullptr) {
                std::vsnprintf(heapText, static_cast<std::size_t>(length) + 1, format, retry);
                text = heapText;
            }
        }
        va_end(retry);
    }
    ~FormattedText() { std::free(heapText); }

    const char* c_str() const { return text; }

private:
    char stackText[512];
    char* heapText;  // owned; null when the text fits on the stack
    const char* text;

    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;
};

void keepErrorMessage(const char* message) {
    std::size_t length = std::strlen(message);
    if (length > static_cast<std::size_t>(UtDebug::MAX_ERROR_MESSAGE_LENGTH)) {
        length = UtDebug::MAX_ERROR_MESSAGE_LENGTH;
    }
    while (length > 0 && message[length - 1] == '\n') --length;
    std::memcpy(lastErrorMessage, message, length);
    lastErrorMessage[length] = '\0';
}

void writeLine(int level, const char* format, va_list args) {
    FormattedText message(format, args);
    writeText(level, message.c_str());
    writeText(level, "\n");
    flushOutput();
}

}  // namespace

int UtDebug::errorCount = 0;
unsigned long long UtDebug::messageCount = 0;

void UtDebug::setLogHandler(Kinemo::LogHandler handler, void* user) {
    // A line begun for the old handler is finished there.
    if (lineOpen && logHandler != nullptr && !printsToStandardOutput()) deliverOpenLine();
    openLineLength = 0;
    lineOpen = false;
    if (printsToStandardOutput()) std::fflush(stdout);
    logHandler = handler;
    logUser = user;
}

void UtDebug::resetErrors_TestImpl() {
    errorCount = 0;
    lastErrorMessage[0] = '\0';
}

const char* UtDebug::getLastErrorMessage() {
    return lastErrorMessage;
}

void UtDebug::print(const char* format, ...) {
    ++messageCount;
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    writeText(Kinemo::LOG_DEBUG, text.c_str());
    flushOutput();
}

void UtDebug::println(const char* format, ...) {
    ++messageCount;
    va_list args;
    va_start(args, format);
    writeLine(Kinemo::LOG_INFO, format, args);
    va_end(args);
}

void UtDebug::warning(const char* format, ...) {
    ++messageCount;
    va_list args;
    va_start(args, format);
    writeLine(Kinemo::LOG_WARNING, format, args);
    va_end(args);
}

void UtDebug::printErrorHead() {
    ++messageCount;
    takeSerialNumber(errorCount);
    char head[96];
    std::snprintf(head, sizeof(head), "******************** < ERROR[%3d] @UtDebug > ********************\n",
                  errorCount);
    writeText(Kinemo::LOG_ERROR, head);
}

void UtDebug::error(const char* format, ...) {
    printErrorHead();
    va_list args;
    va_start(args, format);
    FormattedText message(format, args);
    va_end(args);
    keepErrorMessage(message.c_str());
    writeText(Kinemo::LOG_ERROR, message.c_str());
    writeText(Kinemo::LOG_ERROR, ERROR_BLOCK_END);
    flushOutput();
}

void UtDebug::assertF(const char* file, int line, const char* format, ...) {
    printErrorHead();
    va_list args;
    va_start(args, format);
    FormattedText message(format, args);
    va_end(args);
    keepErrorMessage(message.c_str());
    writeText(Kinemo::LOG_ERROR, message.c_str());
    writeText(Kinemo::LOG_ERROR, "\n      @ ");
    writeText(Kinemo::LOG_ERROR, file != nullptr ? file : "(null)");
    char location[32];
    std::snprintf(location, sizeof(location), " : %d\n", line);
    writeText(Kinemo::LOG_ERROR, location);
    writeText(Kinemo::LOG_ERROR, ERROR_BLOCK_END + 1);
    flushOutput();
}

void UtDebug::dumpByte(const char* data, int length) {
    char piece[8];
    for (int byteIndex = 0; byteIndex < length; ++byteIndex) {
        if (byteIndex > 0 && byteIndex % 16 == 0) {
            writeText(Kinemo::LOG_DEBUG, "\n");
        } else if (byteIndex > 0 && byteIndex % 8 == 0) {
            writeText(Kinemo::LOG_DEBUG, "  ");
        }
        std::snprintf(piece, sizeof(piece), "%02X ", static_cast<unsigned char>(data[byteIndex]));
        writeText(Kinemo::LOG_DEBUG, piece);
    }
    writeText(Kinemo::LOG_DEBUG, "\n");
    flushOutput();
}

void UtDebug::printVectorUShort(const char* title, LDVector<unsigned short>* values, const char* text) {
    writeText(Kinemo::LOG_DEBUG, title != nullptr ? title : "(null)");
    writeText(Kinemo::LOG_DEBUG, "\n");
    const int valueCount = values != nullptr ? values->size() : 0;
    char piece[16];
    for (int valueIndex = 0; valueIndex < valueCount; ++valueIndex) {
        std::snprintf(piece, sizeof(piece), "%5d", (*values)[valueIndex]);
        writeText(Kinemo::LOG_DEBUG, piece);
        writeText(Kinemo::LOG_DEBUG, text != nullptr ? text : "(null)");
        writeText(Kinemo::LOG_DEBUG, "\n,");
    }
    writeText(Kinemo::LOG_DEBUG, "\n");
    flushOutput();
}

void UtDebug::debugBreak() {}

}  // namespace kinemo
