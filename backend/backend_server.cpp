// Request dispatch: every request passes through Handle(), which routes it by prefix, applies
// the first matching fault rule, and writes its journal line before the answer leaves.
#include "backend/backend_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "backend/token_redaction.h"

namespace orvana::backend {
namespace {

using Clock = std::chrono::steady_clock;

// Upper bound of one piece of an answer and the size of FileSource's read buffer.
constexpr std::size_t kChunkBytes = 64 * 1024;
// These prefixes end in "/", so cutting one off leaves the bare name: "/auth/v1/token" becomes
// "token". The last two paths are compared whole instead.
constexpr std::string_view kStoragePrefix = "/storage/";
constexpr std::string_view kFunctionsPrefix = "/functions/";
constexpr std::string_view kAuthPrefix = "/auth/v1/";
constexpr std::string_view kOAuthPrefix = "/oauth/v2/";
constexpr std::string_view kPushPrefix = "/push/v1/";
constexpr std::string_view kStatePath = "/state/v1/records";
constexpr std::string_view kProbePath = "/generate_204";
constexpr const char* kJsonType = "application/json; charset=utf-8";

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string LowerCase(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Headers the HTTP library adds to a request for its own bookkeeping.
bool IsLibraryHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

// Supplies what RedactTokens is to write for a token: the "sub" it names, or the word
// JournalAuthorization also uses when it cannot be read.
std::string JournalSubject(std::string_view google_id_token) {
    auto identity = ReadGoogleIdToken(google_id_token);
    return identity ? identity->sub : "invalid";
}

// The entry with every token-shaped text redacted; the authorization header is already
// reduced to whom it names.
JournalEntry WithoutTokens(JournalEntry entry) {
    entry.path = RedactTokens(entry.path, JournalSubject);
    entry.query = RedactTokens(entry.query, JournalSubject);
    for (auto& [name, value] : entry.headers) {
        // Handle() has already put header names in lower case, so an exact comparison is enough.
        if (name != "authorization")
            value = RedactTokens(value, JournalSubject);
    }
    entry.body = RedactTokens(entry.body, JournalSubject);
    return entry;
}

// The Range header as sent; the HTTP layer keeps it from the library (see Connection).
std::optional<std::string> RangeHeaderOf(const httplib::Request& request) {
    // Without a current connection, the library's own header map is the fallback. nullopt means
    // that no header came, and ServeStorage then skips range parsing.
    if (Connection* connection = CurrentConnection())
        return connection->RangeHeader();
    if (request.has_header("Range"))
        return request.get_header_value("Range");
    return std::nullopt;
}

// The body text of an injected HTTP status. A code outside the list still gets a text, such as
// "Status 418".
std::string ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return fmt::format("Status {}", status);
    }
}

// The decoded storage path, as storage fault rules match it.
std::string StorageName(const std::vector<std::string>& segments) {
    // {"a", "b.png"} gives "a/b.png". ServeStorage and AnswerMayWait both build the name here, so
    // a rule sees the same text in either place.
    std::string name;
    for (const auto& segment : segments)
        name += (name.empty() ? "" : "/") + segment;
    return name;
}

void SetText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

// Keeps the rules in the order given, which decides between several that match. A parse error is
// thrown again with the rule's text, so the user can tell which of them is wrong.
std::vector<FaultRule> ParseFaultRules(const std::vector<std::string>& texts) {
    std::vector<FaultRule> rules;
    for (const auto& text : texts) {
        try {
            rules.push_back(FaultRule::Parse(text));
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument(fmt::format("fault rule \"{}\": {}", text, error.what()));
        }
    }
    return rules;
}

// The library sends no length for an empty GET answer, which leaves clients waiting for more.
void SetEmpty(httplib::Response& response, const std::string& content_type) {
    response.set_content("", content_type);
    response.set_header("Content-Length", "0");
}

// Called while options_ is being initialised, so a missing content folder or a refused address
// ends construction before content is loaded or a port opened.
BackendOptions CheckedOptions(BackendOptions options) {
    if (std::string problem = ContentFolderProblem(options.data_dir); !problem.empty())
        throw std::runtime_error(problem);
    if (!IsLoopbackHost(options.host) && !options.accept_unsigned_google_tokens) {
        throw std::invalid_argument(fmt::format(
            "refusing to listen on {}: sign-in accepts unsigned Google ID tokens, so anyone who "
            "reaches this address can sign in as any account; listen on a loopback address or "
            "pass --accept-unsigned-google-tokens",
            options.host.empty() ? "\"\"" : options.host));
    }
    return options;
}

}  // namespace

