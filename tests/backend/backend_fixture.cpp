// The fixture folder holds one teacher, three students, three classrooms (open, closed, full),
// four scenes (a quiz, a quiz that may be retaken, a demo, one in no classroom) and a few files.
#include "tests/backend/backend_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/codec/base64.h"

namespace orvana::backend::testing {
namespace {

// Gives each test a real server on a temporary data folder, with short calls to talk to it.
// MakeFixtureData writes this content and the storage files; the TestBackend constructor starts a
// server on that folder in its own thread, and the destructor stops it and deletes the folder.
// Call builds on Post, and Post and Get turn results into a Reply through ToReply, while
// RawExchange goes past the HTTP client to send arbitrary bytes. Tests rely on details here, such
// as Dewi having no google_sub and c-small being full with one member.
constexpr const char* kContent = R"json({
  "users": [
    {"uid": "t-ayu", "name": "Ayu Lestari", "email": "ayu@example.org", "google_sub": "g-ayu"},
    {"uid": "s-budi", "name": "Budi", "email": "budi@example.org", "google_sub": "g-budi"},
    {"uid": "s-rina", "name": "Rina", "email": "rina@example.org", "google_sub": "g-rina"},
    {"uid": "s-dewi", "name": "Dewi", "email": "dewi@example.org"}
  ],
  "scenes": [
    {"uid": "sc-quiz", "name": "Sistem Tata Surya", "owner_uid": "t-ayu", "author": "Ayu Lestari",
     "description": "Planets", "descriptions": {"indonesian": "Planet"},
     "quiz": {"question_time_limit_minutes": 5, "questions": [
       {"text": "Largest planet?", "type": "multiple_choice", "choices": ["Mars", "Jupiter"],
        "answers": [1], "anchor": 11, "score": 10, "image_name": "photo.png"},
       {"text": "Rocky planets?", "type": "multiple_answer", "choices": ["Mars", "Saturn", "Earth"],
        "answers": [0, 2], "anchor": 12, "score": 20},
       {"text": "Our star?", "choices": ["Sun", "Moon"], "answers": [0], "anchor": 13, "score": 5}
     ]}},
    {"uid": "sc-retake", "name": "Gunung", "owner_uid": "t-ayu", "author": "Ayu Lestari",
     "quiz": {"question_time_limit_minutes": 2, "allow_retake": true, "questions": [
       {"text": "Hot?", "choices": ["yes", "no"], "answers": [0], "anchor": 1}]}},
    {"uid": "sc-demo", "name": "Demo Lab", "owner_uid": "t-ayu", "author": "Ayu Lestari",
     "description": "Demo EN", "descriptions": {"indonesian": "Demo ID"}, "demo": true},
    {"uid": "sc-private", "name": "Draft", "owner_uid": "t-ayu", "author": "Ayu Lestari"}
  ],
  "classrooms": [
    {"uid": "c-open", "name": "Kelas 7A", "author": "Ayu Lestari", "owner_uid": "t-ayu",
     "code": "004711", "scenes": ["sc-quiz", "sc-retake"], "members": ["s-budi"]},
    {"uid": "c-closed", "name": "Arsip", "author": "Ayu Lestari", "owner_uid": "t-ayu",
     "code": "135790", "open": false, "scenes": ["sc-quiz"]},
    {"uid": "c-small", "name": "Klub", "author": "Ayu Lestari", "owner_uid": "t-ayu",
     "code": "482913", "capacity": 1, "members": ["s-rina"], "scenes": ["sc-demo"]}
  ],
  "translations": [
    {"original": "Sun", "english": "Sun", "indonesian": "Matahari"},
    {"original": "Earth", "english": "Earth", "indonesian": "Bumi"}
  ],
  "viewer_versions": [{"device": "android", "version": "1.4.2", "force_update": true}],
  "video_links": [{"url": "https://youtu.be/clip", "file": "orvana-lab/Videos/clip 1.mp4"}]
})json";

