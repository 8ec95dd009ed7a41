// The viewer's configuration: defaults, the JSON file, command-line overrides, refused values,
// what Apply hands on, and that every setting is documented.
#include "src/configuration/viewer_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/file_io.h"
#include "src/configuration/constant_strings.h"
#include "src/logging/redaction.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

// A self-signed certificate, as an extra CA file holds.
constexpr const char* kCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBijCCAS+gAwIBAgIUDpSrp6dK5buw4l7TtAp34+fZihswCgYIKoZIzj0EAwIw
GTEXMBUGA1UEAwwOT3J2YW5hIHRlc3QgQ0EwIBcNMjYxMjIzMjIwODMzWhgPMjEy
NjExMjkyMjA4MzNaMBkxFzAVBgNVBAMMDk9ydmFuYSB0ZXN0IENBMFkwEwYHKoZI
zj0CAQYIKoZIzj0DAQcDQgAENXPB4n2C4Bq37TERj23coIao1q8fjJLDo+18aFW4
VbXFznRAqkX+Vsj0NIXVgk9VqUUGCHudP5XqTJaK3dozF6NTMFEwHQYDVR0OBBYE
FHBnEWraUVgOB82NzFMcEYIwVo5jMB8GA1UdIwQYMBaAFHBnEWraUVgOB82NzFMc
EYIwVo5jMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSQAwRgIhAImZZNjp
08OQNwGi/E0C/z8C/ptcndc5af3ms6pfBiMpAiEA0S57NW47u5QOC5BDWMZeVtbX
dORRNXRfKttwOaDuCjM=
-----END CERTIFICATE-----
)";

// Fixture for tests that change settings held for the whole process. Values enter through
// LoadFile, LoadJson or Set and are read back through Current, while Apply hands them on to
// ConstantStrings and Redaction. Each test therefore relies on the one before it having put all
// three back.
class ViewerSettingsTest : public ::testing::Test {
protected:
    // Apply writes beyond ViewerSettings, so resetting the settings alone would leave changed
    // addresses and a registered secret for the next test.
    void TearDown() override {
        ViewerSettings::Reset();
        ConstantStrings::Configure({});
        Redaction::ClearSecrets();
    }
};

TEST_F(ViewerSettingsTest, DefaultsPointAtTheLocalBackEnd) {
    const ViewerSettings& s = ViewerSettings::Current();
    EXPECT_EQ(s.cloudFunctionBaseUrl, "http://127.0.0.1:8080/functions/");
    EXPECT_EQ(s.videoFunctionBaseUrl, "http://127.0.0.1:8080/functions/");
    EXPECT_EQ(s.storageBaseUrl, "http://127.0.0.1:8080/storage/");
    EXPECT_EQ(s.signInBaseUrl, "http://127.0.0.1:8080/auth/");
    EXPECT_EQ(s.archiveBuildFolder.back(), '/');
    EXPECT_GT(s.archiveStallSeconds, 0);
    EXPECT_EQ(s.viewerLoggerTestToken, "");
    EXPECT_EQ(s.caFile, "");
    EXPECT_FALSE(s.showDiagnostics) << "diagnostics are hidden unless asked for";
}

TEST_F(ViewerSettingsTest, TheFileSetsValuesAndOverridesComeAfterIt) {
    testing::TempDataDirectory data;
    const std::string file = data.Persistent() + "/viewer.json";
    // The file leaves out signInBaseUrl on purpose, so the last check can show that loading does
    // not reset missing keys. Numbers and the flag have their JSON types here, whereas Set takes
    // them as text.
    engine::WriteFileAtomically(file, R"({
        "cloudFunctionBaseUrl": "https://fn.example/v1",
        "storageBaseUrl": "https://store.example/",
        "archiveBuildFolder": "2024.1",
        "archiveStallSeconds": 12.5,
        "interfaceScale": 1.25,
        "ViewerLogger.testToken": "configured-logger-token",
        "showDiagnostics": true
    })");
    std::string error;
    ASSERT_TRUE(ViewerSettings::LoadFile(file, &error)) << error;
    // Both keys were also in the file, and the later call wins: the stall time goes from 12.5 to
    // 3.
    ASSERT_TRUE(ViewerSettings::Set("storageBaseUrl", "http://other.example", &error)) << error;
    ASSERT_TRUE(ViewerSettings::Set("archiveStallSeconds", "3", &error)) << error;
    // A reference to the live settings, which is why the Set call further down shows through s
    // without asking for Current again.
    const ViewerSettings& s = ViewerSettings::Current();
    EXPECT_EQ(s.cloudFunctionBaseUrl, "https://fn.example/v1/") << "a trailing / is added";
    EXPECT_EQ(s.storageBaseUrl, "http://other.example/");
    EXPECT_EQ(s.archiveBuildFolder, "2024.1/");
    EXPECT_EQ(s.archiveStallSeconds, 3);
    EXPECT_EQ(s.interfaceScale, 1.25);
    EXPECT_EQ(s.viewerLoggerTestToken, "configured-logger-token");
    EXPECT_TRUE(s.showDiagnostics);
    ASSERT_TRUE(ViewerSettings::Set("showDiagnostics", "false", &error)) << error;
    EXPECT_FALSE(s.showDiagnostics);
    EXPECT_EQ(s.signInBaseUrl, "http://127.0.0.1:8080/auth/") << "keys not given keep their value";
}