// The error_code overloads report a path that cannot be examined as false instead of throwing, so
// the caller gets a message in that case too.
std::string ContentFolderProblem(const std::filesystem::path& data_dir) {
    std::error_code error;
    if (std::filesystem::is_directory(data_dir, error))
        return {};
    return fmt::format(
        "the content folder {} {}", data_dir.string(),
        std::filesystem::exists(data_dir, error) ? "is not a folder" : "does not exist");
}

// Takes "localhost" in any capitals, all of 127.x.x.x and ::1. Other names are not resolved and
// count as not loopback. It judges the listening address as well as the address of a request's
// sender.
bool IsLoopbackHost(std::string_view host) {
    std::string text(host);
    if (LowerCase(text) == "localhost")
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Bytes of an answer body, read piece by piece.
class BodySource {
public:
    virtual ~BodySource() = default;
    // Up to length bytes from first on, valid until the next call; empty past the end or when
    // the bytes cannot be read.
    virtual std::string_view Read(std::uint64_t first, std::size_t length) = 0;
    // The open file behind the bytes, to be sent straight from the page cache; -1 when none.
    virtual int File() const { return -1; }
};

namespace {

// Owns its text, so the views it returns hold as long as the source does; the content provider in
// SendBody keeps it through a shared_ptr.
class TextSource final : public BodySource {
public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    std::string_view Read(std::uint64_t first, std::size_t length) override {
        // substr throws for a start beyond the end, so that case is turned into the empty answer
        // here. A length that is too large is cut by substr itself.
        if (first >= text_.size())
            return {};
        return std::string_view(text_).substr(static_cast<std::size_t>(first), length);
    }

private:
    std::string text_;
};

// A file, sent with sendfile() where the connection allows; otherwise (paced by a fault rule)
// read with pread() into one buffer that every piece of the answer reuses.
class FileSource final : public BodySource {
public:
    explicit FileSource(StorageFile file) : file_(std::move(file)) {}

    // A descriptor of 0 or more lets SendBody choose sendfile() when no rule paces the answer.
    int File() const override { return file_.Descriptor(); }

    std::string_view Read(std::uint64_t first, std::size_t length) override {
        // Allocated at the first read, so a file sent by sendfile() never costs a buffer. The
        // memory is not cleared, because pread() fills the part that is handed out.
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<char[]>(kChunkBytes);
        // The caller may get less than it asked for and must go on from the size returned.
        length = std::min(length, kChunkBytes);
        ssize_t got;
        // A signal can interrupt the read before any byte arrives; that is no error, so it is
        // tried again.
        do {
            got = ::pread(file_.Descriptor(), buffer_.get(), length, static_cast<off_t>(first));
        } while (got < 0 && errno == EINTR);
        // End of file (0) and a read error (-1) both become an empty view, on which SendBody's
        // provider ends the answer.
        return got > 0 ? std::string_view(buffer_.get(), static_cast<std::size_t>(got))
                       : std::string_view();
    }

private:
    StorageFile file_;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// options_ must be declared before the members that read it, and faults_ before may_pace_.
BackendServer::BackendServer(BackendOptions options)
    : options_(CheckedOptions(std::move(options))),
      content_(ContentStore::Load(options_.data_dir / "content.json")),
      storage_(options_.data_dir / "storage"),
      faults_(ParseFaultRules(options_.faults)),
      may_pace_(faults_.AnyPacing()),
      server_(options_.limits) {
    state_ = std::make_unique<StateStore>(
        options_.state_file.empty() ? options_.data_dir / "state.sqlite" : options_.state_file);
    // Content users are written again at each start. Email and name come from the content file,
    // but a blank google_sub or picture keeps what the store has; otherwise a restart would undo
    // the link AccountFor made at sign-in.
    for (const auto& user : content_.Users()) {
        Account account{user.uid, user.google_sub, user.email, user.name, user.picture};
        if (auto known = state_->FindAccount(user.uid)) {
            if (account.google_sub.empty())
                account.google_sub = known->google_sub;
            if (account.picture.empty())
                account.picture = known->picture;
        }
        state_->SaveAccount(account);
    }
    for (const auto& classroom : content_.Classrooms()) {
        state_->SeedMembers(classroom.uid, classroom.members);
    }

    AuthSettings auth;
    auth.project_id = options_.project_id;
    // An empty option means unset: the key then comes from the state store, and the client ids
    // below keep the default of AuthSettings.
    auth.signing_key = options_.signing_key.empty() ? state_->SigningKey() : options_.signing_key;
    auth.token_lifetime = options_.token_lifetime;
    if (!options_.google_client_ids.empty())
        auth.google_client_ids = options_.google_client_ids;
    // The services are built in order of need: each takes references to objects that must already
    // exist, CloudFunctions to the store and to the sign-in service.
    auth_ = std::make_unique<AuthService>(*state_, std::move(auth));
    functions_ = std::make_unique<CloudFunctions>(content_, storage_, *state_, *auth_);
    oauth_ = std::make_unique<GoogleOAuthStandIn>(content_);
    // Stays null without a journal file, so its uses test the pointer first.
    if (!options_.journal_file.empty())
        journal_ = std::make_unique<Journal>(options_.journal_file);

    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    // "." does not match a line break in this regular expression syntax; this class does, so a
    // path with a decoded line break still reaches Handle().
    const std::string everything = "[\\s\\S]*";
    server_.Get(everything, handler);
    server_.Post(everything, handler);
    server_.Put(everything, handler);
    server_.Patch(everything, handler);
    server_.Delete(everything, handler);
    server_.Options(everything, handler);
    // A request without a body needs no route of its own: every path comes to Handle(), so the
    // routes' pattern matching is left out where it would be run most.
    server_.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            // Before routing, the library has not read the body yet. Other methods are therefore
            // left to the routes above, which run once the body is there.
            if (request.method != "GET" && request.method != "HEAD")
                return httplib::Server::HandlerResponse::Unhandled;
            Handle(request, response);
            return httplib::Server::HandlerResponse::Handled;
        });
    server_.set_read_timeout(options_.limits.read_timeout);
    server_.set_write_timeout(options_.limits.write_timeout);
    // The library takes whole seconds here, so a fraction is cut off: 2.5 seconds become 2.
    server_.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(options_.limits.keep_alive_timeout)
            .count());
    server_.SetWaitingPredicate([this](std::string_view method, std::string_view target) {
        return AnswerMayWait(method, target);
    });
    // Journal lines are held by the thread that answers and written before its answers leave.
    if (journal_)
        server_.SetBeforeAnswers([this] { journal_->Flush(); });
}

