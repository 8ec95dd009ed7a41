// Names come from the compiler's type information through the C++ ABI demangler.
#include "engine/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

// Turns type information into a readable name, or the raw type name when demangling fails, and
// cuts a full name to its last segment.
std::string DemangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string SimpleName(const std::string& full_name) {
    std::string name = full_name;
    // Arguments are cut first because they may hold "::" too: "a::Box<b::Item>" becomes "a::Box",
    // then "Box".
    if (auto template_start = name.find('<'); template_start != std::string::npos) {
        name = name.substr(0, template_start);
    }
    if (auto scope = name.rfind("::"); scope != std::string::npos)
        name = name.substr(scope + 2);
    return name;
}

}  // namespace engine
