// libcurl, loaded when the first transfer starts rather than when the program does: the library
// brings in dozens of shared libraries (TLS, HTTP/2, IDN, LDAP, SSH, Kerberos), and linking them
// at start-up delayed the first frame of every run, offline and scripted ones included. Each entry
// point the engine calls is defined here and forwards to the loaded library's own.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>

#include "engine/core/log.h"

namespace {

// The soname of libcurl's current ABI, the one <curl/curl.h> declares.
constexpr const char* kLibraryName = "libcurl.so.4";

struct CurlLibrary {
    bool loaded = false;
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <class F>
bool Resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

CurlLibrary Load() {
    CurlLibrary curl;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        engine::Log::Error(std::string("HTTP: cannot load ") + kLibraryName + ": " +
                           (why ? why : "unknown error"));
        return curl;
    }
    curl.loaded = Resolve(handle, "curl_global_init", curl.global_init) &&
                  Resolve(handle, "curl_easy_init", curl.easy_init) &&
                  Resolve(handle, "curl_easy_cleanup", curl.easy_cleanup) &&
                  Resolve(handle, "curl_easy_setopt", curl.easy_setopt) &&
                  Resolve(handle, "curl_easy_getinfo", curl.easy_getinfo) &&
                  Resolve(handle, "curl_easy_strerror", curl.easy_strerror) &&
                  Resolve(handle, "curl_multi_init", curl.multi_init) &&
                  Resolve(handle, "curl_multi_cleanup", curl.multi_cleanup) &&
                  Resolve(handle, "curl_multi_add_handle", curl.multi_add_handle) &&
                  Resolve(handle, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                  Resolve(handle, "curl_multi_perform", curl.multi_perform) &&
                  Resolve(handle, "curl_multi_poll", curl.multi_poll) &&
                  Resolve(handle, "curl_multi_info_read", curl.multi_info_read) &&
                  Resolve(handle, "curl_multi_strerror", curl.multi_strerror) &&
                  Resolve(handle, "curl_slist_append", curl.slist_append) &&
                  Resolve(handle, "curl_slist_free_all", curl.slist_free_all);
    if (!curl.loaded)
        engine::Log::Error(std::string("HTTP: ") + kLibraryName + " lacks an entry point");
    return curl;
}

// Loaded once, on first use, from whichever thread gets there first.
const CurlLibrary& Curl() {
    static const CurlLibrary library = Load();
    return library;
}

}  // namespace

// Without the library every call fails the way libcurl reports failure, so a request ends as a
// connection error instead of the program refusing to start.
extern "C" {

CURLcode curl_global_init(long flags) {
    return Curl().loaded ? Curl().global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    return Curl().loaded ? Curl().easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
    if (Curl().loaded)
        Curl().easy_cleanup(curl);
}

// libcurl's own prototypes end their fixed arguments with an enum, which clang warns about
// before va_start; the enums are int-sized, so the arguments are read as libcurl reads them.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's number says the type of its one argument, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!Curl().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = Curl().easy_setopt(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_OFF_T) {
        // Data and function pointers alike: one pointer-sized argument.
        code = Curl().easy_setopt(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = Curl().easy_setopt(curl, option, va_arg(args, curl_off_t));
    } else {
        code = Curl().easy_setopt(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
}

// Every kind of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!Curl().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return Curl().easy_getinfo(curl, info, out);
}

#ifdef __clang__
#pragma clang diagnostic pop
#endif

const char* curl_easy_strerror(CURLcode code) {
    return Curl().loaded ? Curl().easy_strerror(code) : "the HTTP library could not be loaded";
}

CURLM* curl_multi_init() {
    return Curl().loaded ? Curl().multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return Curl().loaded ? Curl().multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
    return Curl().loaded ? Curl().multi_add_handle(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
    return Curl().loaded ? Curl().multi_remove_handle(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return Curl().loaded ? Curl().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeout_ms,
                          int* ready) {
    return Curl().loaded ? Curl().multi_poll(multi, extra, count, timeout_ms, ready)
                         : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    return Curl().loaded ? Curl().multi_info_read(multi, queued) : nullptr;
}

const char* curl_multi_strerror(CURLMcode code) {
    return Curl().loaded ? Curl().multi_strerror(code) : "the HTTP library could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Curl().loaded ? Curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (Curl().loaded)
        Curl().slist_free_all(list);
}

}  // extern "C"
