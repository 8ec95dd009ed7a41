// The preference store: every type across a reopen, defaults for missing keys and other types,
// deletions, writes that reach the file without Save, and an unusable file kept in memory.
#include "engine/storage/preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::PlayerPrefs;

// Checks the preference store against a real SQLite file in a temporary directory. The store is
// static, so the fixture opens it before each test body and closes it afterwards, and no state is
// carried in an object. Tests write through the setters, and those about persistence call Reopen
// so that later reads come from the file and not from memory. The last test stays outside the
// fixture because its file has to be damaged before the store first opens it.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(File())); }
    void TearDown() override { PlayerPrefs::Close(); }
    std::filesystem::path File() const { return dir_ / "preferences.sqlite"; }
    // Closing first makes the second Open start from what the file holds. A failed ASSERT here
    // ends only this helper, not the test that called it.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(File()));
    }

    testsupport::TempDir dir_;
};

TEST_F(PreferencesTest, EveryTypeRoundTripsAcrossReopen) {
    // The quote would end a string literal if the key were pasted into SQL text, so reading this
    // key back shows that it is handled as data.
    const std::string odd_key = "key'); DROP TABLE preferences; --";
    PlayerPrefs::SetString("CurrentSceneName", "Sistem Tata Surya");
    PlayerPrefs::SetString("Empty", "");
    // The explicit length 10 counts 3 + 1 + 6 bytes; without it the string would stop at the NUL
    // and hold just "nul".
    PlayerPrefs::SetString(odd_key, std::string("nul\0inside", 10));
    PlayerPrefs::SetInt("Min", std::numeric_limits<std::int32_t>::min());
    PlayerPrefs::SetInt("Max", std::numeric_limits<std::int32_t>::max());
    // One third has no exact binary form, and the check after the reopen is for equality, not
    // nearness, so storage may not round the float.
    PlayerPrefs::SetFloat("Third", 1.0f / 3.0f);
    PlayerPrefs::SetVector3("CurrentStartPosition", {0.1f, -2.5e-8f, 12345.678f});
    PlayerPrefs::SetBool("IsLoggedIn", true);
    PlayerPrefs::SetBool("IsVRMode", false);
    Reopen();

    EXPECT_EQ(PlayerPrefs::GetString("CurrentSceneName"), "Sistem Tata Surya");
    EXPECT_TRUE(PlayerPrefs::HasKey("Empty"));
    // A stored empty string counts as a value, so the default must not replace it.
    EXPECT_EQ(PlayerPrefs::GetString("Empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetString(odd_key), std::string("nul\0inside", 10));
    EXPECT_EQ(PlayerPrefs::GetInt("Min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("Max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(PlayerPrefs::GetFloat("Third"), 1.0f / 3.0f);
    EXPECT_EQ(PlayerPrefs::GetVector3("CurrentStartPosition"),
              glm::vec3(0.1f, -2.5e-8f, 12345.678f));
    EXPECT_TRUE(PlayerPrefs::GetBool("IsLoggedIn"));
    EXPECT_FALSE(PlayerPrefs::GetBool("IsVRMode"));
    // GetBool gives false for a missing key too; only HasKey tells a stored false from no entry.
    EXPECT_TRUE(PlayerPrefs::HasKey("IsVRMode"));
}

TEST_F(PreferencesTest, MissingKeysAndOtherTypesGiveTheDefault) {
    PlayerPrefs::SetString("Text", "5");
    PlayerPrefs::SetInt("Number", 2);
    PlayerPrefs::SetFloat("Real", 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("Missing"), "");
    EXPECT_EQ(PlayerPrefs::GetString("Missing", "false"), "false");
    EXPECT_EQ(PlayerPrefs::GetInt("Missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetVector3("Missing", {1, 2, 3}), glm::vec3(1, 2, 3));

    // Getters do not convert: the text "5" is not parsed, and below the integer 2 is not widened
    // to 2.0f nor 1.5f cut to 1.
    EXPECT_EQ(PlayerPrefs::GetInt("Text", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("Number", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("Number", 9.0f), 9.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("Real", 4), 4);
    EXPECT_FALSE(PlayerPrefs::GetBool("Number")) << "only the integer 1 reads as true";
    EXPECT_FALSE(PlayerPrefs::GetBool("Missing"));

    PlayerPrefs::SetInt("Text", 3);  // a write may change the stored type
    EXPECT_EQ(PlayerPrefs::GetInt("Text"), 3);
    // A key holds one value, so the integer 3 has replaced the text "5" instead of standing beside
    // it.
    EXPECT_EQ(PlayerPrefs::GetString("Text", "gone"), "gone");
}

TEST_F(PreferencesTest, DeletionsPersist) {
    PlayerPrefs::SetString("JWTToken", "secret");
    PlayerPrefs::SetString("UserID", "u1");
    PlayerPrefs::SetInt("Keep", 1);
    PlayerPrefs::DeleteKey("JWTToken");
    // Deleting a key that was never set must leave the other entries alone.
    PlayerPrefs::DeleteKey("NeverThere");
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("JWTToken"));
    // The comparison depends on order: "Keep" was written last yet comes first, so keys are listed
    // sorted and not as inserted.
    EXPECT_EQ(PlayerPrefs::Keys(), (std::vector<std::string>{"Keep", "UserID"}));

    PlayerPrefs::DeleteAll();
    Reopen();
    EXPECT_TRUE(PlayerPrefs::Keys().empty());
}

TEST_F(PreferencesTest, WritesReachTheFileWithoutSaveAndSaveMergesTheLog) {
    PlayerPrefs::SetString("CurrentSignInMode", "offline");
    // Another connection sees the committed write at once.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = 'CurrentSignInMode'", -1,
                           &select, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before the finalize below frees it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), "offline");
    // The statement goes before its connection, since sqlite3_close refuses while one is open.
    // Both are gone before Save, so no reader holds back the merge of the log.
    sqlite3_finalize(select);
    sqlite3_close(db);

    PlayerPrefs::Save();
    std::filesystem::path wal = File();
    // The += appends to the file name itself, giving "preferences.sqlite-wal"; the / operator
    // would name a child of it.
    wal += "-wal";
    // A merged log may be removed or cut to zero bytes, so either state passes.
    EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
}

TEST_F(PreferencesTest, DescribeWritesValuesAsText) {
    PlayerPrefs::SetString("S", "a b");
    PlayerPrefs::SetInt("I", -4);
    PlayerPrefs::SetFloat("F", 0.1f);
    PlayerPrefs::SetVector3("V", {1, 0.5f, -2});
    // The result is dereferenced unchecked, so this helper is just for keys that exist; the
    // missing key is compared with nullopt directly.
    auto text = [](const char* key) { return PlayerPrefs::Describe(key)->text; };
    EXPECT_EQ(text("S"), "a b");
    EXPECT_EQ(text("I"), "-4");
    // The float nearest 0.1 is about 0.100000001, so the text must be the short form that still
    // names the same float.
    EXPECT_EQ(text("F"), "0.1");
    EXPECT_EQ(text("V"), "1 0.5 -2");
    EXPECT_EQ(PlayerPrefs::Describe("V")->type, engine::PrefType::Vec3);
    EXPECT_EQ(PlayerPrefs::Describe("Missing"), std::nullopt);
}

TEST(PreferencesFileTest, UnusableFileKeepsValuesInMemoryAndLogs) {
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "preferences.sqlite";
    {
        // The enclosing block destroys the stream, which flushes and closes the file before Open
        // reads it.
        std::ofstream out(file);
        out << "this is not a database, just some text that fills more than a header's worth "
               "of bytes so that the file is taken as a damaged database.";
    }
    std::vector<std::string> errors;
    // The sink captures the local vector by reference, so it is removed before the test ends. Each
    // text is copied because a string_view need not outlive the call.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error)
            errors.emplace_back(text);
    });
    // Open reports the failure, yet the setter and getter below still work on values held in
    // memory.
    EXPECT_FALSE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("A", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("A"), 1);
    PlayerPrefs::Close();
    engine::Log::SetSink({});
    // Exactly one error: the write, the read and the Close after the failed Open add none of their
    // own.
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
