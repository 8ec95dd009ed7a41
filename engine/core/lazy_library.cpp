// Opens a feature's shared libraries together, all or none (a missing one is logged once with
// the loader's reason), and finds entry points in them in the order they were named.
#include "engine/core/lazy_library.h"

#include <dlfcn.h>

#include "engine/core/log.h"

namespace engine {

LazyLibrary::LazyLibrary(std::initializer_list<const char*> sonames, std::string purpose)
    : purpose_(std::move(purpose)) {
    for (const char* soname : sonames) {
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error_ = std::string("cannot load ") + soname + ": " + (why ? why : "unknown error");
            Log::Error(purpose_ + ": " + error_);
            handles_.clear();
            return;
        }
        handles_.push_back(handle);
    }
}

void* LazyLibrary::Find(const char* name) const {
    for (void* handle : handles_) {
        if (void* found = dlsym(handle, name))
            return found;
    }
    if (Loaded())
        Log::Error(purpose_ + ": the library lacks " + name);
    return nullptr;
}

}  // namespace engine
