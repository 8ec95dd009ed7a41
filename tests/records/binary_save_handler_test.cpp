// The saved-file store: round trips of the saved contents, the log lines of each failure, and
// that neither a crash mid-write nor a failing write loses the previous file.
#include "src/records/binary_save_handler.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

// The struct's name matters beyond this file's code: the mismatch test below expects
// "list<Facade>" in the log line, so a rename must be made there too.
struct Facade : JSONSerializeable<Facade> {
    std::string uid;
    std::string name;
    static constexpr auto Fields() {
        return std::make_tuple(Field("uid", &Facade::uid), Field("name", &Facade::name));
    }
    bool operator==(const Facade&) const = default;
};

// Fills the fields by name, because the base class would take the first place in a braced
// initializer.
Facade MakeFacade(std::string uid, std::string name) {
    Facade facade;
    facade.uid = std::move(uid);
    facade.name = std::move(name);
    return facade;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller loads it. It doesn't create folders; callers make the directory first.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class BinarySaveHandlerTest : public ::testing::Test {
protected:
    // Must stay above dir: members are initialized in the order of declaration, and dir is built
    // from data.Persistent(). The folder itself isn't created here, which the missing-directory
    // tests depend on.
    testing::TempDataDirectory data;
    const std::string dir = data.Persistent() + "/SavedScenes/Solar System";
};

TEST_F(BinarySaveHandlerTest, SavesIntoMissingDirectoriesAndRoundTripsRecordLists) {
    const std::vector<Facade> list = {MakeFacade("u1", "Sun"),
                                      MakeFacade("u2", "Mars \xF0\x9F\x9A\x80")};
    // Saving and loading use separate handler objects, so the list can only come back through the
    // file. The second name holds a four-byte UTF-8 character to show that text survives
    // unchanged.
    BinarySaveHandler<std::vector<Facade>>().SaveData(dir, "sceneInfo.dat", list);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/sceneInfo.dat"));
    EXPECT_EQ(BinarySaveHandler<std::vector<Facade>>().LoadData(dir, "sceneInfo.dat"), list);
    EXPECT_TRUE(data.logged.empty());
}

TEST_F(BinarySaveHandlerTest, RoundTripsJsonTreesAndMaps) {
    // Picks values that a careless store would alter: 18446744073709551615 is the largest unsigned
    // 64-bit integer and doesn't fit a signed one, 0.1 has no exact binary form, and null and an
    // empty array must not be dropped.
    const Json scene = Json::parse(
        R"({"name":"S","player":{"position":{"x":1.5,"y":0,"z":-2}},"assets":{"objects":[)"
        R"({"id":1,"IsPickupAble":true,"big":18446744073709551615,"f":0.1}],"z":null,"a":[]}})");
    BinarySaveHandler<Json>().SaveData(dir, "scene.dat", scene);
    const std::optional<Json> back = BinarySaveHandler<Json>().LoadData(dir, "scene.dat");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->dump(), scene.dump());  // same values, keys in the same order

    using ByClassroom = std::map<std::string, std::vector<Facade>>;
    // The classroom with no scenes must come back as a key with an empty list, not vanish from the
    // map.
    const ByClassroom classrooms = {{"c1", {MakeFacade("u1", "Sun")}}, {"c2", {}}};
    BinarySaveHandler<ByClassroom>().SaveData(data.Persistent(), "classroomSceneInfo.dat",
                                              classrooms);
    EXPECT_EQ(
        BinarySaveHandler<ByClassroom>().LoadData(data.Persistent(), "classroomSceneInfo.dat"),
        classrooms);

    using Portal = std::map<std::string, std::string>;
    BinarySaveHandler<Portal>().SaveData(data.Persistent(), "portalInfo.dat", {{"k", "v"}});
    EXPECT_EQ(BinarySaveHandler<Portal>().LoadData(data.Persistent(), "portalInfo.dat"),
              (Portal{{"k", "v"}}));
}

TEST_F(BinarySaveHandlerTest, MissingDirectoryGivesNoneWithoutALogLine) {
    // A missing directory is treated as "nothing saved yet" and stays quiet, unlike a missing file
    // in an existing directory, which the next test shows being logged.
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "scene.dat").has_value());
    EXPECT_TRUE(data.logged.empty());
    EXPECT_FALSE(std::filesystem::exists(LogHandler::LogFilePath()));
}

TEST_F(BinarySaveHandlerTest, MissingFileGivesNoneWithALoadErrorLine) {
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "scene.dat").has_value());
    ASSERT_EQ(data.logged.size(), 1u);
    EXPECT_TRUE(data.logged[0].starts_with("\nBreakpoint : " + dir + " Load Error : "))
        << data.logged[0];
}

