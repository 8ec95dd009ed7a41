// The saved-file store: any value the JSON records support (records, lists, maps, scalars, JSON
// trees) written as CBOR to path + "/" + fileName and read back. The file names the type it
// holds, so reading it as another type fails instead of giving half-read fields. Writes are
// atomic, so a crash or a full disk leaves the previous file; failures only reach the log file
// and the none result.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/type_name.h"
#include "engine/storage/file_io.h"
#include "src/records/json_serializable.h"

namespace orvana {

namespace binary_store {
// Type-erased halves of BinarySaveHandler; the stored tree is built and read by the callbacks.
// A file holds the CBOR object {"type": the stored type's name, "value": the value's tree}.
void Save(std::string_view path, std::string_view fileName, std::string_view type, const void* data,
          json_detail::WriteFn write, engine::FileDurability durability);
bool Load(std::string_view path, std::string_view fileName, std::string_view type, void* target,
          json_detail::ReadFn read);

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class E>
struct IsStringMap<std::map<std::string, E>> : std::true_type {};

// The name a file gives its type: records by class name, containers by their elements, so the
// name stays the same across compilers and library versions.
template <class T>
std::string StoredTypeName() {
    if constexpr (std::is_same_v<T, Json>) {
        return "tree";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<T, int>) {
        return "int32";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "int64";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else if constexpr (std::is_same_v<T, double>) {
        return "double";
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return "vector3";
    } else if constexpr (IsVector<T>::value) {
        return "list<" + StoredTypeName<typename T::value_type>() + ">";
    } else if constexpr (IsStringMap<T>::value) {
        return "map<string, " + StoredTypeName<typename T::mapped_type>() + ">";
    } else {
        static_assert(JsonRecord<T>, "the saved-file store holds JSON values and records");
        return engine::SimpleTypeName<T>();
    }
}

// Files larger than this are refused when loading.
inline constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
}  // namespace binary_store

template <class T>
class BinarySaveHandler {
public:
    // Writes data to path + "/" + fileName, creating missing directories; a copy of what the
    // server keeps is not flushed to the disk (engine::FileDurability).
    void SaveData(std::string_view path, std::string_view fileName, const T& data,
                  engine::FileDurability durability = engine::FileDurability::DeviceOnly) {
        binary_store::Save(
            path, fileName, binary_store::StoredTypeName<T>(), &data,
            [](const void* source, Json& tree) {
                WriteValue(tree, *static_cast<const T*>(source));
            },
            durability);
    }

    // The stored value; none when the directory or file is missing, the bytes cannot be read,
    // the file holds another type than T (logged as a load error), or the stored value is empty
    // (a null tree).
    std::optional<T> LoadData(std::string_view path, std::string_view fileName) {
        T value{};
        const bool ok = binary_store::Load(
            path, fileName, binary_store::StoredTypeName<T>(), &value,
            [](void* target, Json& tree) { ReadValue(std::move(tree), *static_cast<T*>(target)); });
        if (!ok)
            return std::nullopt;
        return value;
    }
};

}  // namespace orvana