// Binary mode keeps the bytes exact. The stream is a temporary that closes at the end of its
// statement, so the file is complete when this returns.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

std::filesystem::path TestBackend::NewTempDir(const std::string& name) {
    // mkdtemp needs a writable text that ends in XXXXXX. It replaces those letters in place and
    // creates the folder, so pattern holds the real path afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("orvana-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Every call makes a new folder, and the caller has to remove it.
std::filesystem::path MakeFixtureData() {
    auto dir = TestBackend::NewTempDir("backend");
    WriteFile(dir / "content.json", kContent);
    auto scene = dir / "storage/orvana-lab/UserData/t-ayu/Sistem Tata Surya";
    WriteFile(scene / "Viewer.json",
              R"({"name": "Sistem Tata Surya", "uid": "sc-quiz", "assets": {}})");
    // Each byte is the digit of its own offset, so part of the file is easy to check: bytes 2 to 4
    // are "234".
    WriteFile(scene / "photo.png", "0123456789");
    // 100,000 bytes that repeat the alphabet, so the byte at any offset can be worked out: offset
    // 27 gives 27 % 26 = 1, which is 'b'.
    std::string video(100 * 1000, '\0');
    for (std::size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<char>('a' + i % 26);
    // The name contains a space and is the one that video_links refers to, so both have to change
    // together.
    WriteFile(dir / "storage/orvana-lab/Videos/clip 1.mp4", video);
    WriteFile(dir / "storage/orvana-lab/ServerStatus.json",
              R"({"status": "200", "message": "ok"})");
    // Lies beside the storage folder, so a test can tell whether a path that climbs out of the
    // bucket is served.
    WriteFile(dir / "secret.txt", "outside the bucket");
    return dir;
}

TestBackend::TestBackend(std::vector<std::string> faults, std::filesystem::path journal,
                         const std::function<void(BackendOptions&)>& configure)
    : data_dir_(MakeFixtureData()) {
    BackendOptions options;
    options.data_dir = data_dir_;
    options.faults = std::move(faults);
    options.journal_file = std::move(journal);
    // The limits from here on are a few seconds and a small body size, so tests that run into them
    // finish quickly.
    options.stall_limit = std::chrono::seconds(5);
    options.limits.read_timeout = std::chrono::seconds(2);
    options.limits.keep_alive_timeout = std::chrono::seconds(1);
    options.limits.max_body_bytes = 256 * 1024;
    // Runs after the defaults are set and before the server exists, so a test can override any of
    // them.
    if (configure)
        configure(options);
    server_ = std::make_unique<BackendServer>(std::move(options));
    // Bind comes before the thread and the client, since it returns the port that the client
    // connects to.
    port_ = server_->Bind();
    // The thread uses this and server_, so both must stay in place until it is joined in the
    // destructor.
    runner_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(std::chrono::seconds(5));
}

// The order matters. The client goes first, which closes its connection; Stop lets Run return;
// join waits for that; only then may the server be freed and its folder, which holds the open
// database, be deleted. Destroying the thread without joining it would end the program.
TestBackend::~TestBackend() {
    client_.reset();
    server_->Stop();
    runner_.join();
    server_.reset();
    // An exception leaving a destructor would end the program, so the overload that does not throw
    // is used.
    std::error_code error;
    std::filesystem::remove_all(data_dir_, error);
}

// Mints a token directly, without a sign-in. Tokens last 3600 seconds, so issued_ago = 4000 gives
// one that expired 400 seconds ago. An unknown user fails the test but still gets a token with
// just the id, so the remaining checks can run.
std::string TestBackend::TokenFor(const std::string& user_id, std::int64_t issued_ago) {
    auto account = server_->State().FindAccount(user_id);
    EXPECT_TRUE(account) << user_id;
    return server_->Auth().MintIdToken(account.value_or(Account{user_id, "", "", "", ""}),
                                       AuthService::NowSeconds() - issued_ago);
}

Reply ToReply(const httplib::Result& result) {
    Reply reply;
    // No answer arrived, for example after a timeout or a refused connection; the caller gets a
    // Reply with its default values.
    if (!result)
        return reply;
    reply.status = result->status;
    reply.text = result->body;
    reply.headers = result->headers;
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception. It is turned into null below, so pages that are not JSON still come back with
    // their text.
    reply.json = nlohmann::json::parse(reply.text, nullptr, false);
    if (reply.json.is_discarded())
        reply.json = nullptr;
    return reply;
}

Reply TestBackend::Call(const std::string& name, const nlohmann::json& data,
                        const std::string& token) {
    httplib::Headers headers;
    // An empty token sends no Authorization header at all, which is how a test makes a call
    // without signing in.
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return Post("/functions/" + name, nlohmann::json{{"data", data}}.dump(), "application/json",
                headers);
}

Reply TestBackend::Post(const std::string& path, const std::string& body,
                        const std::string& content_type, const httplib::Headers& headers) {
    return ToReply(client_->Post(path.c_str(), headers, body, content_type.c_str()));
}

Reply TestBackend::Get(const std::string& path, const httplib::Headers& headers) {
    return ToReply(client_->Get(path.c_str(), headers));
}

RawConnection::RawConnection(int port) : sock_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

RawConnection::~RawConnection() {
    ::close(sock_);
}

bool RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (connected_ && sent < bytes.size()) {
        ssize_t n = ::send(sock_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return connected_;
}

int RawConnection::ReadAnswer(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    std::size_t head_end;
    while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (!Receive(deadline))
            return 0;
    }
    head_ = pending_.substr(0, head_end);
    std::size_t length = 0;
    auto at = head_.find("Content-Length: ");
    if (at != std::string::npos)
        length = std::stoul(head_.substr(at + 16));
    while (pending_.size() < head_end + 4 + length) {
        if (!Receive(deadline))
            return 0;
    }
    body_ = pending_.substr(head_end + 4, length);
    pending_.erase(0, head_end + 4 + length);
    return head_.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(head_.substr(9, 3)) : 0;
}

int RawConnection::Get(const std::string& path) {
    if (!Send("GET " + path + " HTTP/1.1\r\nHost: local\r\n\r\n"))
        return 0;
    return ReadAnswer();
}

bool RawConnection::ClosedByServer(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (Receive(deadline)) {
    }
    return closed_;
}

bool RawConnection::Receive(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{sock_, POLLIN, 0};
    if (closed_ || left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char buffer[4096];
    ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Sends the bytes unchanged and returns what arrives until the server closes the connection, an
// error occurs or wait has passed. A failed connection gives an empty string.
std::string RawExchange(int port, const std::string& bytes, std::chrono::milliseconds wait) {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the bytes, so the loop continues from sent. MSG_NOSIGNAL
            // turns a connection closed by the server into an error result; otherwise SIGPIPE
            // would end the test program.
            ssize_t n = ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            // Leaves only the sending loop: a server that stopped reading early may already have
            // answered, and that answer is still collected below.
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        // Set once, after sending, so that many small pieces cannot stretch the total wait.
        auto deadline = std::chrono::steady_clock::now() + wait;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{sock, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // At least 1 ms, because the time left may have dropped to zero or below since the
            // loop test, and a negative timeout makes poll wait without end.
            if (::poll(&fd, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0)
                break;
            ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(sock);
    return received;
}

std::string UnsignedGoogleToken(const nlohmann::json& claims) {
    nlohmann::json payload = {{"iss", "https://accounts.google.com"},
                              {"aud", "orvana-viewer-local"},
                              {"exp", AuthService::NowSeconds() + 3600}};
    payload.update(claims);
    return engine::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
           engine::Base64UrlEncode(payload.dump()) + ".";
}

}  // namespace orvana::backend::testing
