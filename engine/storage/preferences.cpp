// The SQLite store behind PlayerPrefs: a table of key, type and value, mirrored in memory. A file
// that cannot be used is reported, and values are then kept in memory only.
#include "engine/storage/preferences.h"

#include <sqlite3.h>

#include <charconv>
#include <map>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"

namespace engine {
namespace {

using Value = std::variant<std::string, std::int32_t, float, glm::vec3>;

// Type tags as stored in the file; the order of PrefType.
constexpr const char* kTypeNames[] = {"string", "int", "float", "vector3"};

// The cast relies on Value's alternatives, kTypeNames and PrefType sharing one order: an int32 has
// index 1, and kTypeNames[1] is "int". A new type must take the same position in all three.
PrefType TypeOf(const Value& value) {
    return static_cast<PrefType>(value.index());
}

// to_chars() ignores the locale and writes the shortest text that reads back as the same float, so
// 0.1f becomes "0.1".
std::string FloatText(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::string VectorText(const glm::vec3& v) {
    return FloatText(v.x) + " " + FloatText(v.y) + " " + FloatText(v.z);
}

std::optional<glm::vec3> ParseVector(std::string_view text) {
    glm::vec3 v;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at == end || *at++ != ' '))
            return std::nullopt;
        auto [next, error] = std::from_chars(at, end, v[i]);
        if (error != std::errc())
            return std::nullopt;
        at = next;
    }
    if (at != end)
        return std::nullopt;
    return v;
}

// Binds text as a value; an empty view may have no data pointer, which SQLite would take as NULL.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Keeps two copies of the preferences: reads are answered from `values_`, while each change goes
// to the database and then to the map. `opened_` records that opening was tried, not that it
// worked; null statements mean there is no usable database, and changes then reach the map alone.
class Store {
public:
    ~Store() { Close(); }

    bool Open(const std::filesystem::path& path) {
        Close();
        // Set before the outcome is known, so that after a failure EnsureOpen() neither retries on
        // each access nor switches to the default file.
        opened_ = true;
        std::error_code error;
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path(), error);
        // The order matters: the statements can be prepared only once the table exists, and Load()
        // fills the map last. The first failing step skips the rest.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK ||
            !Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
            !Exec("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, "
                  "type TEXT NOT NULL, value) WITHOUT ROWID") ||
            !Prepare("INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     &upsert_) ||
            !Prepare("DELETE FROM preferences WHERE key = ?1", &delete_) ||
            !Prepare("DELETE FROM preferences", &delete_all_) || !Load()) {
            // LastError() reads the message from the connection, so it must run before
            // CloseDatabase(). Rows that Load() had read before failing stay in the map.
            Log::Error("Preferences: cannot use " + path.string() + ": " + LastError() +
                       "; values are kept in memory only");
            CloseDatabase();
            return false;
        }
        return true;
    }

    // Also forgets the values and the attempt, so the next access opens the default path,
    // whichever file was open before.
    void Close() {
        CloseDatabase();
        values_.clear();
        opened_ = false;
    }

    void EnsureOpen() {
        if (!opened_)
            Open(PlayerPrefs::DefaultPath());
    }

    const Value* Find(std::string_view key) {
        EnsureOpen();
        // The map's std::less<> comparator allows a lookup by string_view without building a
        // string. The returned pointer holds until the key is deleted or the store is closed or
        // reopened.
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    void Set(std::string_view key, Value value) {
        EnsureOpen();
        // The database is written first because the value is moved into the map below. A failed
        // write is logged by Step(), and the map still takes the value.
        if (upsert_) {
            BindText(upsert_, 1, key);
            // The type names live as long as the program, so SQLite need not copy them. BindText()
            // does ask for a copy, since the text from VectorText() is gone before the statement
            // runs.
            sqlite3_bind_text(upsert_, 2, kTypeNames[value.index()], -1, SQLITE_STATIC);
            BindValue(value);
            Step(upsert_);
        }
        auto it = values_.find(key);
        if (it == values_.end()) {
            values_.emplace(std::string(key), std::move(value));
        } else {
            it->second = std::move(value);
        }
    }

    void Delete(std::string_view key) {
        EnsureOpen();
        // Deleting an absent key is no error: the statement matches no row and still completes.
        if (delete_) {
            BindText(delete_, 1, key);
            Step(delete_);
        }
        auto it = values_.find(key);
        if (it != values_.end())
            values_.erase(it);
    }

    void DeleteAll() {
        EnsureOpen();
        if (delete_all_)
            Step(delete_all_);
        values_.clear();
    }

    void Save() {
        // Each Set() has already committed its row, but under WAL with synchronous=NORMAL a commit
        // is not synced, so a power loss may undo recent ones. Save() is what makes them durable.
        EnsureOpen();
        // The checkpoint syncs the write-ahead log, copies it into the main file and empties it.
        if (db_ && sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                             nullptr) != SQLITE_OK) {
            Log::Error("Preferences: save failed: " + LastError());
        }
    }

    const std::map<std::string, Value, std::less<>>& Values() {
        EnsureOpen();
        return values_;
    }

