// orvana-backend as an object: serves a data folder's storage tree under /storage/, the cloud
// functions under /functions/<name> and the sign-in calls under /auth/v1/, records every
// request in the journal and applies the configured fault rules.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/auth_service.h"
#include "backend/bounded_http_server.h"
#include "backend/cloud_functions.h"
#include "backend/content_store.h"
#include "backend/fault_rules.h"
#include "backend/google_oauth.h"
#include "backend/journal.h"
#include "backend/push_channel.h"
#include "backend/state_store.h"
#include "backend/storage_files.h"

namespace orvana::backend {

class BodySource;

struct BackendOptions {
    std::filesystem::path data_dir;
    std::string host = "127.0.0.1";
    int port = 0;                        // 0: any free port
    std::filesystem::path state_file;    // empty: <data_dir>/state.sqlite
    std::filesystem::path journal_file;  // empty: no journal
    std::vector<std::string> faults;
    std::string public_url;  // base of addresses handed out; empty: http://host:port
    std::string project_id = "orvana-lab-local";
    // Client ids a Google ID token may be issued to; empty: the viewer's default.
    std::vector<std::string> google_client_ids;
    std::string signing_key;  // empty: a random key kept in the state file
    std::chrono::seconds token_lifetime{3600};
    std::chrono::milliseconds stall_limit{60000};  // how long a stalled answer holds its connection
    ConnectionLimits limits;
    // Sign-in takes Google ID tokens without a signature, so anyone who reaches the port can sign
    // in as any account; listening beyond loopback needs this to be set on purpose.
    bool accept_unsigned_google_tokens = false;
};

// True for the addresses only this machine reaches: 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);

// Why a content folder cannot be served ("... does not exist", "... is not a folder"); empty
// when it is a folder.
std::string ContentFolderProblem(const std::filesystem::path& data_dir);

class BackendServer {
public:
    // Loads the content and opens the state and the journal; throws std::runtime_error (or
    // std::invalid_argument for a bad fault rule or a host beyond loopback without
    // accept_unsigned_google_tokens) with a message for the user.
    explicit BackendServer(BackendOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Opens the listening socket and returns its port; throws when it cannot.
    int Bind();
    // Serves until Stop(); returns at once when Stop() came first.
    void Run();
    // Ends Run() from any thread; waits until it has returned. Idempotent.
    void Stop();

    std::string BaseUrl() const;
    StateStore& State() { return *state_; }
    const AuthService& Auth() const { return *auth_; }
    const CloudFunctions& Functions() const { return *functions_; }
    PushChannel& Push() { return push_; }

private:
    enum class RunState { NotStarted, Running, Finished };

    void Handle(const httplib::Request& request, httplib::Response& response);
    // Long polls and answers a fault rule may pace wait on purpose: a worker answers them.
    bool AnswerMayWait(std::string_view method, std::string_view target);
    void ServeStorage(const httplib::Request& request, httplib::Response& response,
                      std::string_view raw_path, JournalEntry& entry);
    void ServeFunction(const httplib::Request& request, httplib::Response& response,
                       std::string_view name, JournalEntry& entry);
    void ServeAuth(const httplib::Request& request, httplib::Response& response,
                   std::string_view endpoint, JournalEntry& entry);
    // The stand-in Google sign-in pages, the internet probe page and the push channel.
    void ServeOAuth(const httplib::Request& request, httplib::Response& response,
                    std::string_view endpoint, std::string_view query);
    void ServeRecords(const httplib::Request& request, httplib::Response& response,
                      std::string_view query);
    void ServePush(const httplib::Request& request, httplib::Response& response,
                   std::string_view endpoint, std::string_view query);
    // Applies a fault rule for name, or sends the JSON answer (status, body) that answer makes.
    void ServeJson(FaultTarget target, std::string_view name, httplib::Response& response,
                   JournalEntry& entry, const std::function<std::pair<int, std::string>()>& answer);
    // Answers a fault that replaces the real answer; false when there is none.
    bool AnswerFault(const std::optional<FaultRule>& fault, httplib::Response& response,
                     JournalEntry& entry);
    // Sends length bytes of source from first on, paced by a stall or rate fault.
    void SendBody(httplib::Response& response, const std::string& content_type,
                  std::shared_ptr<BodySource> source, std::uint64_t first, std::uint64_t length,
                  const std::optional<FaultRule>& fault);
    // Waits in short steps; false when the server stops or the client leaves first.
    bool Pause(std::chrono::steady_clock::duration how_long) const;

    BackendOptions options_;
    ContentStore content_;
    StorageFiles storage_;
    std::unique_ptr<StateStore> state_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<CloudFunctions> functions_;
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<GoogleOAuthStandIn> oauth_;
    PushChannel push_;
    FaultRules faults_;
    const bool may_pace_;  // some fault rule paces answers
    BoundedHttpServer server_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<RunState> run_state_{RunState::NotStarted};
};

}  // namespace orvana::backend
