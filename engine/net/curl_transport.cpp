// The curl callbacks (headers, body, progress), the per-request options, and the poll that maps
// finished transfers back to their requests.
#include "engine/net/curl_transport.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"

namespace engine {
namespace {

CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

// Returns a view into the caller's text, so it lives no longer than that text. Blank input gives
// an empty view; " text/html\r\n" has first 1 and last 9, which leaves the 9 characters of
// "text/html".
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// A positive duration as curl's whole milliseconds, rounded up and capped at about 30 years.
long WholeMilliseconds(double seconds) {
    // Rounding up matters for tiny values: 0.0004 s becomes 1 ms, while 0 would make curl drop the
    // timeout or use its default.
    return static_cast<long>(std::min(std::ceil(seconds * 1000.0), 1e12));
}

}  // namespace

// What one request needs while curl works on it. curl keeps raw pointers to this object and to its
// buffers, so it lives on the heap at a fixed address and cannot be copied.
struct CurlTransport::Transfer {
    Transfer(CURLM* multi_handle, std::shared_ptr<HttpRequest> r)
        : multi(multi_handle), request(std::move(r)) {}
    // The easy handle leaves the multi handle before it is cleaned up, as libcurl requires, and
    // the header list is freed last because the easy handle refers to it. A null easy means there
    // is nothing to detach.
    ~Transfer() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // curl takes a return value other than the byte count as a refusal and ends the transfer with
    // a write error, which Finish then reports as a connection error.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        return ReceiveBody(*t->request, std::string_view(data, bytes)) ? bytes : 0;
    }

    // curl calls this once per complete header line, including the status line and the blank line
    // that ends the headers. As in OnBody, returning 0 for a refused header aborts the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (line.starts_with("HTTP/")) {
            // A new response begins (after a redirect or an interim reply): keep only its headers.
            ClearResponseHeaders(*t->request);
            return bytes;
        }
        // Only the first colon splits, so a value may hold more: "X-Time: 10:15" gives "X-Time"
        // and "10:15". Lines without a colon are accepted and ignored.
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return bytes;
        bool kept = AddResponseHeader(*t->request, Trim(line.substr(0, colon)),
                                      Trim(line.substr(colon + 1)));
        return kept ? bytes : 0;
    }

    // Negative counts are raised to 0 before the unsigned cast, which would turn them into huge
    // numbers. Returning 0 lets the transfer go on.
    static int OnProgress(void* user, curl_off_t download_total, curl_off_t download_now,
                          curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        ReportProgress(*t->request,
                       static_cast<std::uint64_t>(std::max<curl_off_t>(download_now, 0)),
                       static_cast<std::uint64_t>(std::max<curl_off_t>(download_total, 0)));
        return 0;
    }

    // Turns curl's result into the request's outcome. An HTTP error such as 404 is still CURLE_OK
    // here and completes with its status. Other codes end in Fail, after FailBody for a body that
    // was too large or undecodable; the status is 0 if no response came.
    void Finish(CURLcode code) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        HttpRequest& r = *request;
        switch (code) {
            case CURLE_OK:
                CompleteWithStatus(r, status);
                return;
            case CURLE_FILESIZE_EXCEEDED:
                FailBody(r,
                         "Response larger than " + std::to_string(r.MaxResponseBytes()) + " bytes");
                break;
            case CURLE_BAD_CONTENT_ENCODING:
                FailBody(r, std::string("Cannot decode response: ") + Message(code));
                break;
            default:
                break;
        }
        Fail(r, HttpResult::ConnectionError, Message(code), status);
    }

    // The buffer holds curl's detailed text for this transfer; when curl wrote nothing there, the
    // general text for the code is used.
    std::string Message(CURLcode code) const {
        return error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    }

    // Borrowed from the transport, which cleans it up only after its transfers are destroyed.
    CURLM* multi;
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // A copy of the request body, because CURLOPT_POSTFIELDS stores just the pointer and curl
    // reads it while sending.
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
};

bool HoldsPemCertificate(const std::filesystem::path& path) {
    // A CA bundle is a few hundred kilobytes; far larger files are not one.
    constexpr std::size_t kMaxBundleBytes = std::size_t(16) << 20;
    const std::optional<std::string> text = ReadWholeFile(path, kMaxBundleBytes);
    if (!text || text->empty())
        return false;
    // The BIO reads straight from text without copying, so text must outlive it.
    BIO* bio = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
    if (!bio)
        return false;
    // The reader skips other text and PEM blocks until it meets a certificate, and parses just
    // that first one.
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    X509_free(certificate);
    return certificate != nullptr;
}

// libcurl is loaded and set up by the first request, so that a run that makes none never pays
// for it.
CurlTransport::CurlTransport(CurlTransportOptions options) : options_(std::move(options)) {}

// The map is emptied before any request is told of the abort, so code reacting to it finds no
// entry here. Each transfer is detached from curl before its request finishes, and the multi
// handle goes last.
CurlTransport::~CurlTransport() {
    auto transfers = std::move(transfers_);
    transfers_.clear();
    for (auto& [request, transfer] : transfers) {
        auto keep = transfer->request;
        transfer.reset();
        FinishAborted(*keep);
    }
    if (multi_)
        curl_multi_cleanup(Multi(multi_));
}

