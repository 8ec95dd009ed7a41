// The records of a scene's questions, fetched apart from the scene document: the collection with
// its time limit, and one question with its choices and the popup it is shown on ("anchor").
// They sit with the scene records because the quiz popups show them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "src/records/json_serializable.h"

namespace engine {
struct Texture;
}

namespace orvana {

struct QuestionModel : JSONSerializeable<QuestionModel> {
    static constexpr std::string_view kSingleSelection = "multiple_choice";

    std::string text;
    // "multiple_choice": one choice may be selected; any other value: several.
    std::string type = std::string(kSingleSelection);
    int order = 0;  // the answer slot
    std::vector<std::string> choices;
    // Correct choices; students' replies carry none and the viewer never reads them.
    std::vector<int> answers;
    int anchor = 0;  // the id of the popup the question is shown on
    int score = 0;
    std::string image_name;
    std::string image_path;

    // The question's picture once downloaded; none before or without one.
    std::shared_ptr<const engine::Texture> questionImage;

    bool IsSingleSelection() const { return type == kSingleSelection; }

    static constexpr auto Fields() {
        return std::make_tuple(
            Field("text", &QuestionModel::text), Field("type", &QuestionModel::type),
            Field("order", &QuestionModel::order), Field("choices", &QuestionModel::choices),
            Field("answers", &QuestionModel::answers), Field("anchor", &QuestionModel::anchor),
            Field("score", &QuestionModel::score), Field("image_name", &QuestionModel::image_name),
            Field("image_path", &QuestionModel::image_path));
    }
    bool operator==(const QuestionModel& other) const {
        return text == other.text && type == other.type && order == other.order &&
               choices == other.choices && answers == other.answers && anchor == other.anchor &&
               score == other.score && image_name == other.image_name &&
               image_path == other.image_path;
    }
};

struct QuestionCollectionModel : JSONSerializeable<QuestionCollectionModel> {
    bool questions_available = false;
    std::vector<QuestionModel> questions;
    int question_time_limit_minutes = 0;

    static constexpr auto Fields() {
        return std::make_tuple(
            Field("questions_available", &QuestionCollectionModel::questions_available),
            Field("questions", &QuestionCollectionModel::questions),
            Field("question_time_limit_minutes",
                  &QuestionCollectionModel::question_time_limit_minutes));
    }
    bool operator==(const QuestionCollectionModel&) const = default;
};

}  // namespace orvana