TEST_F(BinarySaveHandlerTest, AnEmptyStoredObjectGivesNone) {
    // A null tree can be saved, but loading it gives no value and no log line. A caller therefore
    // can't tell it from a directory that doesn't exist.
    BinarySaveHandler<Json>().SaveData(dir, "scene.dat", Json());
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "scene.dat").has_value());
    EXPECT_TRUE(data.logged.empty());
}

TEST_F(BinarySaveHandlerTest, CorruptBytesGiveNoneWithASerializationLine) {
    std::filesystem::create_directories(dir);
    // Encodes to 12 bytes: one for the map, five for the key and six for the value. Cutting two
    // off leaves "Sol" where the length byte promises five characters.
    const std::vector<std::uint8_t> valid = Json::to_cbor(Json{{"name", "Solar"}});
    // The deep nesting would exhaust the stack of a reader that recurses without a limit, and the
    // last two claim far more content than follows, so memory can't be reserved by the claim. The
    // "ab" is joined on separately because straight after \xff it would be read as part of the hex
    // escape.
    const std::string cases[] = {
        "",                                             // empty file
        "\xff\xfe garbage",                             // garbage
        std::string(valid.begin(), valid.end() - 2),    // truncated
        std::string(valid.begin(), valid.end()) + "x",  // trailing bytes
        std::string(200000, '\x81'),                    // arrays nested 200000 deep
        "\x9b\xff\xff\xff\xff\xff\xff\xff\xff",         // array claiming 2^64-1 elements
        std::string("\x7b\x7f\xff\xff\xff\xff\xff\xff\xff") + "ab",  // string claiming 2^63 bytes
    };
    for (const std::string& bytes : cases) {
        // The log list is shared by the passes; clearing it lets each case demand exactly one
        // line.
        data.logged.clear();
        WriteBytes(dir + "/scene.dat", bytes);
        EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "scene.dat").has_value())
            << bytes.substr(0, 16);
        ASSERT_EQ(data.logged.size(), 1u) << bytes.substr(0, 16);
        EXPECT_TRUE(
            data.logged[0].starts_with("\nBreakpoint : " + dir + " Serialization Exception : "))
            << data.logged[0];
    }
}

// A file written before saved objects named their type holds the bare value; it reads as it did.
TEST_F(BinarySaveHandlerTest, AFileFromBeforeTypedFilesStillReads) {
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> scene = Json::to_cbor(Json{{"name", "Solar"}});
    // Written as plain bytes rather than through SaveData, which would record the type as well.
    WriteBytes(dir + "/scene.dat", std::string(scene.begin(), scene.end()));
    EXPECT_EQ(BinarySaveHandler<Json>().LoadData(dir, "scene.dat"), (Json{{"name", "Solar"}}));
    // Json::array keeps the outer level a list. The braced pairs inside turn into an object,
    // because each pair starts with a string.
    const std::vector<std::uint8_t> list =
        Json::to_cbor(Json::array({Json{{"uid", "u1"}, {"name", "Sun"}}}));
    WriteBytes(dir + "/sceneInfo.dat", std::string(list.begin(), list.end()));
    EXPECT_EQ(BinarySaveHandler<std::vector<Facade>>().LoadData(dir, "sceneInfo.dat"),
              std::vector<Facade>{MakeFacade("u1", "Sun")});
    EXPECT_TRUE(data.logged.empty());
}

// Shares the uid key with Facade, so a saved Facade list would pass for a list of these by its
// fields alone. The type recorded in the file is what tells them apart.
struct Classroom : JSONSerializeable<Classroom> {
    std::string uid;
    static constexpr auto Fields() { return std::make_tuple(Field("uid", &Classroom::uid)); }
    bool operator==(const Classroom&) const = default;
};

// Read as another type, a file would give records of empty fields that a caller acts on; it
// is a failed load instead, and the file stays for the type that wrote it.
TEST_F(BinarySaveHandlerTest, AFileReadAsAnotherTypeGivesNoneWithALoadErrorLine) {
    const std::vector<Facade> scenes = {MakeFacade("u1", "Sun")};
    BinarySaveHandler<std::vector<Facade>>().SaveData(dir, "sceneInfo.dat", scenes);
    EXPECT_FALSE(
        BinarySaveHandler<std::vector<Classroom>>().LoadData(dir, "sceneInfo.dat").has_value());
    // A plain tree gets no exception: it could hold any content, yet it is refused as well when
    // the file names another type.
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "sceneInfo.dat").has_value());
    EXPECT_EQ(data.logged,
              (std::vector<std::string>{
                  "\nBreakpoint : " + dir +
                      " Load Error : The stored object is of type list<Facade>, not of type "
                      "list<Classroom>\n",
                  "\nBreakpoint : " + dir +
                      " Load Error : The stored object is of type list<Facade>, not of type "
                      "tree\n"}));
    // The two refused loads must leave the file as it was for its own type.
    EXPECT_EQ(BinarySaveHandler<std::vector<Facade>>().LoadData(dir, "sceneInfo.dat"), scenes);
}

