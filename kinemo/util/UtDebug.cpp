#include "kinemo/util/UtDebug.h"

#include <cstdarg>
#include <cstdio>

#include "kinemo/type/LDVector.h"

namespace kinemo {

int UtDebug::errorCount = 0;

void UtDebug::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

void UtDebug::println(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

void UtDebug::printErrorHead() {
    ++errorCount;
    printf("******************** < ERROR[%3d] @UtDebug > ********************\n", errorCount);
}

void UtDebug::error(const char* format, ...) {
    printErrorHead();
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n*****************************************************************\n");
    fflush(stdout);
}

void UtDebug::assertF(const char* file, int line, const char* format, ...) {
    printErrorHead();
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n      @ %s : %d\n", file, line);
    printf("*****************************************************************\n");
    fflush(stdout);
}

void UtDebug::dumpByte(const char* data, int length) {
    for (int byteIndex = 0; byteIndex < length; ++byteIndex) {
        if (byteIndex > 0 && byteIndex % 16 == 0) {
            printf("\n");
        } else if (byteIndex > 0 && byteIndex % 8 == 0) {
            printf("  ");
        }
        printf("%02X ", static_cast<unsigned char>(data[byteIndex]));
    }
    printf("\n");
    fflush(stdout);
}

void UtDebug::printVectorUShort(const char* title, LDVector<unsigned short>* values, const char* text) {
    printf("%s\n", title);
    const int valueCount = values != nullptr ? values->size() : 0;
    for (int valueIndex = 0; valueIndex < valueCount; ++valueIndex) {
        printf("%5d", (*values)[valueIndex]);
        printf("%s\n", text);
        printf(",");
    }
    printf("\n");
    fflush(stdout);
}

void UtDebug::debugBreak() {}

}  // namespace kinemo