private:
    bool Exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    bool Prepare(const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
               SQLITE_OK;
    }

    std::string LastError() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

    // The value column has no declared type, so SQLite keeps what is bound without converting it.
    // A float widens to double exactly, and Load() narrows it back to the same number.
    void BindValue(const Value& value) {
        switch (TypeOf(value)) {
            case PrefType::String:
                BindText(upsert_, 3, std::get<std::string>(value));
                break;
            case PrefType::Int:
                sqlite3_bind_int(upsert_, 3, std::get<std::int32_t>(value));
                break;
            case PrefType::Float:
                sqlite3_bind_double(upsert_, 3, std::get<float>(value));
                break;
            case PrefType::Vec3:
                BindText(upsert_, 3, VectorText(std::get<glm::vec3>(value)));
                break;
        }
    }

    // For statements that return no rows. The error is logged before the reset, and the reset must
    // come before the next binding, which SQLite refuses on a statement still in progress.
    // Clearing the bindings releases the copied text.
    void Step(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE) {
            Log::Error("Preferences: write failed: " + LastError());
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

    bool Load() {
        sqlite3_stmt* select = nullptr;
        if (!Prepare("SELECT key, type, value FROM preferences", &select))
            return false;
        int code;
        // `code` outlives the loop so that the end of the rows (SQLITE_DONE) can be told from a
        // read error, which makes Load() fail.
        while ((code = sqlite3_step(select)) == SQLITE_ROW) {
            auto text = [&](int column) {
                // The text is fetched before its length, so the length is that of the UTF-8 form.
                // Using the length also keeps zero bytes inside a value.
                const auto* data = sqlite3_column_text(select, column);
                return std::string(data ? reinterpret_cast<const char*>(data) : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
            };
            std::string key = text(0);
            std::string type = text(1);
            std::optional<Value> value;
            if (type == kTypeNames[0]) {
                value = text(2);
            } else if (type == kTypeNames[1]) {
                // Read as 64 bits so that an out-of-range number is noticed, not cut down:
                // 2147483648 is one above INT32_MAX and leaves `value` empty.
                sqlite3_int64 number = sqlite3_column_int64(select, 2);
                if (number >= INT32_MIN && number <= INT32_MAX)
                    value = static_cast<std::int32_t>(number);
            } else if (type == kTypeNames[2]) {
                value = static_cast<float>(sqlite3_column_double(select, 2));
            } else if (type == kTypeNames[3]) {
                if (auto v = ParseVector(text(2)))
                    value = *v;
            }
            // An unknown type or unreadable value costs only that key. Its row stays in the file
            // until the key is set or deleted.
            if (value) {
                values_.insert_or_assign(std::move(key), std::move(*value));
            } else {
                Log::Warning("Preferences: ignoring unreadable value of \"" + key + "\"");
            }
        }
        sqlite3_finalize(select);
        return code == SQLITE_DONE;
    }

    void CloseDatabase() {
        // The statements go first because sqlite3_close() refuses to close a connection that still
        // has any. Finalizing a null one does nothing, so this also works after a partly failed
        // Open().
        for (sqlite3_stmt** statement : {&upsert_, &delete_, &delete_all_}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        if (db_)
            sqlite3_close(db_);
        db_ = nullptr;
    }

    bool opened_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
};

Store& TheStore() {
    static Store store;
    return store;
}

template <typename T>
T Read(std::string_view key, T default_value) {
    // A stored value is never converted: a key set to the int 5 and read with GetFloat(key, 1.5f)
    // gives 1.5. T must be exactly one of Value's alternatives.
    const Value* value = TheStore().Find(key);
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return default_value;
}

std::string ValueText(const Value& value) {
    switch (TypeOf(value)) {
        case PrefType::String:
            return std::get<std::string>(value);
        case PrefType::Int:
            return std::to_string(std::get<std::int32_t>(value));
        case PrefType::Float:
            return FloatText(std::get<float>(value));
        case PrefType::Vec3:
            return VectorText(std::get<glm::vec3>(value));
    }
    return {};
}

}  // namespace

std::string_view ToString(PrefType type) {
    return kTypeNames[static_cast<int>(type)];
}

bool PlayerPrefs::Open(const std::filesystem::path& path) {
    return TheStore().Open(path.empty() ? DefaultPath() : path);
}

void PlayerPrefs::Close() {
    TheStore().Close();
}

std::filesystem::path PlayerPrefs::DefaultPath() {
    // Worked out at each call, so a root configured before the first access decides where the file
    // goes.
    return DataDirectory::Root() / "preferences.sqlite";
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    TheStore().Set(key, std::string(value));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view default_value) {
    return Read<std::string>(key, std::string(default_value));
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    TheStore().Set(key, value);
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t default_value) {
    return Read<std::int32_t>(key, default_value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    TheStore().Set(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float default_value) {
    return Read<float>(key, default_value);
}

void PlayerPrefs::SetVector3(std::string_view key, const glm::vec3& value) {
    TheStore().Set(key, value);
}

glm::vec3 PlayerPrefs::GetVector3(std::string_view key, const glm::vec3& default_value) {
    return Read<glm::vec3>(key, default_value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    // True for a value of any type, so GetInt() may still return its default for a key that exists
    // as a string.
    return TheStore().Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    TheStore().Delete(key);
}

void PlayerPrefs::DeleteAll() {
    TheStore().DeleteAll();
}

void PlayerPrefs::Save() {
    TheStore().Save();
}

std::vector<std::string> PlayerPrefs::Keys() {
    std::vector<std::string> keys;
    // The map is ordered, so the keys come out sorted.
    for (const auto& [key, value] : TheStore().Values())
        keys.push_back(key);
    return keys;
}

std::optional<PrefDescription> PlayerPrefs::Describe(std::string_view key) {
    const Value* value = TheStore().Find(key);
    if (!value)
        return std::nullopt;
    // Everything is copied, so the description stays valid after the key changes or goes.
    return PrefDescription{std::string(key), TypeOf(*value), ValueText(*value)};
}

}  // namespace engine
