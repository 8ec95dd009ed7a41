// The log file: entry formats, the observer hook and the restart past three million bytes.
#include "src/logging/log_handler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/storage/file_io.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

std::string ReadLog() {
    return engine::ReadWholeFile(LogHandler::LogFilePath()).value_or("<none>");
}

TEST(LogHandler, AppendsEntriesInTheirFormatsAndTellsTheObserver) {
    testing::TempDataDirectory data;
    EXPECT_EQ(LogHandler::LogFilePath(), data.Persistent() + "/ViewerLog.txt");
    EXPECT_TRUE(LogHandler::WriteLogBreakpoint("first"));
    EXPECT_TRUE(LogHandler::WriteToViewerLog("as is"));
    EXPECT_TRUE(LogHandler::WriteLogBreakpoint(""));
    EXPECT_EQ(ReadLog(), "\nBreakpoint : first\nas is\nBreakpoint : \n");
    EXPECT_EQ(data.logged,
              (std::vector<std::string>{"\nBreakpoint : first\n", "as is", "\nBreakpoint : \n"}));
}

// Entries are appended as they are; one that does not open with a line break of its own starts
// a new line when the file's last line is unfinished, so entries never run together.
TEST(LogHandler, EachEntryStartsOnALineOfItsOwn) {
    testing::TempDataDirectory data;
    for (const char* entry : {"Network error: refused", "http Error: 500", "", "Contain Error"})
        EXPECT_TRUE(LogHandler::WriteToViewerLog(entry));
    EXPECT_TRUE(LogHandler::WriteLogBreakpoint("after"));
    EXPECT_TRUE(LogHandler::WriteToViewerLog("last"));
    EXPECT_EQ(ReadLog(),
              "Network error: refused\nhttp Error: 500\nContain Error\nBreakpoint : after\nlast");
    EXPECT_EQ(data.logged.front(), "Network error: refused") << "the observer sees the entry as is";
}

TEST(LogHandler, DeletesTheFileOnceItIsLongerThanThreeMillionBytes) {
    testing::TempDataDirectory data;
    const std::string path = LogHandler::LogFilePath();
    struct Case {
        std::size_t existing;
        bool kept;
    };
    for (const Case c : {Case{3000000, true}, Case{3000001, false}}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.existing, 'x');
        ASSERT_TRUE(LogHandler::WriteToViewerLog("new"));
        const std::string expected = c.kept ? std::string(c.existing, 'x') + "\nnew" : "new";
        EXPECT_TRUE(ReadLog() == expected) << c.existing;  // no 3 MB diff on failure
    }
}

TEST(LogHandler, ReportsAFailedWrite) {
    testing::TempDataDirectory data;
    // A directory in the file's place cannot be opened for appending.
    std::filesystem::create_directories(LogHandler::LogFilePath());
    EXPECT_FALSE(LogHandler::WriteToViewerLog("lost"));
    EXPECT_EQ(data.logged, std::vector<std::string>{"lost"});
    // Nor is a FIFO written to, which would wait for a reader.
    std::filesystem::remove(LogHandler::LogFilePath());
    ASSERT_EQ(::mkfifo(LogHandler::LogFilePath().c_str(), 0644), 0);
    EXPECT_FALSE(LogHandler::WriteToViewerLog("lost too"));
}

}  // namespace
}  // namespace orvana
