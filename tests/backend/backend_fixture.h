// A back end served in-process on a free loopback port, over a small content folder written
// for the tests, and an HTTP client that speaks to it the way the viewer does.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/backend_server.h"

namespace orvana::backend::testing {

struct Reply {
    int status = 0;  // 0: no answer (connection error)
    std::string text;
    nlohmann::json json;  // null when the body is not JSON
    httplib::Headers headers;
};

// Writes the fixture content folder into a fresh temporary directory.
std::filesystem::path MakeFixtureData();

class TestBackend {
public:
    explicit TestBackend(std::vector<std::string> faults = {}, std::filesystem::path journal = {},
                         const std::function<void(BackendOptions&)>& configure = {});
    ~TestBackend();

    BackendServer& Server() { return *server_; }
    const std::filesystem::path& DataDir() const { return data_dir_; }
    int Port() const { return port_; }

    // A valid ID token of a fixture account; issued_ago shifts its issue time into the past.
    std::string TokenFor(const std::string& user_id, std::int64_t issued_ago = 0);

    // POST /functions/<name> with {"data": data} and the bearer token (none when empty).
    Reply Call(const std::string& name, const nlohmann::json& data, const std::string& token);
    Reply Post(const std::string& path, const std::string& body, const std::string& content_type,
               const httplib::Headers& headers = {});
    Reply Get(const std::string& path, const httplib::Headers& headers = {});

    httplib::Client& Client() { return *client_; }

    static std::filesystem::path NewTempDir(const std::string& name);

private:
    std::filesystem::path data_dir_;
    std::unique_ptr<BackendServer> server_;
    std::thread runner_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

Reply ToReply(const httplib::Result& result);

// One client connection that sends raw bytes and reads each answer whole (head and
// Content-Length bytes of body), so that several requests can share the connection.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& bytes);
    // The status of the next answer, or 0 when none arrives whole within the wait.
    int ReadAnswer(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The head and the body of the answer ReadAnswer() read last.
    const std::string& LastHead() const { return head_; }
    const std::string& LastBody() const { return body_; }
    int Get(const std::string& path);
    // True when the server has closed the connection (nothing more to read, end of stream).
    bool ClosedByServer(std::chrono::milliseconds wait);

private:
    bool Receive(std::chrono::steady_clock::time_point deadline);

    int sock_;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
    std::string head_;
    std::string body_;
};

// Sends bytes on a fresh connection and returns all that comes back until the server closes
// the connection or the wait runs out.
std::string RawExchange(int port, const std::string& bytes,
                        std::chrono::milliseconds wait = std::chrono::seconds(3));

// A Google ID token without signature whose payload is the given claims, beside a Google
// issuer, the viewer's client id as audience and an expiry an hour away unless they say
// otherwise.
std::string UnsignedGoogleToken(const nlohmann::json& claims);

}  // namespace orvana::backend::testing
