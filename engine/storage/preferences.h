// The per-app preference store: strings, 32-bit integers, floats and vectors by key, persisted
// in one small SQLite file. Every write is its own transaction; reads come from an in-memory
// mirror. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

enum class PrefType { String, Int, Float, Vec3 };  // Vec3: not Vector3, the engine's type

// One stored value written as text, for the driver's listings.
struct PrefDescription {
    std::string key;
    PrefType type;
    std::string text;  // the string itself, or the number(s) in round-trip precision
};

std::string_view ToString(PrefType type);

class PlayerPrefs {
public:
    // Opens (creating when needed) the store file; empty path: DataDirectory::Root() /
    // "preferences.sqlite". Any store already open is closed first. Using the store before Open
    // opens the default file. When the file cannot be used, values live in memory only and the
    // failure is logged; returns false then.
    static bool Open(const std::filesystem::path& path = {});
    static void Close();
    static std::filesystem::path DefaultPath();

    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view default_value = "");
    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t default_value = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float default_value = 0.0f);
    static void SetVector3(std::string_view key, const glm::vec3& value);
    static glm::vec3 GetVector3(std::string_view key, const glm::vec3& default_value = {});
    // Booleans are integers 1 and 0; only a stored 1 reads as true.
    static void SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }
    static bool GetBool(std::string_view key) { return GetInt(key, 0) == 1; }

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Makes every write so far durable on disk (writes are already atomic and survive a crash
    // of the process; this also covers a loss of power).
    static void Save();

    // Keys in sorted order, and one key's value as text (none when missing).
    static std::vector<std::string> Keys();
    static std::optional<PrefDescription> Describe(std::string_view key);
};

}  // namespace engine
