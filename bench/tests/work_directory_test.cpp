/*
 * Checks how a benchmark's work directory is made, whether the caller names one to keep or leaves
 * the choice open. Each test gets a scratch folder that is removed afterwards with all it holds.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "benchmark_run.h"

namespace {

class WorkDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        // An array rather than a pointer to a literal, because mkdtemp writes the final name over
        // the X's.
        char pattern[] = "/tmp/ap-work-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(scratch_); }

    std::string scratch_;
};

TEST_F(WorkDirectoryTest, AFolderToKeepIsMadeWithTheFoldersItLiesIn) {
    // One folder directly below, one with missing parents, and one that already exists.
    for (const std::string& keep : {scratch_ + "/keep", scratch_ + "/runs/d13/latency", scratch_}) {
        EXPECT_EQ(MakeWorkDirectory(keep, "latency"), keep);
        EXPECT_TRUE(std::filesystem::is_directory(keep)) << keep;
    }
}

TEST_F(WorkDirectoryTest, AFolderToKeepThatCannotBeMadeStopsTheRunBeforeItMeasures) {
    std::ofstream(scratch_ + "/file") << "not a folder";
    // First a plain file stands where a parent is needed, then at the path itself.
    EXPECT_THROW(MakeWorkDirectory(scratch_ + "/file/keep", "latency"), std::runtime_error);
    EXPECT_THROW(MakeWorkDirectory(scratch_ + "/file", "latency"), std::runtime_error);
}

TEST_F(WorkDirectoryTest, WithoutAFolderToKeepEachRunHasANewOneNamedAfterItsBenchmark) {
    std::string first = MakeWorkDirectory(std::nullopt, "latency"), second = MakeWorkDirectory(std::nullopt, "latency");
    EXPECT_NE(first, second);
    for (const std::string& work : {first, second}) {
        EXPECT_EQ(work.rfind("/tmp/ap-latency-", 0), 0u) << work;
        EXPECT_TRUE(std::filesystem::is_directory(work));
        // These lie outside the scratch folder, so TearDown would not remove them.
        std::filesystem::remove_all(work);
    }
}

}  // namespace
