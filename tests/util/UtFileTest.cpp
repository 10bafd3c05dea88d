/*
 * Tests UtFile::loadFile on real files, a folder and a pipe below the temporary folder. The
 * fixture records each path it hands out and removes it in TearDown, and a loaded buffer goes back
 * through releaseLoadBuffer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kinemo/type/LDString.h"
#include "kinemo/util/UtFile.h"
#include "support/LibraryTest.h"

using kinemo::UtFile;

namespace {

// Paths under the test temporary folder, unique per process and removed afterwards.
class UtFileTest : public kinemo::test::LibraryTest {
protected:
    // Records the path before anything exists there, so TearDown also cleans up after a test that
    // stops at a failed ASSERT.
    std::string pathFor(const char* name) {
        std::string path = testing::TempDir() + "kinemo_utfile_" + std::to_string(getpid()) + "_" + name;
        createdPaths.push_back(path);
        return path;
    }

    std::string writeFile(const char* name, const std::string& content) {
        const std::string path = pathFor(name);
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
        return path;
    }

    void TearDown() override {
        // remove() deletes files, pipes and empty folders alike; for a path that was never created
        // it just fails, and the result is ignored.
        for (const std::string& path : createdPaths) remove(path.c_str());
        LibraryTest::TearDown();
    }

    std::vector<std::string> createdPaths;
};

}  // namespace

TEST_F(UtFileTest, LoadsTheWholeContent) {
    // The explicit length 5 keeps the bytes after the embedded zero, which would otherwise end the
    // text.
    const std::string content("mo\0c\xff", 5);
    const std::string path = writeFile("content.bin", content);

    int size = -1;
    char* buffer = UtFile::loadFile(kinemo::LDString(path.c_str()), &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(buffer, content.data(), 5), 0);
    UtFile::releaseLoadBuffer(buffer);
}

TEST_F(UtFileTest, EmptyFileGivesABufferAndSizeZero) {
    const std::string path = writeFile("empty.bin", "");
    int size = -1;
    char* buffer = UtFile::loadFile(path.c_str(), &size);
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0);
    UtFile::releaseLoadBuffer(buffer);
}

TEST_F(UtFileTest, WhatIsNotARegularFileGivesNullAndKeepsTheSize) {
    const std::string folder = pathFor("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string pipe = pathFor("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // opening it for reading would wait for a writer

    const std::string paths[] = {pathFor("missing.bin"), folder, pipe};
    for (const std::string& path : paths) {
        // A marker value, so that a write to size on failure shows.
        int size = 123;
        EXPECT_EQ(UtFile::loadFile(path.c_str(), &size), nullptr) << path;
        EXPECT_EQ(size, 123) << path;
    }
}
