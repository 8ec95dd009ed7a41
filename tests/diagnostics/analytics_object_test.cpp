// Analytics events: what reaches the sink, the readable local copy and its size cap.
#include "src/diagnostics/analytics_object.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/world.h"
#include "engine/services/services.h"
#include "engine/storage/file_io.h"
#include "src/logging/redaction.h"
#include "src/records/json_serializable.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

// The tests call the static Send and compare its two outputs: the event given to the analytics
// sink and a line of JSON added to a local file. Both depend on an AnalyticsObject being present
// in the world. The fixture installs a recording sink for the whole process and keeps a plain
// pointer to it, while Services owns it. That pointer is good only until TearDown takes the sink
// away.
class AnalyticsObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<engine::RecordingAnalyticsSink>();
        // The pointer has to be taken before the move, which leaves recording empty.
        sink = recording.get();
        engine::Services::SetAnalytics(std::move(recording));
    }
    void TearDown() override { engine::Services::SetAnalytics(nullptr); }

    // Reads the copy as one JSON value per line. A missing file gives an empty list, and a line
    // that is not complete JSON makes the parse throw.
    std::vector<Json> CopyLines() const {
        std::vector<Json> lines;
        std::ifstream in(AnalyticsObject::CopyFilePath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line));
        return lines;
    }

    // Declared before world, so it is destroyed after it and the data directory still exists while
    // the world is torn down.
    testing::TempDataDirectory directory;
    engine::World world;
    engine::RecordingAnalyticsSink* sink = nullptr;
};

TEST_F(AnalyticsObjectTest, EventsReachTheSinkAndTheLocalCopy) {
    auto* analytics = world.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
    ASSERT_EQ(AnalyticsObject::Instance(), analytics);

    AnalyticsObject::Send("Assets Loading Data", "Load Duration", 1234.0);
    AnalyticsObject::Send("Quiz Data", "score", 7);
    AnalyticsObject::Send("Interaction", "Portal Interaction", "Using Portal Interaction");
    AnalyticsObject::Send("Opened");

    const auto& events = sink->Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Assets Loading Data");
    EXPECT_EQ(events[0].parameters,
              (engine::AnalyticsParameters{{"Load Duration", engine::AnalyticsValue(1234.0)}}));
    // The int 7 reaches the sink as a 64-bit integer, not as a double like the 1234.0 above.
    EXPECT_EQ(events[1].parameters,
              (engine::AnalyticsParameters{{"score", engine::AnalyticsValue(std::int64_t(7))}}));
    EXPECT_EQ(events[2].parameters,
              (engine::AnalyticsParameters{
                  {"Portal Interaction", engine::AnalyticsValue("Using Portal Interaction")}}));
    // An event with just a category has no parameters in the sink, but its line in the copy still
    // has all three keys, with null for name and value.
    EXPECT_TRUE(events[3].parameters.empty());

    EXPECT_EQ(CopyLines(), (std::vector<Json>{
                               Json::parse(R"({"category":"Assets Loading Data",
                                    "name":"Load Duration","value":1234.0})"),
                               Json::parse(R"({"category":"Quiz Data","name":"score","value":7})"),
                               Json::parse(R"({"category":"Interaction",
                                    "name":"Portal Interaction",
                                    "value":"Using Portal Interaction"})"),
                               Json::parse(R"({"category":"Opened","name":null,"value":null})"),
                           }));
}

TEST_F(AnalyticsObjectTest, CredentialsInReplyTextsAreRedacted) {
    world.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
    Redaction::AddSecret("secret-bearer-token-123");
    AnalyticsObject::Send("Scene Loading Network Error", "reply",
                          "denied for secret-bearer-token-123");
    // Secrets are shared by the whole process. Removing this one before the first ASSERT means
    // that it is gone even when the test stops early.
    Redaction::RemoveSecret("secret-bearer-token-123");
    ASSERT_EQ(sink->Events().size(), 1u);
    const auto& value = std::get<std::string>(sink->Events()[0].parameters[0].second);
    EXPECT_EQ(value.find("secret-bearer-token-123"), std::string::npos) << value;
    EXPECT_NE(value.find("<redacted>"), std::string::npos) << value;
    // The file must hold the same redacted text as the sink, so the secret is kept out of both.
    EXPECT_EQ(CopyLines()[0]["value"], value);
}

TEST_F(AnalyticsObjectTest, CopyStartsAfreshOnceItHasGrownPastItsCap) {
    world.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
    const std::string path = AnalyticsObject::CopyFilePath();
    // Tries both sides of the limit: a file of exactly kMaxCopyBytes is still added to, and one
    // byte more makes the next event start a new file.
    for (long long size : {AnalyticsObject::kMaxCopyBytes, AnalyticsObject::kMaxCopyBytes + 1}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(engine::WriteFileAtomically(path, std::string(size_t(size), 'x')), "");
        AnalyticsObject::Send("Event");
        const bool kept = size <= AnalyticsObject::kMaxCopyBytes;
        // An added event makes the file larger than the filler. A fresh start leaves just the
        // short new line, far below that size.
        EXPECT_EQ(std::filesystem::file_size(path) > std::uintmax_t(size), kept);
    }
}

TEST_F(AnalyticsObjectTest, ScreenWithoutTheComponentDropsEvents) {
    // No object carries the component in this test, so Send has no instance and must drop the
    // event without even creating the file.
    ASSERT_EQ(AnalyticsObject::Instance(), nullptr);
    AnalyticsObject::Send("Assets Loading Data", "Load Duration", 1.0);
    AnalyticsObject::Send("Opened");
    EXPECT_TRUE(sink->Events().empty());
    EXPECT_FALSE(std::filesystem::exists(AnalyticsObject::CopyFilePath()));
}

}  // namespace
}  // namespace orvana
