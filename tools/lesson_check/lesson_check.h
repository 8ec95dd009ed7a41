// Checks the lessons of a content folder (the folder orvana-backend serves) the way the viewer
// will read them, and lists every problem at once with its file, line and column: content.json,
// each lesson's Viewer.json against the viewer's own records, its interaction kinds, stand
// points, media files and quiz anchors, and (given an archive shelf) every asset its objects,
// music and sky name. orvana-pack validate and orvana-backend's start-up both run it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backend/content_problems.h"

namespace orvana::lesson_check {

using backend::ContentProblem;

// The packed archives a lesson's assets come from, looked up as the viewer does: the archive a
// "sourcePath" names must be in the manifest and hold an asset of the kind, by the "name".
class ArchiveShelf {
public:
    // Empty `problem` when the asset is there; else what is wrong, written to follow the key at
    // fault: the "name" (`about_name`) or the "sourcePath".
    struct Answer {
        std::string problem;
        bool about_name = false;
    };

    virtual ~ArchiveShelf() = default;
    // An object's model.
    virtual Answer FindObject(std::string_view sourcePath, std::string_view name) const = 0;
    // The first music entry's audio clip.
    virtual Answer FindMusic(std::string_view sourcePath, std::string_view name) const = 0;
    // The sky's material.
    virtual Answer FindSky(std::string_view sourcePath, std::string_view name) const = 0;
};

struct LessonCheckOptions {
    // "AUTHOR/NAME" (the owner's uid and the scene's name): that lesson only; empty: all.
    std::string scene;
    // Null: the assets of objects, music and skies are not looked up.
    const ArchiveShelf* archives = nullptr;
};

struct LessonCheckReport {
    std::vector<ContentProblem> problems;
    std::size_t lessons = 0;  // lessons whose documents were checked
    std::size_t errors = 0;
    std::size_t warnings = 0;
    // content.json itself has errors (those that stop orvana-backend from starting).
    bool content_errors = false;
};

// The viewer refuses a scene document larger than this (as it downloads), and one with more
// objects or interactions than these.
inline constexpr std::size_t kMaxSceneDocumentBytes = std::size_t(16) << 20;
inline constexpr std::size_t kMaxSceneObjects = 1000;
inline constexpr std::size_t kMaxSceneInteractions = 2000;

// Files are named by `data_dir` joined with their place in it ("lesson/content.json").
LessonCheckReport CheckLessons(const std::filesystem::path& data_dir,
                               const LessonCheckOptions& options = {});

// "2 errors, 1 warning in 3 lessons".
std::string Summary(const LessonCheckReport& report);

}  // namespace orvana::lesson_check
