// The viewing statistics of one scene visit as the viewer posts them: the visit's length, what
// was looked at from each stand point, the branded videos watched, the stand point visits in
// order and the time spent on each quiz question. Durations are milliseconds.
#pragma once

#include <string>
#include <vector>

#include "src/records/json_serializable.h"
#include "src/scene_loading/orvana_scene_behavior.h"

namespace orvana {

// One video's viewing record. The length of the video and the time it was seen are separate
// values, and nothing here limits the second to the first.
struct OrvanaSceneYoutube : JSONSerializeable<OrvanaSceneYoutube> {
    std::string videoName;
    std::string url;
    double video_duration = 0;
    double seen_duration = 0;

    // The strings are the JSON keys and the pointers name the members behind them, so a member can
    // be renamed without changing the posted data as long as its string stays.
    static constexpr auto Fields() {
        return std::make_tuple(Field("videoName", &OrvanaSceneYoutube::videoName),
                               Field("url", &OrvanaSceneYoutube::url),
                               Field("video_duration", &OrvanaSceneYoutube::video_duration),
                               Field("seen_duration", &OrvanaSceneYoutube::seen_duration));
    }
    // The defaulted comparison covers all members and compares durations exactly, without
    // tolerance for rounding.
    bool operator==(const OrvanaSceneYoutube&) const = default;
};

// Has the same shape as OrvanaSceneYoutube except that the title is posted under "name" instead of
// "videoName", so the two are not interchangeable for a reader of the JSON.
struct OrvanaSceneYoutube360 : JSONSerializeable<OrvanaSceneYoutube360> {
    std::string name;
    std::string url;
    double video_duration = 0;
    double seen_duration = 0;

    static constexpr auto Fields() {
        return std::make_tuple(Field("name", &OrvanaSceneYoutube360::name),
                               Field("url", &OrvanaSceneYoutube360::url),
                               Field("video_duration", &OrvanaSceneYoutube360::video_duration),
                               Field("seen_duration", &OrvanaSceneYoutube360::seen_duration));
    }
    bool operator==(const OrvanaSceneYoutube360&) const = default;
};

// One visit to a stand point, so the same id can occur more than once. Going to index 2, then 0,
// then 2 again gives the ids 3, 1, 3 with the orders 1, 2, 3.
struct OrvanaSceneStandpoint : JSONSerializeable<OrvanaSceneStandpoint> {
    int id = 0;     // the stand point number: its index + 1
    int order = 0;  // 1-based position in the visit sequence
    double sp_duration = 0;
    std::vector<std::string> objects;  // the stand point's brand names

    static constexpr auto Fields() {
        return std::make_tuple(Field("id", &OrvanaSceneStandpoint::id),
                               Field("order", &OrvanaSceneStandpoint::order),
                               Field("sp_duration", &OrvanaSceneStandpoint::sp_duration),
                               Field("objects", &OrvanaSceneStandpoint::objects));
    }
    bool operator==(const OrvanaSceneStandpoint&) const = default;
};

// The question's number and its order are stored separately, so the position in the list need not
// carry either of them.
struct OrvanaSceneQuestion : JSONSerializeable<OrvanaSceneQuestion> {
    int question_number = 0;
    int order = 0;
    double question_duration = 0;

    static constexpr auto Fields() {
        return std::make_tuple(Field("question_number", &OrvanaSceneQuestion::question_number),
                               Field("order", &OrvanaSceneQuestion::order),
                               Field("question_duration", &OrvanaSceneQuestion::question_duration));
    }
    bool operator==(const OrvanaSceneQuestion&) const = default;
};

// The total is a stored value of its own; it is not computed from the questions, so whoever fills
// the record must set both.
struct OrvanaSceneQuiz : JSONSerializeable<OrvanaSceneQuiz> {
    std::vector<OrvanaSceneQuestion> questions;
    double total_quiz_duration = 0;

    static constexpr auto Fields() {
        return std::make_tuple(Field("questions", &OrvanaSceneQuiz::questions),
                               Field("total_quiz_duration", &OrvanaSceneQuiz::total_quiz_duration));
    }
    bool operator==(const OrvanaSceneQuiz&) const = default;
};

// The root of the posted record. A new one has empty strings and lists and zero durations, and its
// quiz is a plain member rather than an optional one, so an untouched quiz has no questions and a
// total of 0.
struct OrvanaSceneData : JSONSerializeable<OrvanaSceneData> {
    std::string name;
    std::string classroom_uid;
    double duration = 0;
    std::vector<OrvanaSceneBehavior> behaviors;
    std::vector<OrvanaSceneYoutube> youtube;
    std::vector<OrvanaSceneYoutube360> youtube360;
    std::vector<OrvanaSceneStandpoint> standpoint;
    OrvanaSceneQuiz quiz;

    // A new member has to be added here as well: the defaulted comparison picks it up by itself,
    // but this list does not. The nested records bring their own Fields().
    static constexpr auto Fields() {
        return std::make_tuple(Field("name", &OrvanaSceneData::name),
                               Field("classroom_uid", &OrvanaSceneData::classroom_uid),
                               Field("duration", &OrvanaSceneData::duration),
                               Field("behaviors", &OrvanaSceneData::behaviors),
                               Field("youtube", &OrvanaSceneData::youtube),
                               Field("youtube360", &OrvanaSceneData::youtube360),
                               Field("standpoint", &OrvanaSceneData::standpoint),
                               Field("quiz", &OrvanaSceneData::quiz));
    }
    bool operator==(const OrvanaSceneData&) const = default;
};

}  // namespace orvana
