// orvana-backend: serves a lesson content folder as the viewer's cloud functions, storage
// bucket and sign-in service. Prints "listening on http://HOST:PORT" first; stops cleanly on
// SIGINT or SIGTERM.
#include <CLI/CLI.hpp>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backend/backend_server.h"
#include "backend/start_up_checks.h"
#include "orvana_version.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    orvana::backend::BackendOptions options;
    std::string data_dir;
    std::string state_file;
    std::string journal_file;
    std::string signing_key_file;
    long long token_lifetime = options.token_lifetime.count();
    double stall_limit = 60;

    CLI::App app{"Local stand-in for the Orvana Lab cloud functions, storage and sign-in"};
    app.add_option("--data", data_dir, "content folder (content.json and storage/)")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--state", state_file,
                   "state database (default: $XDG_STATE_HOME/orvana-backend/state.sqlite)");
    app.add_option("--journal", journal_file, "write one JSON line per request to this file");
    app.add_option("--fault", options.faults, "fault rule KIND:PATTERN=ACTION[@COUNT]; repeatable");
    app.add_option("--public-url", options.public_url,
                   "base of addresses handed out in replies (default: the listening address)");
    app.add_option("--project", options.project_id, "project id named in ID tokens")
        ->capture_default_str();
    app.add_option("--signing-key-file", signing_key_file,
                   "file holding the key that signs ID tokens (default: a key kept in the state)");
    app.add_option("--token-lifetime", token_lifetime, "seconds an ID token stays valid")
        ->capture_default_str()
        ->check(CLI::Range(1LL, 365LL * 24 * 3600));
    app.add_option("--stall-limit", stall_limit, "seconds a stalled answer holds its connection")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--threads", options.limits.worker_threads,
                   "connection worker threads (default: twice the cores, at least 16)")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    app.add_option("--max-body", options.limits.max_body_bytes, "largest accepted request body")
        ->capture_default_str();
    app.add_flag("--accept-unsigned-google-tokens", options.accept_unsigned_google_tokens,
                 "allow a --host beyond loopback although sign-in takes unsigned Google tokens");
    app.set_version_flag("--version", "orvana-backend " + std::string(orvana::kVersion),
                         "print the version and exit");
    CLI11_PARSE(app, argc, argv);

    options.data_dir = data_dir;
    if (state_file.empty()) {
        const std::filesystem::path file = DefaultStateFile();
        std::error_code ignored;  // an unusable folder is reported when the state opens
        std::filesystem::create_directories(file.parent_path(), ignored);
        state_file = file.string();
    }
    options.state_file = state_file;
    options.journal_file = journal_file;
    options.token_lifetime = std::chrono::seconds(token_lifetime);
    options.stall_limit = std::chrono::milliseconds(static_cast<long long>(stall_limit * 1000));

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
    if (!orvana::backend::CheckContentAtStart(data_dir, stderr))
        return 1;

    try {
        if (!signing_key_file.empty())
            options.signing_key = ReadKeyFile(signing_key_file);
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
        std::fprintf(stderr, "orvana-backend: %s\n", error.what());
        return 1;
    }
    return 0;
}