// Waits for Run() to return, so that its thread is not still using the members while they are
// destroyed.
BackendServer::~BackendServer() {
    Stop();
}

// Must come before BaseUrl() is used, which needs port_. The port kept is the one the server
// reports, and a result of 0 or less is a failure.
int BackendServer::Bind() {
    int port = server_.Bind(options_.host, options_.port);
    if (port <= 0) {
        throw std::runtime_error(
            fmt::format("cannot listen on {}:{}", options_.host, options_.port));
    }
    port_ = port;
    // Set only now because the default address contains the bound port.
    functions_->SetPublicUrl(options_.public_url.empty() ? BaseUrl() : options_.public_url);
    return port_;
}

// The state is set before stopping_ is read, while Stop() sets stopping_ before reading the state.
// Either Run() sees the stop and skips serving, or Stop() sees Running and waits. In the other
// order, Stop() could return while Run() goes on into the server.
void BackendServer::Run() {
    run_state_ = RunState::Running;
    if (!stopping_)
        server_.Run();
    run_state_ = RunState::Finished;
}

// Setting the flag first ends the waits in Pause() and gives push polls their cue to end; then the
// server is stopped, and the loop waits until Run() is through. Called from the thread inside
// Run(), it would wait for itself.
void BackendServer::Stop() {
    stopping_ = true;
    server_.Stop();
    while (run_state_ == RunState::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Decides from method and target alone, before a rule is actually matched, whether the answer may
// take its time. Names must be cut out here just as the Serve methods do it, or a rule would be
// judged by another text than the one it matches.
bool BackendServer::AnswerMayWait(std::string_view method, std::string_view target) {
    std::string_view raw_path = target.substr(0, target.find('?'));
    if (method == "GET" && raw_path == std::string(kPushPrefix) + "poll")
        return true;
    // Without a pacing rule, a push poll is the one kind of answer that waits, so the path need
    // not be decoded.
    if (!may_pace_)
        return false;
    if (StartsWith(raw_path, kStoragePrefix)) {
        auto segments = StorageFiles::DecodePath(raw_path.substr(kStoragePrefix.size()));
        // A path that cannot be decoded gets its 400 at once and does not wait.
        return segments && faults_.MayPace(FaultTarget::Storage, StorageName(*segments));
    }
    if (StartsWith(raw_path, kFunctionsPrefix))
        return faults_.MayPace(FaultTarget::Function, raw_path.substr(kFunctionsPrefix.size()));
    if (StartsWith(raw_path, kAuthPrefix))
        return faults_.MayPace(FaultTarget::Auth, raw_path.substr(kAuthPrefix.size()));
    return false;
}

std::string BackendServer::BaseUrl() const {
    if (options_.host.find(':') != std::string::npos) {
        return fmt::format("http://[{}]:{}", options_.host, port_);
    }
    return fmt::format("http://{}:{}", options_.host, port_);
}

// Fills the journal entry from the request, lets one Serve method answer, then adds the outcome.
// The Serve methods get the entry by reference to note a fault or a dropped connection.
void BackendServer::Handle(const httplib::Request& request, httplib::Response& response) {
    // The HTTP layer cuts a chunked body off only a little past the cap, framing included.
    if (request.body.size() > options_.limits.max_body_bytes) {
        // This return comes before the entry is made, so an oversized request leaves no journal
        // line.
        SetText(response, 413, "Payload Too Large");
        return;
    }
    std::string_view target = request.target;
    // The path is still escaped here; only ServeStorage decodes it.
    std::string_view raw_path = target.substr(0, target.find('?'));
    JournalEntry entry;
    entry.method = request.method;
    entry.path = std::string(raw_path);
    // "/x?a=1" has the path "/x" and, from index 3 on, the query "a=1". It is filled in even
    // without a journal, because OAuth, push and record requests read their parameters from it.
    if (raw_path.size() < target.size())
        entry.query = std::string(target.substr(raw_path.size() + 1));
    if (journal_) {
        for (const auto& [name, value] : request.headers) {
            if (IsLibraryHeader(name))
                continue;
            std::string lower = LowerCase(name);
            // The token is replaced by whom it names before the entry holds it.
            entry.headers.emplace_back(
                lower, lower == "authorization" ? auth_->JournalAuthorization(value) : value);
        }
        if (Connection* connection = CurrentConnection()) {
            for (const auto& held : connection->HeldHeaders())
                entry.headers.push_back(held);
        } else if (request.has_header("Range")) {
            entry.headers.emplace_back("range", request.get_header_value("Range"));
        }
        entry.body = request.body;
    }

    try {
        if (StartsWith(raw_path, kStoragePrefix)) {
            ServeStorage(request, response, raw_path.substr(kStoragePrefix.size()), entry);
        } else if (StartsWith(raw_path, kFunctionsPrefix)) {
            ServeFunction(request, response, raw_path.substr(kFunctionsPrefix.size()), entry);
        } else if (StartsWith(raw_path, kAuthPrefix)) {
            ServeAuth(request, response, raw_path.substr(kAuthPrefix.size()), entry);
        } else if (StartsWith(raw_path, kOAuthPrefix)) {
            // Replaces the copy made above before the request is served, so the entry holds the
            // redacted body even if ServeOAuth throws and the catch below answers.
            entry.body = GoogleOAuthStandIn::RedactBody(request.body);
            ServeOAuth(request, response, raw_path.substr(kOAuthPrefix.size()), entry.query);
        } else if (StartsWith(raw_path, kPushPrefix)) {
            ServePush(request, response, raw_path.substr(kPushPrefix.size()), entry.query);
        } else if (raw_path == kStatePath) {
            ServeRecords(request, response, entry.query);
        } else if (raw_path == kProbePath || raw_path == std::string(kProbePath) + "/") {
            response.status = 204;
        } else {
            SetText(response, 404, "Not Found");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvana-backend: %s %s failed: %s\n", request.method.c_str(),
                     RedactTokens(entry.path, JournalSubject).c_str(), error.what());
        // Starts afresh, so that headers or a body set before the exception do not go out with the
        // 500. The request still reaches the journal below.
        response = httplib::Response();
        SetText(response, 500, "Internal Server Error");
    }
    // A dropped request counts as 0, because AnswerFault leaves a 500 in the response that the
    // client does not get. For a body sent by a provider, this is the status announced; the bytes
    // follow later.
    entry.status = entry.dropped ? 0 : response.status;
    // A push channel's long poll ends on its own time, often after its client has gone; it is
    // left out so that the journal holds what clients asked and saw answered.
    const bool long_poll = entry.path == std::string(kPushPrefix) + "poll";
    if (journal_ && !long_poll)
        journal_->Write(WithoutTokens(std::move(entry)));
}

// True means that the fault has taken the place of the answer and the caller must return. False
// means no fault or one that only paces; the caller then builds the real answer and hands the
// fault to SendBody.
bool BackendServer::AnswerFault(const std::optional<FaultRule>& fault, httplib::Response& response,
                                JournalEntry& entry) {
    if (!fault)
        return false;
    // Noted before the kind is looked at, so pacing faults show in the journal as well.
    entry.fault = fault->text;
    switch (fault->action) {
        case FaultAction::HttpStatus:
            SetText(response, static_cast<int>(fault->number),
                    ReasonPhrase(static_cast<int>(fault->number)));
            return true;
        case FaultAction::ErrorStatus: {
            // Uses the error shape of cloud functions whatever the target, so a storage rule of
            // this kind answers in JSON too.
            CallReply reply = CloudFunctions::ErrorReply(fault->word, "Injected fault.");
            response.status = reply.http_status;
            response.set_content(reply.body, kJsonType);
            return true;
        }
        case FaultAction::EmptyBody:
            response.status = 200;
            SetEmpty(response, kJsonType);
            return true;
        case FaultAction::NonJsonBody:
            response.status = 200;
            response.set_content("<html><body>Service temporarily unavailable</body></html>",
                                 "text/html");
            return true;
        case FaultAction::Drop:
            // Tells Handle() to journal the status 0. The 500 below matters only when there is no
            // current connection to drop.
            entry.dropped = true;
            if (Connection* connection = CurrentConnection())
                connection->Drop();
            response.status = 500;
            return true;
        // These three need the real body, whose sending SendBody then delays or cuts short.
        case FaultAction::Stall:
        case FaultAction::RateLimit:
        case FaultAction::Hold:
            return false;
    }
    return false;
}

// The fault is matched before the file is opened, so a rule can also answer for a file that does
// not exist. The method and the path's form are checked earlier, and requests refused there do not
// reach the rules.
void BackendServer::ServeStorage(const httplib::Request& request, httplib::Response& response,
                                 std::string_view raw_path, JournalEntry& entry) {
    if (request.method != "GET" && request.method != "HEAD") {
        SetText(response, 405, "Method Not Allowed");
        return;
    }
    auto segments = StorageFiles::DecodePath(raw_path);
    if (!segments) {
        SetText(response, 400, "Bad storage path");
        return;
    }
    // With no rules at all, the name is not even put together.
    auto fault = faults_.Empty() ? std::nullopt
                                 : faults_.Match(FaultTarget::Storage, StorageName(*segments));
    if (AnswerFault(fault, response, entry))
        return;

    auto file = storage_.Open(*segments);
    if (!file) {
        SetText(response, 404, "Not Found");
        return;
    }
    // Size and content type are read before the file is moved into its source; afterwards `file`
    // no longer holds it.
    const std::uint64_t size = file->Size();
    const std::string content_type = StorageFiles::ContentTypeFor(file->Path());
    auto source = std::make_shared<FileSource>(std::move(*file));
    response.set_header("Accept-Ranges", "bytes");
    auto range_header = RangeHeaderOf(request);
    RangeRequest range;
    if (range_header)
        range = StorageFiles::ParseRange(*range_header, size);
    if (range.kind == RangeRequest::Kind::Unsatisfiable) {
        response.set_header("Content-Range", fmt::format("bytes */{}", size));
        SetText(response, 416, "Range Not Satisfiable");
        return;
    }
    std::uint64_t first = 0;
    std::uint64_t length = size;
    response.status = 200;
    if (range.kind == RangeRequest::Kind::Part) {
        first = range.range.first;
        // Both ends of a range are included, hence the + 1: 100 to 199 gives 100 bytes, announced
        // as "bytes 100-199/1000".
        length = range.range.last - range.range.first + 1;
        response.status = 206;
        response.set_header("Content-Range", fmt::format("bytes {}-{}/{}", range.range.first,
                                                         range.range.last, size));
    }
    SendBody(response, content_type, source, first, length, fault);
}

void BackendServer::ServeFunction(const httplib::Request& request, httplib::Response& response,
                                  std::string_view name, JournalEntry& entry) {
    // The call is handed over as a function and runs only if no fault takes its place, so a call
    // answered by a fault changes no state.
    ServeJson(FaultTarget::Function, name, response, entry, [&] {
        CallReply reply =
            functions_->Call(name, {request.method, request.get_header_value("Content-Type"),
                                    request.get_header_value("Authorization"), request.body});
        return std::make_pair(reply.http_status, std::move(reply.body));
    });
}

void BackendServer::ServeAuth(const httplib::Request& request, httplib::Response& response,
                              std::string_view endpoint, JournalEntry& entry) {
    ServeJson(FaultTarget::Auth, endpoint, response, entry, [&] {
        // Tested inside the function, so a fault rule for the endpoint applies to other methods
        // too.
        if (request.method != "POST") {
            return std::make_pair(
                404, std::string(
                         R"({"error":{"code":404,"message":"NOT_FOUND","status":"NOT_FOUND"}})"));
        }
        AuthReply reply = auth_->Handle(endpoint, request.body);
        return std::make_pair(reply.status, std::move(reply.body));
    });
}

void BackendServer::ServeOAuth(const httplib::Request& request, httplib::Response& response,
                               std::string_view endpoint, std::string_view query) {
    // "token/" and "token" are the same endpoint; only the view is shortened, not the request.
    if (!endpoint.empty() && endpoint.back() == '/')
        endpoint.remove_suffix(1);
    OAuthPage page;
    if (endpoint == "auth" && request.method == "GET") {
        page = oauth_->Authorize(query);
    } else if (endpoint == "token" && request.method == "POST") {
        page = oauth_->Token(request.body);
    } else {
        SetText(response, 404, "Not Found");
        return;
    }
    response.status = page.status;
    // Set only when the page names another address; other pages go out without the header.
    if (!page.location.empty())
        response.set_header("Location", page.location);
    response.set_content(page.body, page.content_type);
}

void BackendServer::ServePush(const httplib::Request& request, httplib::Response& response,
                              std::string_view endpoint, std::string_view query) {
    if (endpoint == "poll" && request.method == "GET") {
        // Gives the first field of that name, or an empty text, which the numbers below read as 0.
        auto value = [&](std::string_view key) {
            for (const auto& [name, text] : ParseForm(query)) {
                if (name == key)
                    return text;
            }
            return std::string();
        };
        std::int64_t after = 0;
        int wait = 0;
        // stoll and stoi throw both for text that is no number and for one out of range; either
        // way the client gets a 400 instead of the 500 in Handle().
        try {
            after = value("after").empty() ? 0 : std::stoll(value("after"));
            wait = value("wait").empty() ? 0 : std::stoi(value("wait"));
        } catch (const std::exception&) {
            SetText(response, 400, "after and wait must be numbers");
            return;
        }
        Connection* connection = CurrentConnection();
        // The condition lets a wait end before its time when the server stops or the client has
        // gone. Without it, an idle poll could keep its thread for the whole wait.
        std::string reply = push_.Poll(after, value("stream"), wait, [this, connection] {
            return stopping_.load() || (connection && connection->PeerClosed());
        });
        response.status = 200;
        response.set_content(reply, kJsonType);
        return;
    }
    if (endpoint == "send" && request.method == "POST") {
        // The admin route is for this machine only, whatever address the server listens on.
        if (!IsLoopbackHost(request.remote_addr)) {
            SetText(response, 403, "Forbidden");
            return;
        }
        // With exceptions off, malformed text gives a discarded value. That is no object, so it
        // falls into the same 400 as a body of the wrong shape. The ordered type keeps the keys of
        // "data" as sent.
        const auto body = nlohmann::ordered_json::parse(request.body, nullptr, false);
        std::string error = "the body must be {\"data\": {...}}";
        // 0 stands for failure. The text above covers a body without "data"; Send gets the same
        // string to put its own reason in.
        std::int64_t seq = 0;
        if (body.is_object() && body.contains("data"))
            seq = push_.Send(body["data"].dump(), &error);
        if (seq == 0) {
            response.status = 400;
            response.set_content(nlohmann::json{{"error", error}}.dump(), kJsonType);
            return;
        }
        response.status = 200;
        response.set_content(nlohmann::json{{"seq", seq}}.dump(), kJsonType);
        return;
    }
    SetText(response, 404, "Not Found");
}

void BackendServer::ServeRecords(const httplib::Request& request, httplib::Response& response,
                                 std::string_view query) {
    // What the viewer left here, for tests on this machine only.
    if (request.method != "GET") {
        SetText(response, 405, "Method Not Allowed");
        return;
    }
    if (!IsLoopbackHost(request.remote_addr)) {
        SetText(response, 403, "Forbidden");
        return;
    }
    std::string user;
    for (const auto& [name, text] : ParseForm(query)) {
        if (name == "user")
            user = text;
    }
    // The store keeps these values as text. JSON is put in as JSON, so "[1,2]" becomes an array;
    // text that does not parse appears as a plain string instead of failing the whole answer.
    auto stored = [](const std::string& text) {
        auto tree = nlohmann::ordered_json::parse(text, nullptr, false);
        return tree.is_discarded() ? nlohmann::ordered_json(text) : tree;
    };
    // Made an array from the start, because a plain empty value would be written as null and not
    // as [] when there are no attempts.
    nlohmann::ordered_json attempts = nlohmann::ordered_json::array();
    for (const QuizAttempt& attempt : state_->Attempts(user)) {
        attempts.push_back({{"scene_uid", attempt.scene_uid},
                            {"classroom_uid", attempt.classroom_uid},
                            {"answers", stored(attempt.answers)},
                            {"score", attempt.score}});
    }
    nlohmann::ordered_json stats = nlohmann::ordered_json::array();
    for (const ViewingStatsRow& row : state_->ViewingStats(user)) {
        stats.push_back({{"email", row.email},
                         {"login_time", row.login_time},
                         {"scene_name", row.scene_name},
                         {"classroom_uid", row.classroom_uid},
                         {"scene_data", stored(row.scene_data)}});
    }
    response.status = 200;
    response.set_content(
        nlohmann::ordered_json{{"quiz_attempts", attempts}, {"viewing_stats", stats}}.dump(),
        kJsonType);
}

// The shared path of functions and sign-in: match a fault, let it answer, otherwise compute the
// real reply and send it with the fault's pacing, if any.
void BackendServer::ServeJson(FaultTarget target, std::string_view name,
                              httplib::Response& response, JournalEntry& entry,
                              const std::function<std::pair<int, std::string>()>& answer) {
    auto fault = faults_.Match(target, name);
    if (AnswerFault(fault, response, entry))
        return;
    auto [status, body] = answer();
    response.status = status;
    // Read before the body is moved. Inside the call below, the order of evaluation would not be
    // fixed, and the size could be taken from an emptied string.
    auto length = body.size();
    SendBody(response, kJsonType, std::make_shared<TextSource>(std::move(body)), 0, length, fault);
}

// Sleeps in slices of at most 10 ms, about 10, 10 and 5 for a pause of 25, so a stop or a closed
// connection is noticed soon. False tells the caller to give up on the answer.
bool BackendServer::Pause(Clock::duration how_long) const {
    auto until = Clock::now() + how_long;
    Connection* connection = CurrentConnection();
    while (Clock::now() < until) {
        if (stopping_ || (connection && connection->PeerClosed()))
            return false;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(10)));
    }
    // The stop may have come during the last slice, after the test in the loop.
    return !stopping_;
}

