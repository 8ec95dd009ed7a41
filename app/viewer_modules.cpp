// Finds and opens the viewer's modules beside the program, each at most once per run and under a
// lock, and looks up their entry points; a module that failed to open gives the loader's reason
// to every later ask.
#include "app/viewer_modules.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <system_error>

namespace orvana::app {

std::filesystem::path ModuleFile(std::string_view name) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / ORVANA_MODULES_FROM_PROGRAM / (std::string(name) + ".so"))
        .lexically_normal();
}

void* ModuleEntry(std::string_view name, const char* entry, std::string* error) {
    struct Opened {
        void* handle = nullptr;
        std::string why;
    };
    static std::mutex lock;
    static std::map<std::string, Opened, std::less<>> opened;
    std::lock_guard hold(lock);
    auto it = opened.find(name);
    if (it == opened.end()) {
        Opened module;
        module.handle = dlopen(ModuleFile(name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module.handle) {
            const char* why = dlerror();
            module.why = why ? why : "unknown error";
        }
        it = opened.emplace(std::string(name), std::move(module)).first;
    }
    if (!it->second.handle) {
        *error = it->second.why;
        return nullptr;
    }
    void* found = dlsym(it->second.handle, entry);
    if (!found)
        *error = ModuleFile(name).string() + " lacks " + entry;
    return found;
}

}  // namespace orvana::app
