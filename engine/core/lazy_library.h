// Shared libraries the program opens when a feature first needs them instead of at start-up
// (libcurl, FFmpeg, the picture, sound and archive codecs): the dynamic loader maps nothing of
// theirs before then, so a run that never plays a video never pays for FFmpeg's dependencies.
// A forwarding file per library defines the entry points the engine calls (ORVANA_LAZY_ENTRY),
// each taking the loaded library's own the first time it is called. A LazyLibrary is made once
// and never destroyed (`new`, like the libraries it holds, which stay loaded): calls may still
// come from the destructors of other statics when the program ends.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class LazyLibrary {
public:
    // Opens every soname, in order (a library before those that need it). When one cannot be
    // opened, logs once why, naming what needs it (`purpose`), and finds nothing.
    LazyLibrary(std::initializer_list<const char*> sonames, std::string purpose);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    bool Loaded() const { return error_.empty(); }
    // Why the libraries could not be opened; empty when they were.
    const std::string& Error() const { return error_; }
    // The entry point `name` of one of the libraries, or null (logged) when none has it.
    void* Find(const char* name) const;

private:
    std::vector<void*> handles_;
    std::string purpose_;
    std::string error_;
};

}  // namespace engine

// Defines ACCESSOR(), the process's one LazyLibrary of the sonames that follow PURPOSE.
#define ORVANA_LAZY_LIBRARY(ACCESSOR, PURPOSE, ...)                                   \
    const engine::LazyLibrary& ACCESSOR() {                                           \
        static const auto* library = new engine::LazyLibrary({__VA_ARGS__}, PURPOSE); \
        return *library;                                                              \
    }

// Defines the C entry point NAME, declared by the library's header, as a call of the loaded
// library's own: LIBRARY() is the LazyLibrary that holds it, resolved once, on the first call.
// Without the library the call returns FAILED (`void()` for a function without a result), the
// way that library reports a failure. The file defining entry points includes the library's
// headers between `#pragma GCC visibility push(hidden)` and `pop`, so that a program exporting
// its symbols to its modules never hands these to the real libraries in place of their own.
#define ORVANA_LAZY_ENTRY(LIBRARY, RESULT, NAME, PARAMETERS, ARGUMENTS, FAILED)          \
    RESULT NAME PARAMETERS {                                                             \
        static const auto real =                                                         \
            reinterpret_cast<decltype(&::NAME)>(LIBRARY().Find(ORVANA_LAZY_NAME(NAME))); \
        return real ? real ARGUMENTS : FAILED;                                           \
    }
// The entry point's name as the library exports it, after any renaming macro of its header.
#define ORVANA_LAZY_NAME(NAME) ORVANA_LAZY_QUOTE(NAME)
#define ORVANA_LAZY_QUOTE(NAME) #NAME