TEST_F(ViewerSettingsTest, RefusesBadInputWithAClearErrorAndChangesNothing) {
    struct Case {
        const char* json;
        const char* error_part;
    };
    // Each case pairs a refused input with a part of the message it must produce.
    for (const Case& c : {
             // The first key is valid and the second differs from a real one only in "URL" for
             // "Url". Names are matched by case, and one bad key refuses the whole object,
             // including the good value before it.
             Case{R"({"storageBaseUrl": "https://ok/", "cloudFunctionBaseURL": "x"})",
                  "unknown setting \"cloudFunctionBaseURL\""},
             Case{R"({"archiveStallSeconds": "10"})", "must be a number"},
             Case{R"({"archiveStallSeconds": 0})", "positive"},
             Case{R"({"interfaceScale": 2.5})", "from 0.5 to 2"},
             Case{R"({"interfaceScale": 0.4})", "from 0.5 to 2"},
             Case{R"({"storageBaseUrl": 5})", "must be a string"},
             Case{R"({"showDiagnostics": "yes"})", "must be true or false"},
             Case{R"({"storageBaseUrl": "ftp://files/"})", "http:// or https://"},
             Case{R"({"storageBaseUrl": ""})", "http:// or https://"},
             Case{R"({"archiveBuildFolder": "../escape/"})", "relative folder"},
             Case{R"({"archiveBuildFolder": "/abs/"})", "relative folder"},
             Case{R"({"caFile": "/no/such/ca.pem"})", "no such file"},
             Case{R"(["storageBaseUrl"])", "JSON object"},
             Case{R"({"storageBaseUrl": )", "not JSON"},
         }) {
        std::string error;
        EXPECT_FALSE(ViewerSettings::LoadJson(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.json << " -> " << error;
        // Several cases name storageBaseUrl, so this default would change if any part of a refused
        // object were kept.
        EXPECT_EQ(ViewerSettings::Current().storageBaseUrl, "http://127.0.0.1:8080/storage/")
            << "nothing changes: " << c.json;
    }
    std::string error;
    // Common number parsers accept "nan" and "inf", so parsing alone does not refuse them. Zero is
    // a number but not a positive one.
    for (const char* number : {"nan", "inf", "-inf", "0", "ten"}) {
        EXPECT_FALSE(ViewerSettings::Set("requestStallSeconds", number, &error)) << number;
        EXPECT_FALSE(ViewerSettings::Set("connectTimeoutSeconds", number, &error)) << number;
    }
    EXPECT_FALSE(ViewerSettings::Set("noSuchKey", "1", &error));
    EXPECT_NE(error.find("unknown setting \"noSuchKey\""), std::string::npos);
    EXPECT_FALSE(ViewerSettings::Set("archiveStallSeconds", "ten", &error));
    // A flag given as text must be spelled true or false, so "1" is not taken as true.
    EXPECT_FALSE(ViewerSettings::Set("showDiagnostics", "1", &error));
    EXPECT_FALSE(ViewerSettings::LoadFile("/no/such/config.json", &error));
    // The message names the path, so a user can tell which file could not be read.
    EXPECT_NE(error.find("/no/such/config.json"), std::string::npos);
}

TEST_F(ViewerSettingsTest, ApplyConfiguresTheServerConstantsAndTheLoggerSecret) {
    ASSERT_TRUE(ViewerSettings::Set("cloudFunctionBaseUrl", "https://fn.example"));
    ASSERT_TRUE(ViewerSettings::Set("storageBaseUrl", "https://store.example"));
    ASSERT_TRUE(ViewerSettings::Set("ViewerLogger.testToken", "logger-token-77"));
    testing::TempDataDirectory data;
    const std::string caFile = data.Persistent() + "/extra-ca.pem";
    // The line of plain text before the certificate must not make the file unusable. The file is
    // written first because Set refuses a path that does not exist.
    engine::WriteFileAtomically(caFile, std::string("extra CA\n") + kCertificatePem);
    ASSERT_TRUE(ViewerSettings::Set("caFile", caFile));
    ASSERT_TRUE(ViewerSettings::Set("connectTimeoutSeconds", "2.5"));
    ASSERT_TRUE(ViewerSettings::Set("requestStallSeconds", "4"));
    ViewerSettings::Apply();
    const ConstantStrings& strings = ConstantStrings::Current();
    EXPECT_EQ(strings.APIRootURL, "https://fn.example/");
    EXPECT_EQ(strings.SceneModelURL, "https://store.example/orvana-lab/UserData/");
    EXPECT_EQ(strings.AssetBundleURL, "https://store.example/orvana-lab/AssetBundles/");
    EXPECT_EQ(strings.MainDirectoryURL, "https://store.example/orvana-lab/");
    // Once applied, the logger token counts as a secret, and Redact replaces it wherever it occurs
    // in a text.
    EXPECT_EQ(Redact("posted logger-token-77"), "posted <redacted>");
    // The transport options are built from the current settings, so the CA file and both time
    // limits set above appear here.
    const engine::CurlTransportOptions transport = ViewerSettings::TransportOptions();
    EXPECT_EQ(transport.ca_file, caFile);
    EXPECT_EQ(transport.connect_timeout_seconds, 2.5);
    EXPECT_EQ(transport.stall_seconds, 4);
}

TEST_F(ViewerSettingsTest, EveryRequestHasTimeOutsByDefault) {
    // Nothing is configured in this test, so these are the built-in limits: 15 seconds to connect
    // and 30 seconds of stall.
    const engine::CurlTransportOptions transport = ViewerSettings::TransportOptions();
    EXPECT_EQ(transport.connect_timeout_seconds, 15);
    EXPECT_EQ(transport.stall_seconds, 30);
}

TEST_F(ViewerSettingsTest, FilesThatCannotServeAreRefusedWithTheirReason) {
    testing::TempDataDirectory data;
    const std::string dir = data.Persistent();
    // The file has the opening marker but no valid body or closing marker, so looking for the
    // marker alone would wrongly accept it.
    engine::WriteFileAtomically(dir + "/not-a-ca.pem", "-----BEGIN CERTIFICATE-----\nnope\n");
    // One byte over the limit: 1048577 spaces. Blank text is not valid JSON either, but the error
    // must be the one about size.
    engine::WriteFileAtomically(dir + "/huge.json",
                                std::string(ViewerSettings::kMaxFileBytes + 1, ' '));
    struct Case {
        std::string key, value, error_part;
    };
    // The directory case shows that a path which exists is not enough, as it must also be a file.
    for (const Case& c : {
             Case{"caFile", dir + "/not-a-ca.pem", "holds no PEM certificate"},
             Case{"caFile", dir, "is a directory"},
         }) {
        std::string error;
        EXPECT_FALSE(ViewerSettings::Set(c.key, c.value, &error)) << c.value;
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.value << " -> " << error;
    }
    // Neither refused value may be left behind in the settings.
    EXPECT_EQ(ViewerSettings::Current().caFile, "");
    std::string error;
    EXPECT_FALSE(ViewerSettings::LoadFile(dir + "/huge.json", &error));
    EXPECT_NE(error.find("is larger than 1048576 bytes"), std::string::npos) << error;
}

TEST_F(ViewerSettingsTest, EverySettingIsDocumented) {
    const auto doc =
        engine::ReadWholeFile(std::string(ORVANA_SOURCE_DIR) + "/docs/configuration.md");
    ASSERT_TRUE(doc);
    // The list comes from Describe, so a new setting listed there fails this test until the
    // document mentions it. The backticks around the key keep a longer name that contains it from
    // counting as a match.
    for (const auto& setting : ViewerSettings::Describe()) {
        EXPECT_NE(doc->find("`" + setting.key + "`"), std::string::npos) << setting.key;
        EXPECT_FALSE(setting.meaning.empty()) << setting.key;
    }
}

}  // namespace
}  // namespace orvana
