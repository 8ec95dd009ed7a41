// Whole-file reads that refuse what is not a regular file, and the start-up sweep of temporary
// files that a killed run left behind.
#include "engine/storage/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using engine::ReadFailure;

TEST(ReadWholeFile, ReadsRegularFilesAndRefusesEverythingElseWithoutWaiting) {
    testsupport::TempDir dir;
    ASSERT_EQ(engine::WriteFileAtomically(dir / "scene.dat", "twelve bytes"), "");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::size_t max_bytes;
        ReadFailure failure;
    };
    // The file holds 12 bytes and the limit is inclusive: 12 reads it, 11 gives TooLarge.
    for (const Case& c : {
             Case{(dir / "scene.dat").string(), 12, ReadFailure::None},
             Case{(dir / "scene.dat").string(), 11, ReadFailure::TooLarge},
             Case{(dir / "fifo").string(), 100, ReadFailure::NotRegularFile},  // no writer: waits
             Case{"/dev/zero", 100, ReadFailure::NotRegularFile},              // never ends
             Case{dir.Path().string(), 100, ReadFailure::NotRegularFile},
             Case{(dir / "missing").string(), 100, ReadFailure::CannotOpen},
         }) {
        // Starts as a value that no case expects, so a call that forgets to set it fails the
        // comparison, on success too.
        ReadFailure failure = ReadFailure::ReadError;
        const auto bytes = engine::ReadWholeFile(c.path, c.max_bytes, &failure);
        EXPECT_EQ(failure, c.failure) << c.path;
        EXPECT_EQ(bytes.has_value(), c.failure == ReadFailure::None) << c.path;
    }
    EXPECT_EQ(engine::ReadWholeFile(dir / "scene.dat"), "twelve bytes");
}

TEST(OpenRegularFile, AFifoInPlaceOfAWrittenFileIsRefusedAtOnce) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "ViewerLog.txt").c_str(), 0644), 0);
    // A plain write-only open of a FIFO waits until a reader appears, which would hang the caller;
    // this call has to return -1 instead.
    EXPECT_EQ(engine::OpenRegularFile(dir / "ViewerLog.txt", O_WRONLY | O_APPEND | O_CREAT), -1);
    const int fd = engine::OpenRegularFile(dir / "new.txt", O_WRONLY | O_APPEND | O_CREAT);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(engine::WriteAll(fd, "line\n")) << "the descriptor blocks as usual";
    ::close(fd);
}

// The id of a process that has ended.
long EndedProcessId() {
    // The parent waits for the child, which also reaps it. Until then the ended child would remain
    // a zombie whose id still counts as existing.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the parent, which exit would
    // run and flush a second time.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyLeftoversOfRunsThatEnded) {
    testsupport::TempDir dir;
    const std::string ended = std::to_string(EndedProcessId());
    const std::string own = std::to_string(::getpid());
    // The parent process outlives this test in a normal run, so its id stands for another program
    // that is still running.
    const std::string running = std::to_string(::getppid());
    // A leftover ends in .tmp or .part, a process id, a dash and a number. This process's own id
    // counts as stale, so the sweep belongs before the run's first write: later it could remove a
    // temporary file still in use.
    const std::vector<std::string> stale = {
        "persistent/SavedScenes/S/scene.dat.tmp" + ended + "-0",
        "persistent/Media/clip.mp4.part" + ended + "-12",
        "preferences.sqlite.tmp" + own + "-3",  // an earlier run that had this id
    };
    // Apart from the running writer's file, these names miss part of the pattern: no process id,
    // an id with a letter in it ("12x"), or nothing in front of the suffix.
    const std::vector<std::string> kept = {
        "persistent/SavedScenes/S/scene.dat",
        "persistent/SavedScenes/S/scene.dat.tmp" + running + "-0",  // another viewer writes
        "persistent/notes.tmp",
        "persistent/archive.tmp12x-1",
        "persistent/archive.part-1",
        ".tmp" + ended + "-0",
    };
    for (const auto& name : stale)
        ASSERT_EQ(engine::WriteFileAtomically(dir / name, "x"), "") << name;
    for (const auto& name : kept)
        ASSERT_EQ(engine::WriteFileAtomically(dir / name, "x"), "") << name;

    // The return value is the number of files removed, here the three stale ones.
    EXPECT_EQ(engine::RemoveStaleTemporaryFiles(dir.Path()), stale.size());
    for (const auto& name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    // A folder that does not exist yet, as on a first start, counts as nothing to remove.
    EXPECT_EQ(engine::RemoveStaleTemporaryFiles(dir / "no-such-folder"), 0u);
}

TEST(RemoveStaleTemporaryFiles, KnowsTheNamesTheWritersUse) {
    testsupport::TempDir dir;
    // Takes the name from the function that builds temporary names, so a change to the naming that
    // the sweep does not follow fails here. It is removable because this process's own id counts
    // as stale.
    const auto temp = engine::TemporarySiblingPath(dir / "scene.dat", "tmp");
    EXPECT_EQ(temp.parent_path(), dir.Path());
    ASSERT_EQ(engine::WriteFileAtomically(temp, "half"), "");
    EXPECT_EQ(engine::RemoveStaleTemporaryFiles(dir.Path()), 1u);
}

}  // namespace
