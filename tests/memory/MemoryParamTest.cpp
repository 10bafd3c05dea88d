/*
 * Tests MemoryParam, the context that decides which holder serves an allocation. selectAllocType
 * looks up the holder for a type and makes it current, and UtMemory::malloc_exe then takes blocks
 * from that holder. A type without a holder is reported on standard output and served by the main
 * holder, so the tests compare captured output as well as the page each block lies in. The context
 * does not own its holders, which have to outlive its use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kinemo/memory/APageHeader.h"
#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "memory/CountingAllocator.h"

using kinemo::APageHeader;
using kinemo::LDAllocator;
using kinemo::MemoryHolderFixed;
using kinemo::MemoryParam;
using kinemo::MHPageHeaderFixed;
using kinemo::UtMemory;
using kinemo::test::CountingAllocator;

namespace {

// True when output is exactly one error block of UtDebug around message.
testing::AssertionResult isErrorBlock(const std::string& output, const std::string& message) {
    // The output must start with head, and everything after headEnd must equal message plus tail,
    // so extra text before or after the block fails. What stands between the brackets of ERROR[ ]
    // is not compared.
    const std::string head = "******************** < ERROR[";
    const std::string headEnd = "] @UtDebug > ********************\n";
    const std::string tail = "\n*****************************************************************\n";
    // A missing headEnd is ruled out in the condition below before this position is used as an
    // offset.
    std::string::size_type headEndAt = output.find(headEnd);
    if (output.compare(0, head.size(), head) != 0 || headEndAt == std::string::npos ||
        output.compare(headEndAt + headEnd.size(), std::string::npos, message + tail) != 0) {
        return testing::AssertionFailure() << "output: " << output;
    }
    return testing::AssertionSuccess();
}

// A main and a GPU holder over a counting allocator, and a context over them.
class MemoryParamTest : public testing::Test {
protected:
    // Holders take their pages from this static pointer, so it is set before the test body
    // allocates.
    void SetUp() override { UtMemory::allocator = &allocator; }
    void TearDown() override { UtMemory::allocator = nullptr; }

    CountingAllocator allocator;
};

TEST_F(MemoryParamTest, NewContextSelectsMainWithWordAlignment) {
    MemoryHolderFixed main(LDAllocator::MAIN, "main", 1024);
    MemoryHolderFixed gpu(LDAllocator::GPU, "gpu", 1024);
    MemoryParam param(&main, &gpu);

    EXPECT_EQ(param.getCurAllocType(), LDAllocator::MAIN);
    EXPECT_EQ(param.getCurMemoryHolder(), &main);
    EXPECT_EQ(param.getCurAlign(), static_cast<int>(sizeof(void*)));
    EXPECT_EQ(param.getMemoryHolderMain(), &main);
    EXPECT_EQ(param.getMemoryHolderGPU(), &gpu);
}

TEST_F(MemoryParamTest, SelectingGpuRoutesBuffersToTheGpuHolderAndBackAgain) {
    MemoryHolderFixed main(LDAllocator::MAIN, "main", 1024);
    MemoryHolderFixed gpu(LDAllocator::GPU, "gpu", 1024);
    MemoryParam param(&main, &gpu);

    testing::internal::CaptureStdout();
    // Saving the type and selecting it again afterwards restores the caller's choice; blocks
    // already handed out stay with the holder that served them.
    LDAllocator::Type savedType = param.getCurAllocType();
    param.selectAllocType(LDAllocator::GPU);
    void* vertices = UtMemory::malloc_exe(&param, 64);
    param.selectAllocType(savedType);
    void* indices = UtMemory::malloc_exe(&param, 64);
    // Both types have a holder here, so neither switch may print a report.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(APageHeader::getHeaderOfBlock(vertices), gpu.getPages());
    EXPECT_EQ(APageHeader::getHeaderOfBlock(indices), main.getPages());
    // Each holder asks for its first page under its own type, in the order of the two allocations.
    ASSERT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(allocator.requests[0].type, LDAllocator::GPU);
    EXPECT_EQ(allocator.requests[1].type, LDAllocator::MAIN);
}

struct MissingHolderCase {
    // An int rather than the enum, so that a case can carry 2, a type the context does not handle.
    int type;
    const char* message;
};

TEST_F(MemoryParamTest, TypeWithoutAHolderIsReportedAndServedByTheMainHolder) {
    const MissingHolderCase cases[] = {
        {1, "memoryHolderGPU is NULL , but selected :: 1 @MemoryParam#getMemoryHolder()"},
        {2, "alloc type not implmented :: 2 @MemoryParam#getMemoryHolder()"},
    };
    for (const MissingHolderCase& c : cases) {
        SCOPED_TRACE(c.type);
        MemoryHolderFixed main(LDAllocator::MAIN, "main", 1024);
        MemoryParam param(&main, nullptr);
        LDAllocator::Type type = static_cast<LDAllocator::Type>(c.type);

        testing::internal::CaptureStdout();
        param.selectAllocType(type);
        std::string output = testing::internal::GetCapturedStdout();
        // Allocated after the capture has ended, so the output checked below comes from the
        // selection alone.
        void* block = UtMemory::malloc_exe(&param, 32);

        EXPECT_TRUE(isErrorBlock(output, c.message));
        // The requested type is remembered even though the main holder stands in for it, so type
        // and holder disagree from here on.
        EXPECT_EQ(param.getCurAllocType(), type);
        EXPECT_EQ(param.getCurMemoryHolder(), &main);
        EXPECT_EQ(APageHeader::getHeaderOfBlock(block), main.getPages());
        // The page is requested as MAIN, the type of the holder that serves the block, not the
        // selected one.
        EXPECT_EQ(allocator.requests.back().type, LDAllocator::MAIN);
    }
}

TEST_F(MemoryParamTest, EachLookupOfAMissingHolderIsReportedAgain) {
    MemoryHolderFixed main(LDAllocator::MAIN, "main", 1024);
    MemoryParam param(&main, nullptr);

    testing::internal::CaptureStdout();
    // Three direct lookups, of which only the one for MAIN finds its own holder; the other two
    // each print a report.
    EXPECT_EQ(param.getMemoryHolder(LDAllocator::GPU), &main);
    EXPECT_EQ(param.getMemoryHolder(LDAllocator::MAIN), &main);
    EXPECT_EQ(param.getMemoryHolder(static_cast<LDAllocator::Type>(-1)), &main);
    std::string output = testing::internal::GetCapturedStdout();

    int blockCount = 0;
    // Counts blocks by their opening marker, searching on from one character past the last hit.
    for (std::string::size_type at = output.find("< ERROR["); at != std::string::npos;
         at = output.find("< ERROR[", at + 1)) {
        ++blockCount;
    }
    EXPECT_EQ(blockCount, 2);
    std::string::size_type gpuReport =
        output.find("memoryHolderGPU is NULL , but selected :: 1 @MemoryParam#getMemoryHolder()");
    std::string::size_type typeReport =
        output.find("alloc type not implmented :: -1 @MemoryParam#getMemoryHolder()");
    EXPECT_NE(gpuReport, std::string::npos);
    EXPECT_NE(typeReport, std::string::npos);
    // The reports appear in the order of the lookups.
    EXPECT_LT(gpuReport, typeReport);
}

TEST_F(MemoryParamTest, DeletingAContextLeavesItsHoldersAndTheirBlocksIntact) {
    // Drops the pointer set by SetUp, so that staticInit_notForClientCall starts from null and
    // installs the allocator itself.
    UtMemory::allocator = nullptr;
    UtMemory::staticInit_notForClientCall(&allocator);
    {
        // The holder and the context are both placed in memory from tmpMemoryParam, which exists
        // only between the static init and release calls.
        MemoryHolderFixed* main =
            new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "owner", 1024);
        MemoryParam* param = new (UtMemory::tmpMemoryParam) MemoryParam(main, nullptr);
        char* buffer = static_cast<char*>(UtMemory::malloc_exe(param, 200));
        std::memset(buffer, 0x6E, 200);
        // Taken after the buffer is allocated, so it includes the page of main as well as those
        // behind tmpMemoryParam.
        int livePages = allocator.liveCount();

        delete param;

        EXPECT_EQ(allocator.liveCount(), livePages);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(buffer[i], 0x6E);
        EXPECT_EQ(main->getPages(), APageHeader::getHeaderOfBlock(buffer));
        // A further allocation shows that the holder still works, not merely that its old page
        // survived.
        void* more = main->malloc_exe(16, sizeof(void*));
        EXPECT_EQ(APageHeader::getHeaderOfBlock(more), main->getPages());

        delete main;
        // Exactly one page goes back, the one that held both buffer and more.
        EXPECT_EQ(allocator.liveCount(), livePages - 1);
    }
    UtMemory::staticRelease_notForClientCall();
    // Pages still held on behalf of tmpMemoryParam are returned by the static release, so the
    // count reaches 0 only now.
    EXPECT_EQ(allocator.liveCount(), 0);
}

TEST_F(MemoryParamTest, ClearLeavesEverythingAsItWas) {
    MemoryHolderFixed main(LDAllocator::MAIN, "main", 1024);
    MemoryParam param(&main, nullptr);
    void* block = UtMemory::malloc_exe(&param, 16);
    std::memset(block, 0x21, 16);

    // clear() on the context must neither change the selection nor return the holder's page, so
    // the block stays readable.
    param.clear();

    EXPECT_EQ(param.getCurMemoryHolder(), &main);
    EXPECT_EQ(allocator.liveCount(), 1);
    EXPECT_EQ(static_cast<char*>(block)[15], 0x21);
}

TEST_F(MemoryParamTest, ContextWithoutAMainHolderAnswersNull) {
    // With no main holder there is nothing to fall back on, so the allocation answers null.
    MemoryParam param(nullptr, nullptr);
    EXPECT_EQ(UtMemory::malloc_exe(&param, 16), nullptr);
}

}  // namespace
