// The program as end-to-end tests start it: over the sample folder on port 0, announcing its
// address on the first line of stdout, and leaving cleanly on SIGTERM or SIGINT; a bad start
// ends with one line on stderr and the status docs/backend.md gives.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

// The tests run the real program as a child process and judge it from outside, by its output, its
// HTTP answers and its exit status. Start forks and executes it with stdout and stderr on pipes;
// ReadLine and ReadAll take text from those pipes, and WaitForExit collects the status. A test
// reads what it needs, signals the program if it would not end by itself, waits for it, and closes
// both descriptors. Every wait has a deadline, so a hanging program fails a test instead of
// blocking the run.
const std::string kSample = std::string(ORVANA_SOURCE_DIR) + "/data/sample";

// Holds the read ends of the two pipes. There is no destructor, so the test that started the child
// must wait for pid and close both descriptors itself.
struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Only the child enters the branch below, and it never returns from it: either execv replaces the
// process or _exit(127) ends it, so a failed exec shows up as status 127 and no second copy of the
// tests runs on.
Child Start(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        std::vector<char*> argv;
        std::string program = ORVANA_BACKEND_PROGRAM;
        argv.push_back(program.data());
        // execv takes pointers to non-const char, so the arguments are copied into strings that
        // stay alive until the call.
        std::vector<std::string> copies = arguments;
        for (auto& argument : copies)
            argv.push_back(argument.data());
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed its write ends by now. If it kept them open, the pipes would never
    // report their end and ReadAll would run to its deadline.
    child.out = out[0];
    child.err = err[0];
    return child;
}

