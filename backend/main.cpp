// orvana-backend: serves a lesson content folder as the viewer's cloud functions, storage
// bucket and sign-in service. Prints "listening on http://HOST:PORT" first; stops cleanly on
// SIGINT or SIGTERM (status 0); a start-up problem ends it with status 1, a usage error with 2,
// each with one line on stderr.
#include <CLI/CLI.hpp>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "backend/backend_server.h"
#include "backend/start_up_checks.h"
#include "orvana_version.h"

namespace {

// Returns the file's bytes with trailing line ends removed, so a key saved by an editor as
// "abc\r\n" gives "abc". Spaces and inner line breaks stay part of the key. A file that is empty
// after trimming is an error, not an empty key.
std::string ReadKeyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the signing key file " + path);
    std::stringstream text;
    text << in.rdbuf();
    std::string key = text.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    if (key.empty())
        throw std::runtime_error("the signing key file " + path + " is empty");
    return key;
}

// The state lives outside the content folder unless --state says otherwise, so that serving a
// folder of a repository leaves it as it was: $XDG_STATE_HOME/orvana-backend/state.sqlite, else
// ~/.local/state/orvana-backend/state.sqlite.
std::filesystem::path DefaultStateFile() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "state";
    else
        base = std::filesystem::temp_directory_path();
    return base / "orvana-backend" / "state.sqlite";
}

// Exit statuses, as docs/backend.md lists them.
constexpr int kExitStartUp = 1;  // the server could not start (folder, content, state, port...)
constexpr int kExitUsage = 2;    // the command line is wrong

void Complain(const std::string& message) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "orvana-backend: %s\n", line.c_str());
}

struct CommandLine {
    orvana::backend::BackendOptions options;
    std::string data_dir;
    std::string state_file;
    std::string journal_file;
    std::string signing_key_file;
    long long token_lifetime = options.token_lifetime.count();
    double stall_limit = 60;
};

// Reads the options; an exit status when the program ends here (--help, a usage error).
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line) {
    auto& options = line.options;
    CLI::App app{"Local stand-in for the Orvana Lab cloud functions, storage and sign-in"};
    // Unknown arguments are named as such, before any complaint about what is missing.
    app.allow_extras();
    app.add_option("--data", line.data_dir, "content folder (content.json and storage/)");
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--state", line.state_file,
                   "state database (default: $XDG_STATE_HOME/orvana-backend/state.sqlite)");
    app.add_option("--journal", line.journal_file, "write one JSON line per request to this file");
    app.add_option("--fault", options.faults, "fault rule KIND:PATTERN=ACTION[@COUNT]; repeatable");
    app.add_option("--public-url", options.public_url,
                   "base of addresses handed out in replies (default: the listening address)");
    app.add_option("--project", options.project_id, "project id named in ID tokens")
        ->capture_default_str();
    app.add_option("--google-client-id", options.google_client_ids,
                   "OAuth client id a Google ID token must be issued to; repeatable "
                   "(default: orvana-viewer-local)");
    app.add_option("--signing-key-file", line.signing_key_file,
                   "file holding the key that signs ID tokens (default: a key kept in the state)");
    app.add_option("--token-lifetime", line.token_lifetime, "seconds an ID token stays valid")
        ->capture_default_str()
        ->check(CLI::Range(1LL, 365LL * 24 * 3600));
    app.add_option("--stall-limit", line.stall_limit,
                   "seconds a stalled answer holds its connection")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--loops", options.limits.event_loops,
                   "event loops that read requests and send answers (default: the cores, at "
                   "most 16)")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));
    app.add_option("--threads", options.limits.worker_threads,
                   "worker threads for answers that wait: long polls and paced faults (default: "
                   "twice the cores, at least 16)")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--max-body", options.limits.max_body_bytes, "largest accepted request body")
        ->capture_default_str();
    app.add_flag("--accept-unsigned-google-tokens", options.accept_unsigned_google_tokens,
                 "allow a --host beyond loopback although sign-in takes unsigned Google tokens");
    app.set_version_flag("--version", "orvana-backend " + std::string(orvana::kVersion),
                         "print the version and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);  // --help
    } catch (const CLI::ParseError& error) {
        Complain(std::string(error.what()) + " (see --help)");
        return kExitUsage;
    }
    if (auto extras = app.remaining(); !extras.empty()) {
        const std::string& first = extras.front();
        Complain((first.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + first +
                 " (see --help)");
        return kExitUsage;
    }
    if (line.data_dir.empty()) {
        Complain("--data is required (see --help)");
        return kExitUsage;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (auto status = ReadCommandLine(argc, argv, line))
        return *status;
    orvana::backend::BackendOptions& options = line.options;
    options.data_dir = line.data_dir;
    if (line.state_file.empty()) {
        const std::filesystem::path file = DefaultStateFile();
        std::error_code ignored;  // an unusable folder is reported when the state opens
        std::filesystem::create_directories(file.parent_path(), ignored);
        line.state_file = file.string();
    }
    options.state_file = line.state_file;
    options.journal_file = line.journal_file;
    options.token_lifetime = std::chrono::seconds(line.token_lifetime);
    options.stall_limit =
        std::chrono::milliseconds(static_cast<long long>(line.stall_limit * 1000));

    // Signals are taken by one thread with sigwait; every other thread keeps them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Every problem of content.json and of the lessons is listed before the server starts, with
    // its file, line and column; errors of content.json stop the start, the lessons' do not (a
    // lesson with a missing picture is still served, as the real service would).
    if (std::string problem = orvana::backend::ContentFolderProblem(line.data_dir);
        !problem.empty()) {
        Complain(problem);
        return kExitStartUp;
    }
    if (!orvana::backend::CheckContentAtStart(line.data_dir, stderr))
        return kExitStartUp;

    try {
        if (!line.signing_key_file.empty())
            options.signing_key = ReadKeyFile(line.signing_key_file);
        orvana::backend::BackendServer server(std::move(options));
        server.Bind();
        std::printf("listening on %s\n", server.BaseUrl().c_str());
        std::fflush(stdout);

        std::atomic<bool> signalled{false};
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&signals, &signal);
            signalled = true;
            server.Stop();
        });
        server.Run();
        // Run() also ends when listening fails; wake the waiter then. A signal sent after the
        // waiter has left stays pending, harmlessly, since every thread blocks it.
        if (!signalled)
            kill(getpid(), SIGTERM);
        waiter.join();
    } catch (const std::exception& error) {
        Complain(error.what());
        return kExitStartUp;
    }
    return 0;
}