void CurlTransport::Start(std::shared_ptr<HttpRequest> request) {
    if (!request || !MarkSent(*request, this))
        return;
    if (!multi_) {
        static std::once_flag once;
        // The global setup belongs to the process, so it runs once however many transports exist.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        if (!multi_)
            Log::Error("HTTP: cannot create the transfer handle");
    }
    auto transfer = std::make_unique<Transfer>(Multi(multi_), request);
    Transfer* t = transfer.get();
    // Without a multi handle no easy handle is made, so both failures take the one exit below.
    // multi_ then stays null and the next Start tries again.
    t->easy = multi_ ? curl_easy_init() : nullptr;
    if (!t->easy) {
        Fail(*request, HttpResult::ConnectionError, "Cannot create a transfer");
        return;
    }
    CURL* easy = t->easy;
    const std::string& method = request->Method();
    // TCP_NODELAY stays on (libcurl's default since 7.50.2): small requests leave at once.
    curl_easy_setopt(easy, CURLOPT_URL, request->Url().c_str());
    // CollectFinished reads this pointer back to get from a finished easy handle to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The same two schemes are set for the first URL and for redirects, so a server cannot
    // redirect the transfer to another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.max_redirects);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.ca_file.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file.c_str());
    // The cap keeps a very large size_t limit from turning negative in curl's signed type. Going
    // over the limit gives CURLE_FILESIZE_EXCEEDED, which Finish words for the user.
    curl_easy_setopt(
        easy, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::size_t>(request->MaxResponseBytes(), LLONG_MAX)));
    if (options_.connect_timeout_seconds > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         WholeMilliseconds(options_.connect_timeout_seconds));
    }
    if (options_.stall_seconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, CurlTransportOptions::kStallBytesPerSecond);
        // Rounded up because 0 would switch the stall check off: 0.5 s becomes 1.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(std::min(std::ceil(options_.stall_seconds), 86400.0)));
    }
    if (request->TimeoutSeconds() > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, WholeMilliseconds(request->TimeoutSeconds()));
    }
    // Large bodies arrive in pieces of this size: a sixteenth of the reads and writes that
    // libcurl's default 16 KiB takes (the curl tool itself reads 100 KiB at a time).
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    // curl leaves progress reporting off by default, and OnProgress would not be called without
    // this.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);

    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // CUSTOMREQUEST replaces just the verb; CURLOPT_POST below is what makes curl send a body.
        // A PUT is thus sent like a POST under another name.
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        t->body = request->Body();
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // With the size given, curl does not look for a terminating zero, so a body containing
        // zero bytes is sent whole.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
    }

    for (const auto& [name, value] : request->RequestHeaders()) {
        // curl drops "Name:" with an empty value; "Name;" sends it empty.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // No expect-continue handshake: bodies are small and some servers stall on it.
    if (!request->RequestHeader("Expect"))
        t->headers = curl_slist_append(t->headers, "Expect:");
    // curl does not copy the list, so the Transfer owns it until the easy handle is gone.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        // Cleared so that the Transfer's destructor does not remove a handle that was never added
        // or clean it up twice.
        t->easy = nullptr;
        curl_easy_cleanup(easy);
        Fail(*request, HttpResult::ConnectionError, "Cannot start the transfer");
        return;
    }
    // The raw pointer used as key stays valid because the Transfer holds a shared_ptr to the same
    // request.
    transfers_.emplace(request.get(), std::move(transfer));
}

void CurlTransport::Cancel(HttpRequest& request) {
    auto it = transfers_.find(&request);
    if (it == transfers_.end())
        return;
    // Erasing destroys the Transfer and its share of the request, so keep holds the request alive
    // for FinishAborted. By then curl can make no more callbacks for it.
    auto keep = it->second->request;
    transfers_.erase(it);
    FinishAborted(*keep);
}

void CurlTransport::Poll(double max_wait_seconds) {
    if (transfers_.empty())
        return;
    Perform();
    CollectFinished();
    // Written as a negation so that NaN also means no waiting.
    if (transfers_.empty() || !(max_wait_seconds > 0))
        return;
    // At most a minute per call; a wait under 1 ms becomes 0. curl_multi_poll returns sooner when
    // a socket has activity.
    int wait_ms = static_cast<int>(std::min(max_wait_seconds * 1000.0, 60000.0));
    curl_multi_poll(Multi(multi_), nullptr, 0, wait_ms, nullptr);
    Perform();
    CollectFinished();
}

// Does the work that is ready without blocking; OnHeader, OnBody and OnProgress run inside this
// call.
void CurlTransport::Perform() {
    int running = 0;
    CURLMcode code = curl_multi_perform(Multi(multi_), &running);
    if (code != CURLM_OK)
        Log::Error(std::string("HTTP: ") + curl_multi_strerror(code));
}

void CurlTransport::CollectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t)
            continue;
        // Copied out now, since curl's message does not survive the removal of its handle in the
        // erase below.
        CURLcode code = message->data.result;
        auto keep = t->request;
        Release(*keep);
        // Finish reads the easy handle and error buffer, so the Transfer is erased only
        // afterwards; keep holds the request, whose address is the key.
        t->Finish(code);
        transfers_.erase(keep.get());
    }
}

}  // namespace engine
