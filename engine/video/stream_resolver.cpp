// The command runs without a shell, with the link after "--" and its output read through a
// non-blocking pipe that Poll() drains; cancelling reaps the running resolvers.
#include "engine/video/stream_resolver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

bool IsHttpAddress(const std::string& text) {
    return (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) &&
           text.find_first_of(" \t\r\n") == std::string::npos;
}

// The resolver leads a process group of its own: ending the group ends whatever it started.
void Reap(int pid) {
    // The guard matters: kill() takes 0 as the caller's own group and -1 as every process it may
    // signal, and Finish leaves -1 in a job it has ended. After the kills, waitpid blocks until
    // the child is collected, so no zombie stays.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

// Splits at white space only; quotes have no meaning, so an argument cannot contain a space. An
// empty or blank line gives no words, which Resolve refuses.
std::vector<std::string> CommandStreamResolver::SplitCommand(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Resolvers still running are killed, and their callbacks are never called.
CommandStreamResolver::~CommandStreamResolver() {
    Cancel();
}

// Every refusal calls `done` before this returns; once the command has started, `done` is called
// from a later Poll, or not at all after Cancel. Callers must cope with both.
void CommandStreamResolver::Resolve(const std::string& link, Callback done) {
    auto refuse = [&](std::string why) { done(StreamResolution{false, {}, std::move(why)}); };
    if (command_.empty())
        return refuse("no resolver command");
    // An argument ends at its first NUL, so a link holding one would reach the command cut short.
    if (link.empty() || link.find('\0') != std::string::npos)
        return refuse("no link");
    int pipe_ends[2];
    // Close-on-exec keeps both ends out of the child, and out of other programs started meanwhile;
    // the copy made onto descriptor 1 below does not carry the flag and stays open.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0)
        return refuse(std::string("cannot start the resolver: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty input the command cannot sit waiting for someone to type; its error output is
    // discarded.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = command_;
    // Marks the end of the options, so a link that begins with a dash is not read as one by
    // commands that follow this convention.
    words.push_back("--");
    words.push_back(link);
    // These pointers lead into the strings of `words`, which must stay unchanged until the spawn;
    // the closing null ends the list.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered as the child's own pid, which is what Reap relies on when
    // it signals -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // The error comes back as the return value, not in errno, hence strerror(spawned) below.
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // Our copy of the write end is closed next, whether or not the spawn worked: while it stayed
    // open, Poll would never read the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        return refuse("cannot run " + command_.front() + ": " + std::strerror(spawned));
    }
    ::fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    auto job = std::make_unique<Job>();
    job->pid = pid;
    job->output = pipe_ends[0];
    job->done = std::move(done);
    jobs_.push_back(std::move(job));
}

// Drops the callbacks without calling them. Each job waits for its killed process to be collected.
void CommandStreamResolver::Cancel() {
    for (auto& job : jobs_) {
        if (job->output >= 0)
            ::close(job->output);
        Reap(job->pid);
    }
    jobs_.clear();
}

// The pipe and the process are dealt with before the callback, which comes last and is moved out
// first, so it runs once and finds the job already ended. The command is killed even if it has
// closed its output but not yet exited.
void CommandStreamResolver::Finish(Job& job, StreamResolution result) {
    if (job.output >= 0)
        ::close(job.output);
    job.output = -1;
    Reap(job.pid);
    job.pid = -1;
    auto done = std::move(job.done);
    job.done = nullptr;
    if (done)
        done(result);
}

void CommandStreamResolver::Poll(double now) {
    // The list is emptied first because a callback may call Resolve, which adds to jobs_; the loop
    // runs over its own list and is not disturbed.
    auto pending = std::move(jobs_);
    jobs_.clear();
    for (auto& job : pending) {
        // A negative start means not polled yet, so the time limit counts from the first Poll, not
        // from Resolve.
        if (job->started < 0)
            job->started = now;
        bool closed = false;
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(job->output, buffer, sizeof buffer);
            if (got > 0) {
                // Tested before appending, so the text can pass the limit by less than one buffer.
                // Output beyond that is still read and thrown away, or the command would block on
                // a full pipe.
                if (job->text.size() < kMaxOutputBytes)
                    job->text.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            // A read of 0 means that no writer is left. EAGAIN means nothing to read for now and
            // EINTR an interrupted read; both wait for the next Poll, and any other error ends the
            // job.
            closed = got == 0 || (errno != EAGAIN && errno != EINTR);
            break;
        }
        // Output is judged only once it has ended, so the last line is complete. The first line
        // that is an address wins; other lines are skipped.
        if (closed) {
            std::istringstream lines(job->text);
            StreamResolution result{false, {}, "the resolver printed no address"};
            for (std::string line; std::getline(lines, line);) {
                // getline removes the line feed only, and a carriage return left over would make
                // IsHttpAddress reject the line.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (IsHttpAddress(line)) {
                    result = {true, line, {}};
                    break;
                }
            }
            Finish(*job, result);
        } else if (now - job->started > kTimeLimitSeconds) {
            // What the command printed so far is not looked at, even if it already holds an
            // address.
            Finish(*job, {false, {}, "the resolver did not answer in time"});
        } else {
            // Still running: kept for the next Poll.
            jobs_.push_back(std::move(job));
        }
    }
}

}  // namespace engine