// Registers a provider that the library calls again and again with the offset reached, until the
// length is sent. It runs after the Serve method has returned, so it owns copies or shared
// pointers and refers to nothing on that method's stack.
void BackendServer::SendBody(httplib::Response& response, const std::string& content_type,
                             std::shared_ptr<BodySource> source, std::uint64_t first,
                             std::uint64_t length, const std::optional<FaultRule>& fault) {
    if (length == 0) {
        SetEmpty(response, content_type);
        return;
    }
    std::optional<FaultRule> pacing;
    // Copied, because the caller's fault is gone by the time the provider runs.
    if (fault && fault->KeepsAnswer())
        pacing = fault;
    // The start time and the hold flag must last from one call to the next. The lambda's own
    // captures are constant, and the library may copy it, so both are kept behind shared pointers.
    auto started = std::make_shared<std::optional<Clock::time_point>>();
    auto held = std::make_shared<bool>(false);
    response.set_content_provider(
        static_cast<std::size_t>(length), content_type,
        [this, source, first, pacing, started, held](std::size_t offset, std::size_t left,
                                                     httplib::DataSink& sink) {
            std::size_t chunk = std::min(left, kChunkBytes);
            // Sends the first `number` bytes, pauses once, then sends the rest. With 1000 of 3000
            // bytes, the first piece is cut to 1000; at offset 1000 the flag is set and the pause
            // runs, and then 2000 follow.
            if (pacing && pacing->action == FaultAction::Hold && !*held) {
                auto allowed = static_cast<std::uint64_t>(pacing->number);
                if (offset >= allowed) {
                    *held = true;
                    if (!Pause(std::chrono::milliseconds(pacing->hold_ms)))
                        return false;
                } else {
                    chunk =
                        static_cast<std::size_t>(std::min<std::uint64_t>(chunk, allowed - offset));
                }
            }
            if (pacing && pacing->action == FaultAction::Stall) {
                // Sends up to `number` bytes and no more. Returning false then ends the answer
                // short of the announced length. A body that is no longer than `number` arrives
                // whole.
                auto allowed = static_cast<std::uint64_t>(pacing->number);
                if (offset >= allowed) {
                    // Hold the connection without sending, then give up on it.
                    Pause(options_.stall_limit);
                    return false;
                }
                chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, allowed - offset));
            } else if (pacing && pacing->action == FaultAction::RateLimit) {
                auto rate = static_cast<std::uint64_t>(pacing->number);
                // A piece is a twentieth of a second's worth: 500 bytes at 10000 per second. At 10
                // per second the division gives 0, which is raised to 1 so that the answer moves
                // on. The rate must be above zero, since it divides below.
                chunk = static_cast<std::size_t>(std::clamp<std::uint64_t>(rate / 20, 1, chunk));
                // Time counts from the first piece, not from the arrival of the request.
                if (!*started)
                    *started = Clock::now();
                // The moment by which `offset` bytes are due: 5000 at 10000 per second is 500000
                // microseconds after the start. Reckoning from the start, not from the last piece,
                // keeps small oversleeps from adding up.
                auto due = **started + std::chrono::microseconds(offset * 1000000ULL / rate);
                if (due > Clock::now() && !Pause(due - Clock::now()))
                    return false;
            }
            Connection* connection = CurrentConnection();
            // Paced answers do not take this way, because it offers all that is left and not the
            // chunk worked out above. The position in the file is the start of the range plus the
            // offset.
            if (!pacing && connection && source->File() >= 0) {
                std::size_t sent =
                    connection->SendFile(source->File(), first + offset, left, source);
                // Those bytes have left; the sink only counts them (see Connection::SendFile).
                static const char kAlreadySent = 0;
                // The library moves the offset by what the sink is told, so exactly `sent` must be
                // reported, or the same bytes would be asked for again. Nothing sent ends the
                // answer.
                return sent > 0 && sink.write(&kAlreadySent, sent);
            }
            // Less than a chunk may come back; the sink gets the real size and the next call goes
            // on from there. Nothing at all, as when the file has shrunk meanwhile, ends the
            // answer because the announced length can no longer be met.
            std::string_view bytes = source->Read(first + offset, chunk);
            if (bytes.empty())
                return false;
            return sink.write(bytes.data(), bytes.size());
        });
}

}  // namespace orvana::backend
