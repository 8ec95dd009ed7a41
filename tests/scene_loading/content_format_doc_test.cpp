// docs/content-format.md against the records it describes: its example document must hold every
// key exactly once and nothing else, and its kinds table must match the interaction kind table.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "src/scene_loading/scene_model.h"

namespace {

std::string ReadContentFormatPage() {
    std::ifstream in(std::string(ORVANA_SOURCE_DIR) + "/docs/content-format.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first ```json block of the page.
std::string ExampleDocument(const std::string& page) {
    const std::string open = "```json\n";
    const auto begin = page.find(open);
    if (begin == std::string::npos)
        return {};
    const auto end = page.find("```", begin + open.size());
    return page.substr(begin + open.size(), end - begin - open.size());
}

TEST(ContentFormatPage, ExampleUsesEveryKeyOfEveryRecordAndNoOther) {
    const std::string page = ReadContentFormatPage();
    ASSERT_FALSE(page.empty()) << "docs/content-format.md is missing";
    const std::string example = ExampleDocument(page);
    const auto scene = orvana::SceneModel::TryCreateFromJSON(example);
    ASSERT_TRUE(scene) << "the example is not a JSON object";

    // Written back, a record holds all its keys; a misspelt or missing key in the example shows
    // as a difference. Key order is not compared.
    const auto written = nlohmann::json::parse(scene->CreateToJSON());
    const auto original = nlohmann::json::parse(example);
    EXPECT_TRUE(written == original) << "differences (example -> records):\n"
                                     << nlohmann::json::diff(original, written).dump(2);
}

TEST(ContentFormatPage, KindsTableMatchesTheInteractionKinds) {
    const std::string page = ReadContentFormatPage();
    for (const auto& info : orvana::kInteractionKinds) {
        const bool placed = !info.templatePath.empty();
        const std::string row = "| " + std::to_string(static_cast<int>(info.kind)) + " | " +
                                std::string(info.description) + " | " + (placed ? "yes" : "no") +
                                " |";
        EXPECT_NE(page.find(row), std::string::npos) << "no row starting " << row;
    }
}

}  // namespace