TEST_F(BinarySaveHandlerTest, RefusesFilesAboveTheSizeCap) {
    std::filesystem::create_directories(dir);
    // resize_file needs an existing file, so an empty one is made first.
    std::ofstream(dir + "/scene.dat").close();
    std::filesystem::resize_file(dir + "/scene.dat", binary_store::kMaxFileBytes + 1);  // sparse
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "scene.dat").has_value());
    ASSERT_EQ(data.logged.size(), 1u);
    // A load error, not a serialization one: the file is turned down for its size, before its
    // contents are parsed.
    EXPECT_NE(data.logged[0].find(" Load Error : "), std::string::npos);
}

TEST_F(BinarySaveHandlerTest, AFifoOrDeviceInPlaceOfTheFileGivesNoneAtOnce) {
    std::filesystem::create_directories(dir);
    // Opening a FIFO for plain reading waits until a writer appears, and /dev/zero below has no
    // end. Either could hang a load that didn't check the kind of file, so it is part of the test
    // that LoadData returns.
    ASSERT_EQ(::mkfifo((dir + "/scene.dat").c_str(), 0644), 0);
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "scene.dat").has_value());
    std::filesystem::create_symlink("/dev/zero", dir + "/media.dat");
    EXPECT_FALSE(BinarySaveHandler<Json>().LoadData(dir, "media.dat").has_value());
    ASSERT_EQ(data.logged.size(), 2u);
    EXPECT_NE(data.logged[0].find(" Load Error : "), std::string::npos);
    EXPECT_NE(data.logged[0].find("not a regular file"), std::string::npos) << data.logged[0];
}

TEST_F(BinarySaveHandlerTest, ALeftoverTemporaryFileFromACrashIsIgnored) {
    const std::vector<Facade> old = {MakeFacade("u1", "Old")};
    BinarySaveHandler<std::vector<Facade>>().SaveData(dir, "sceneInfo.dat", old);
    // The bytes open an array of unknown length and then a one-character string that is missing.
    // Loading must not pick this file up, and saving must still work with it lying beside the real
    // one.
    WriteBytes(dir + "/sceneInfo.dat.tmp4242-0", "\x9f\x61");  // a write cut off mid-way
    EXPECT_EQ(BinarySaveHandler<std::vector<Facade>>().LoadData(dir, "sceneInfo.dat"), old);
    const std::vector<Facade> fresh = {MakeFacade("u2", "New")};
    BinarySaveHandler<std::vector<Facade>>().SaveData(dir, "sceneInfo.dat", fresh);
    EXPECT_EQ(BinarySaveHandler<std::vector<Facade>>().LoadData(dir, "sceneInfo.dat"), fresh);
}

TEST_F(BinarySaveHandlerTest, AFailingWriteKeepsTheOldFileAndLogsASaveError) {
    const std::vector<Facade> old = {MakeFacade("u1", "Old")};
    BinarySaveHandler<std::vector<Facade>>().SaveData(dir, "sceneInfo.dat", old);

    // A file size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once ignored, the
    // write returns an error instead, and SaveData can report it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Just the soft limit is lowered, so it can be raised again afterwards. The old file is well
    // below 4096 bytes and the new record, with its 100000 characters, well above.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::vector<Facade> big = {MakeFacade("u2", std::string(100000, 'n'))};
    BinarySaveHandler<std::vector<Facade>>().SaveData(dir, "sceneInfo.dat", big);
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the assertions: a failed ASSERT leaves the function at once, and later tests would inherit
    // them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(data.logged.size(), 1u);
    EXPECT_TRUE(data.logged[0].starts_with("\nBreakpoint : " + dir + " Save Error : "))
        << data.logged[0];
    // The old list still loads, so a failed save must not have touched the file under its final
    // name.
    EXPECT_EQ(BinarySaveHandler<std::vector<Facade>>().LoadData(dir, "sceneInfo.dat"), old);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

}  // namespace
}  // namespace orvana