// Reads from fd until a line ends or the stream closes, waiting at most `wait`.
std::string ReadLine(int fd, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::string line;
    // steady_clock is used because a change of the system time cannot move the deadline.
    auto deadline = std::chrono::steady_clock::now() + wait;
    char c;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Polling in slices of 100 ms lets the loop look at the deadline again; a timeout and an
        // interrupted poll both just go round once more.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        // One byte at a time, so nothing after the newline is consumed and the next call starts at
        // the following line.
        if (::read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    // The newline is left out. On a timeout or a closed stream this is whatever had arrived, so
    // the caller cannot tell a cut line from a whole one.
    return line;
}

// Returns the exit status, -1 if a signal ended the process, or -2 if it had to be killed at the
// deadline. Neither negative value can be mistaken for a real status, which lies between 0 and
// 255.
int WaitForExit(pid_t pid, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitpid returns 0 at once while the process still runs, so the loop sleeps
        // and asks again.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}

TEST(Program, AnnouncesItsAddressServesTheSampleAndStopsOnSignals) {
    auto dir = TestBackend::NewTempDir("program");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Port 0 lets the system pick a free port, so the announced line is the only way to learn
        // it.
        Child child =
            Start({"--data", kSample, "--port", "0", "--state", (dir / "state.sqlite").string(),
                   "--journal", (dir / "journal.jsonl").string()});
        std::string line = ReadLine(child.out);
        std::smatch match;
        ASSERT_TRUE(
            std::regex_match(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
            << line << ReadLine(child.err);
        int port = std::stoi(match[1]);

        httplib::Client client("127.0.0.1", port);
        auto document = client.Get(
            "/storage/orvana-lab/UserData/sari-wulandari/Sistem%20Tata%20Surya/"
            "Viewer.json?p=10000001000000");
        ASSERT_TRUE(document);
        EXPECT_EQ(document->status, 200);
        EXPECT_EQ(nlohmann::json::parse(document->body)["name"], "Sistem Tata Surya");

        ::kill(child.pid, signal);
        // Status 0 means the program handled the signal and exited by itself; dying of the signal
        // would give -1.
        EXPECT_EQ(WaitForExit(child.pid), 0);
        ::close(child.out);
        ::close(child.err);
        std::ifstream journal(dir / "journal.jsonl");
        // Both rounds use the same journal path, but each sends a single request expected to be
        // answered with 200, so the first line has that status whether or not a start keeps the
        // old lines.
        std::string first;
        std::getline(journal, first);
        EXPECT_EQ(nlohmann::json::parse(first)["status"], 200);
    }
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

// Everything the stream holds until it ends, waiting at most `wait`.
std::string ReadAll(int fd, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Zero is the end of the stream, which comes once the child has exited; a negative count
        // is a failed read. Both end the loop with the text so far.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(Program, BadStartsEndWithOneLineAndTheirStatus) {
    auto dir = TestBackend::NewTempDir("program");
    const std::string state = (dir / "state.sqlite").string();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;  // in the last line
    } cases[] = {
        // Start-up problems.
        {{"--data", (dir / "missing").string()}, 1, "does not exist"},
        {{"--data", kSample + "/content.json", "--state", state}, 1, "is not a folder"},
        {{"--data", kSample, "--state", state, "--fault", "function:x=explode"}, 1, "fault rule"},
        {{"--data", dir.string()}, 1, "content.json"},
        {{"--data", kSample, "--state", (dir / "no/such/dir/state.sqlite").string()}, 1, ""},
        {{"--data", kSample, "--state", state, "--host", "0.0.0.0"},
         1,
         "--accept-unsigned-google-tokens"},
        // Usage errors.
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--data", kSample, "--bogus", "1"}, 2, "unknown option --bogus"},
        {{"--data", kSample, "extra"}, 2, "unexpected argument extra"},
        {{}, 2, "--data is required"},
        {{"--data", kSample, "--port", "99999"}, 2, "--port"},
        {{"--data", kSample, "--port", "eighty"}, 2, "--port"},
        {{"--data"}, 2, "--data"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        Child child = Start(c.arguments);
        // Read to the end before waiting, so the child cannot block on a full pipe while the test
        // waits for it to exit.
        std::string message = ReadAll(child.err);
        EXPECT_EQ(WaitForExit(child.pid), c.status);
        // The problems of a content folder come one a line before the last; all else is one.
        const bool content = c.arguments == std::vector<std::string>{"--data", dir.string()};
        if (!content) {
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        }
        // The search starts at size - 2 to step over the final newline. For "a\nb\n" it finds the
        // newline at 1 and the last line starts at 2; with a single line it finds nothing, and
        // npos + 1 wraps to 0, which takes the whole message.
        std::string last = message.substr(message.rfind('\n', message.size() - 2) + 1);
        EXPECT_EQ(last.rfind("orvana-backend: ", 0), 0u) << message;
        EXPECT_NE(last.find(c.says), std::string::npos) << message;
        // The child has already exited, so its stdout is at its end and a short wait is enough to
        // show that no address was announced.
        EXPECT_EQ(ReadAll(child.out, std::chrono::milliseconds(100)), "");
        ::close(child.out);
        ::close(child.err);
    }
    // Asking for help is not an error: the text goes to stdout and the status is 0.
    Child help = Start({"--help"});
    EXPECT_NE(ReadAll(help.out).find("--data"), std::string::npos);
    EXPECT_EQ(WaitForExit(help.pid), 0);
    ::close(help.out);
    ::close(help.err);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

// What is wrong with the content is listed at start, every problem with its place: faults of
// content.json stop the start, a lesson's are listed and the lessons served as they are.
TEST(Program, ListsTheContentsProblemsAtStart) {
    auto dir = TestBackend::NewTempDir("program");
    const std::filesystem::path lesson = dir / "storage/orvana-lab/UserData/guru/Kubus";
    std::filesystem::create_directories(lesson);
    std::ofstream(lesson / "Viewer.json")
        << "{\n  \"assets\": {\"interactions\": [{\"Type\": \"0\"}]}\n}";
    const std::string content = R"({
  "users": [{"uid": "guru", "name": "Bu Guru", "email": "guru@example.org"}],
  "scenes": [{"uid": "scn-a", "name": "Kubus", "owner_uid": "guru", "author": "Bu Guru"}],
  "classrooms": [CLASSROOM]
})";
    auto start = [&](const std::string& classroom) {
        std::string text = content;
        // Replaces the nine letters of the placeholder. The search is case-sensitive, so it does
        // not stop at the key "classrooms".
        text.replace(text.find("CLASSROOM"), 9, classroom);
        std::ofstream(dir / "content.json") << text;
        return Start(
            {"--data", dir.string(), "--port", "0", "--state", (dir / "state.sqlite").string()});
    };
    const std::string file = (dir / "content.json").string();
    Child faulty = start(R"({"uid": "k", "name": "K", "author": "A", "owner_uid": "guru",
                  "code": "x1", "capacity": "40"})");
    EXPECT_EQ(ReadLine(faulty.err),
              file + ":5:27: error: classrooms[0].code must be a string of digits");
    // The second fault is listed as well, so checking does not stop at the first.
    EXPECT_EQ(ReadLine(faulty.err),
              file + ":5:45: error: classrooms[0].capacity must be a whole number");
    EXPECT_NE(WaitForExit(faulty.pid), 0);
    EXPECT_EQ(ReadLine(faulty.out, std::chrono::milliseconds(100)), "");
    ::close(faulty.out);
    ::close(faulty.err);

    // Without the faulty classroom the program starts, although the lesson still has its fault;
    // that one is only listed.
    Child served = start("");
    EXPECT_EQ(ReadLine(served.err),
              (lesson / "Viewer.json").string() +
                  ":2:40: error: assets.interactions[0].Type must be a whole number, not a string "
                  "(\"0\"); the viewer reads it as 0");
    // Only the beginning is compared, because the port differs from run to run.
    EXPECT_EQ(ReadLine(served.out).rfind("listening on http://127.0.0.1:", 0), 0u);
    ::kill(served.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(served.pid), 0);
    ::close(served.out);
    ::close(served.err);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

}  // namespace
}  // namespace orvana::backend::testing
