// Readable type names for log lines and object names: the full name with namespaces
// ("orvana::AndroidDialog") and the simple name ("AndroidDialog").
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledName(const std::type_info& type);
// The last "::" segment of a demangled name, without template arguments.
std::string SimpleName(const std::string& full_name);

template <typename T>
const std::string& FullTypeName() {
    static const std::string name = DemangledName(typeid(T));
    return name;
}

template <typename T>
const std::string& SimpleTypeName() {
    static const std::string name = SimpleName(FullTypeName<T>());
    return name;
}

}  // namespace engine
