// libcurl, loaded when the first transfer starts rather than when the program does: the library
// brings in dozens of shared libraries (TLS, HTTP/2, IDN, LDAP, SSH, Kerberos), and linking them
// at start-up delayed the first frame of every run, offline and scripted ones included. Each entry
// point the engine calls is defined here and forwards to the loaded library's own.
#define CURL_DISABLE_TYPECHECK
#pragma GCC visibility push(hidden)
#include <curl/curl.h>
#pragma GCC visibility pop

#include <cstdarg>

#include "engine/core/lazy_library.h"
#include "orvana_sonames.h"

namespace {

ORVANA_LAZY_LIBRARY(Curl, "HTTP", ORVANA_SONAME_CURL)

constexpr const char* kMissing = "the HTTP library could not be loaded";

}  // namespace

// Without the library every call fails the way libcurl reports failure, so a request ends as a
// connection error instead of the program refusing to start.
extern "C" {

ORVANA_LAZY_ENTRY(Curl, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
ORVANA_LAZY_ENTRY(Curl, CURL*, curl_easy_init, (), (), nullptr)
ORVANA_LAZY_ENTRY(Curl, void, curl_easy_cleanup, (CURL * curl), (curl), void())
ORVANA_LAZY_ENTRY(Curl, const char*, curl_easy_strerror, (CURLcode code), (code), kMissing)
ORVANA_LAZY_ENTRY(Curl, CURLM*, curl_multi_init, (), (), nullptr)
ORVANA_LAZY_ENTRY(Curl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
ORVANA_LAZY_ENTRY(Curl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* curl),
                  (multi, curl), CURLM_BAD_HANDLE)
ORVANA_LAZY_ENTRY(Curl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* curl),
                  (multi, curl), CURLM_BAD_HANDLE)
ORVANA_LAZY_ENTRY(Curl, CURLMcode, curl_multi_perform, (CURLM * multi, int* running),
                  (multi, running), CURLM_BAD_HANDLE)
ORVANA_LAZY_ENTRY(Curl, CURLMcode, curl_multi_poll,
                  (CURLM * multi, curl_waitfd* extra, unsigned int count, int timeout_ms,
                   int* ready),
                  (multi, extra, count, timeout_ms, ready), CURLM_BAD_HANDLE)
ORVANA_LAZY_ENTRY(Curl, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* queued),
                  (multi, queued), nullptr)
ORVANA_LAZY_ENTRY(Curl, const char*, curl_multi_strerror, (CURLMcode code), (code), kMissing)
ORVANA_LAZY_ENTRY(Curl, curl_slist*, curl_slist_append, (curl_slist * list, const char* text),
                  (list, text), nullptr)
ORVANA_LAZY_ENTRY(Curl, void, curl_slist_free_all, (curl_slist * list), (list), void())

// libcurl's own prototypes end their fixed arguments with an enum, which clang warns about
// before va_start; the enums are int-sized, so the arguments are read as libcurl reads them.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's number says the type of its one argument, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto real =
        reinterpret_cast<decltype(&::curl_easy_setopt)>(Curl().Find("curl_easy_setopt"));
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = real(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_OFF_T) {
        // Data and function pointers alike: one pointer-sized argument.
        code = real(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = real(curl, option, va_arg(args, curl_off_t));
    } else {
        code = real(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
}

// Every kind of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static const auto real =
        reinterpret_cast<decltype(&::curl_easy_getinfo)>(Curl().Find("curl_easy_getinfo"));
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return real(curl, info, out);
}

#ifdef __clang__
#pragma clang diagnostic pop
#endif

}  // extern "C"
