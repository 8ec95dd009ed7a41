// The list of resets behind ResetAllSingletonPatternsForTests.
#include "src/app_shell/singleton_pattern.h"

namespace orvana {
namespace {

// A function-local static is built on first use, so a registration made during another file's
// static initialisation already finds it.
std::mutex& ResetsLock() {
    static std::mutex lock;
    return lock;
}

std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

void singleton_detail::RegisterReset(void (*reset)()) {
    std::lock_guard lock(ResetsLock());
    Resets().push_back(reset);
}

void ResetAllSingletonPatternsForTests() {
    // The resets run from a copy with the lock released, because one that registered another would
    // otherwise deadlock.
    std::vector<void (*)()> resets;
    {
        std::lock_guard lock(ResetsLock());
        resets = Resets();
    }
    for (void (*reset)() : resets)
        reset();
}

}  // namespace orvana
