// The lesson checks. The scene document's keys and types come from the viewer's records
// (record_check.h over SceneModel); what the viewer then does with the values (which kinds it
// places, how it matches media and quiz questions to interactions) is checked here on the tree.
#include "tools/lesson_check/lesson_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "backend/content_store.h"
#include "backend/storage_files.h"
#include "backend/untrusted_json.h"
#include "engine/codec/safe_path.h"
#include "src/scene_loading/scene_model.h"
#include "tools/lesson_check/record_check.h"

namespace orvana::lesson_check {
namespace {

namespace fs = std::filesystem;
using backend::JsonFileProblems;
using backend::SceneRecord;
using engine::JsonPath;
using nlohmann::json;
using Severity = ContentProblem::Severity;

// Checks the lessons of a data directory and gathers what it finds in one report. CheckLessons
// reads content.json, then gives each chosen scene to a LessonChecker, which reads the scene's
// Viewer.json under size and nesting limits, checks its values and returns the problems. What the
// document and content.json disagree on in the quiz is placed in content.json instead, so those
// problems collect separately. The information popups found in the document are the link between
// the two halves. At the end the groups are joined in a fixed order, unlisted folders are added
// when all lessons were asked for, and errors and warnings are counted.
constexpr const char* kUserData = "orvana-lab/UserData";

// Gives null both for a missing key and for a value that is no object, so callers can pass list
// entries of any type. The pointer leads into the tree and lasts only as long as the tree does.
const json* Member(const json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The value at `key` when it has the type the viewer reads there; a value of another type has
// been reported by the record check already.
const std::string* TextAt(const json& object, std::string_view key) {
    const json* value = Member(object, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// Accepts only numbers stored as integers: 3 gives a value, while 3.0 and "3" give nothing.
std::optional<long long> WholeAt(const json& object, std::string_view key) {
    const json* value = Member(object, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<long long>();
}

// Falls back to one shared empty list, which lives as long as the program, so the reference stays
// valid and callers can loop without a test.
const json& ListAt(const json& object, std::string_view key) {
    static const json kEmpty = json::array();
    const json* value = Member(object, key);
    return value && value->is_array() ? *value : kEmpty;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Reads a scene document under the viewer's limits (no NUL, nesting, values), then its syntax;
// the top level must be an object.
bool ParseSceneDocument(std::string_view text, json& out, JsonFileProblems& problems) {
    // Comes before the other readings, so that the refusal can name the exact offset of the NUL
    // byte.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        problems.AddRefusal(nul, "NUL byte in JSON text");
        return false;
    }
    std::size_t values = 0;
    // The callback counts values as the text is scanned and returns false on the first one above
    // the limit, which ends the scan as Stopped. A document with exactly kMaxJsonValues values
    // therefore passes. No tree exists yet, so an oversized document costs no memory for one.
    const auto scan = engine::ScanJsonValues(
        text, kMaxJsonDepth,
        [&](const JsonPath&, const engine::JsonValuePlace&) { return ++values <= kMaxJsonValues; });
    if (scan.end == engine::JsonScanResult::End::TooDeep) {
        problems.AddRefusal(scan.offset,
                            "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return false;
    }
    if (scan.end == engine::JsonScanResult::End::Stopped) {
        problems.AddRefusal(scan.offset, "more than " + std::to_string(kMaxJsonValues) + " values");
        return false;
    }
    // Only a text that kept to both limits is turned into a tree; here its syntax is judged.
    if (backend::JsonRefusal refusal;
        !backend::ParseUntrustedJson(text, out, refusal, kMaxJsonDepth)) {
        problems.AddRefusal(refusal.offset, refusal.words);
        return false;
    }
    // The checks that follow look up members by key, so a list or a bare number at the top would
    // yield nothing to examine.
    if (!out.is_object()) {
        problems.AddAt(Severity::Error, 0, "the top level must be an object");
        return false;
    }
    return true;
}

// What the checks of one lesson's document tell the checks of content.json.
struct DocumentFacts {
    // Stays false when the document was refused. CheckLesson then skips the quiz, since with no
    // popups known every question would be reported as dropped.
    bool read = false;
    std::set<long long> popups;  // ids of the information popups
};

// One checker serves all the lessons of a run and carries nothing from one to the next. It keeps
// references to the content store and the options, so both must outlive it.
class LessonChecker {
public:
    LessonChecker(const fs::path& data_dir, const backend::ContentStore& content,
                  const LessonCheckOptions& options)
        : data_dir_(data_dir),
          storage_(data_dir / "storage"),
          content_(content),
          options_(options) {}

    // Problems of Viewer.json are returned, while those of the quiz go to content_problems, whose
    // positions refer to content.json. The index must be the scene's position in the list of that
    // file, because the quiz paths are built from it.
    std::vector<ContentProblem> CheckLesson(const SceneRecord& scene, std::size_t index,
                                            JsonFileProblems& content_problems) {
        std::vector<ContentProblem> found;
        const fs::path document = Shown(scene, "Viewer.json");
        const auto file = storage_.Resolve(scene.DocumentPath());
        // This wording stands when Resolve finds no file, as nothing is read in that case.
        std::string why = "is missing";
        std::optional<std::string> text;
        if (file)
            text = backend::StorageFiles::ReadRegularFile(*file, kMaxSceneDocumentBytes, why);
        if (!text) {
            found.push_back({Severity::Error,
                             document.string(),
                             {},
                             "cannot be read (" + why + "): the lesson cannot be opened"});
            return found;
        }
        JsonFileProblems problems(document.string(), *text, kMaxJsonDepth);
        const DocumentFacts facts = CheckDocument(scene, *text, problems);
        if (facts.read)
            CheckQuiz(scene, index, facts, content_problems);
        return problems.Take();
    }

private:
    // Builds a path for messages only, without looking at the disk; whether a file is there is
    // answered by InFolder through the storage.
    fs::path Shown(const SceneRecord& scene, std::string_view file) const {
        return data_dir_ / "storage" / kUserData / scene.owner_uid / scene.name / file;
    }

    bool InFolder(const SceneRecord& scene, const std::string& file) const {
        return storage_.Resolve({"orvana-lab", "UserData", scene.owner_uid, scene.name, file})
            .has_value();
    }

    // Parses the document, checks its records, then its contents. A refused document returns at
    // once with read still false. The order of the content checks decides only the order of the
    // messages, but CheckInteractions must have run before the facts are used for the quiz.
    DocumentFacts CheckDocument(const SceneRecord& scene, std::string_view text,
                                JsonFileProblems& problems) {
        DocumentFacts facts;
        json document;
        if (!ParseSceneDocument(text, document, problems))
            return facts;
        // Set before the records are checked, so a document with wrongly typed values still has
        // its quiz compared.
        facts.read = true;
        CheckRecord<SceneModel>(document, JsonPath(), problems);
        // A missing uid, or one that is not text, passes this comparison silently.
        if (const std::string* uid = TextAt(document, "uid"); uid && *uid != scene.uid) {
            problems.Warning(JsonPath().Key("uid"),
                             "is " + Quoted(*uid) + " but content.json gives the scene " +
                                 Quoted(scene.uid) + "; portals and quizzes use content.json's");
        }
        const json* assets = Member(document, "assets");
        // The document counts as read even without assets, so its set of popups is empty and each
        // quiz question will be reported as having no anchor.
        if (!assets || !assets->is_object())
            return facts;
        const JsonPath at = JsonPath().Key("assets");
        for (const auto& [list, cap] : {std::pair{"objects", kMaxSceneObjects},
                                        std::pair{"interactions", kMaxSceneInteractions}}) {
            // Exactly the cap is allowed, one more is an error. The entries are still checked
            // afterwards, so the author sees the other problems in the same run.
            if (const std::size_t count = ListAt(*assets, list).size(); count > cap) {
                problems.Error(at.Key(list), "holds " + std::to_string(count) +
                                                 " entries, more than the " + std::to_string(cap) +
                                                 " a scene may have: the viewer refuses the "
                                                 "document");
            }
        }
        CheckIds(*assets, at, problems);
        CheckObjects(*assets, at, problems);
        CheckInteractions(*assets, at, facts, problems);
        CheckMusicAndSky(*assets, at, problems);
        CheckMedia(scene, *assets, at, problems);
        return facts;
    }

    // Ids are unique within the document: stand points, media and quizzes refer to items by them.
    void CheckIds(const json& assets, const JsonPath& at, JsonFileProblems& problems) {
        // One map covers both lists, so an object and an interaction with the same id collide as
        // well.
        std::map<long long, JsonPath> seen;
        for (const char* list : {"objects", "interactions"}) {
            const json& items = ListAt(assets, list);
            for (std::size_t i = 0; i < items.size(); ++i) {
                const JsonPath item = at.Key(list).Index(i);
                const auto id = WholeAt(items[i], "id");
                if (!id)
                    continue;
                // emplace leaves an existing entry alone, so later duplicates all point to the
                // first holder. If objects[0] and interactions[2] both have id 7, the warning sits
                // at the interaction and names the object.
                if (const auto [first, fresh] = seen.emplace(*id, item); !fresh) {
                    problems.Warning(item.Key("id"), std::to_string(*id) + " is also the id of " +
                                                         first->second.Display());
                }
            }
        }
    }

    // An empty problem means that the archive had what was asked for. Otherwise about_name decides
    // whether the message is placed at the name or at the sourcePath, and outcome adds what the
    // viewer does as a result.
    static void Report(const ArchiveShelf::Answer& answer, const JsonPath& item,
                       std::string_view outcome, JsonFileProblems& problems) {
        if (!answer.problem.empty()) {
            problems.Error(item.Key(answer.about_name ? "name" : "sourcePath"),
                           answer.problem + ": " + std::string(outcome));
        }
    }

    // Only a missing key is reported. An entry that is not an object is passed over, as it has no
    // keys to miss.
    void RequireScale(const json& item, const JsonPath& path, JsonFileProblems& problems) {
        if (item.is_object() && !Member(item, "scale")) {
            problems.Warning(path,
                             "has no \"scale\": the viewer reads (0, 0, 0), which shrinks it "
                             "to nothing");
        }
    }

    void CheckObjects(const json& assets, const JsonPath& at, JsonFileProblems& problems) {
        const json& objects = ListAt(assets, "objects");
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const json& object = objects[i];
            const JsonPath path = at.Key("objects").Index(i);
            RequireScale(object, path, problems);
            const std::string* source = TextAt(object, "sourcePath");
            const std::string* name = TextAt(object, "name");
            // An empty path is reported at its own key, a missing or wrongly typed one at the
            // whole entry, where there is no usable value to point to.
            if (!source || source->empty()) {
                problems.Error(
                    source ? path.Key("sourcePath") : path,
                    "names no archive (\"sourcePath\" is empty): the object is left out");
                continue;
            }
            // The archives are optional: without them the lesson is checked but nothing is looked
            // up inside archives. The lookup also needs a name, because it searches for one object
            // within the archive.
            if (options_.archives && name)
                Report(options_.archives->FindObject(*source, *name), path,
                       "the object is left out", problems);
        }
    }

    // Judges each interaction by its kind and records the popups in facts for the later quiz
    // check. An entry that the viewer would skip is left after its first problem, so it is neither
    // recorded as a popup nor asked for a scale.
    void CheckInteractions(const json& assets, const JsonPath& at, DocumentFacts& facts,
                           JsonFileProblems& problems) {
        const json& interactions = ListAt(assets, "interactions");
        // Collected before the loop, so that each link of a stand point can be tested with one
        // lookup.
        std::set<long long> object_ids;
        for (const json& object : ListAt(assets, "objects")) {
            if (const auto id = WholeAt(object, "id"))
                object_ids.insert(*id);
        }
        std::map<int, JsonPath> stand_points;
        for (std::size_t i = 0; i < interactions.size(); ++i) {
            const json& item = interactions[i];
            const JsonPath path = at.Key("interactions").Index(i);
            const auto type = WholeAt(item, "Type");
            // An entry without a whole-number id is treated as id 0 here, and a popup is then
            // recorded under 0; CheckIds passes over such an entry instead.
            const auto id = WholeAt(item, "id").value_or(0);
            if (!type)
                continue;
            // Has to come before the lookup below: the number is used as an index into
            // kInteractionKinds, and a negative one such as -1 would become a huge index when
            // cast.
            if (*type < 0 || *type >= static_cast<long long>(kInteractionKinds.size())) {
                problems.Error(path.Key("Type"), std::to_string(*type) +
                                                     " is not an interaction kind (0 to 7 are "
                                                     "placed): the entry is skipped");
                continue;
            }
            const InteractionKindInfo& kind = kInteractionKinds[static_cast<std::size_t>(*type)];
            // An empty template path marks a kind that is not placed from this list, so its data
            // is not examined either.
            if (kind.templatePath.empty()) {
                problems.Warning(path.Key("Type"),
                                 std::to_string(*type) + " (" + std::string(kind.description) +
                                     ") is never placed from \"interactions\": the viewer "
                                     "attaches it to objects itself, and skips this entry");
                continue;
            }
            RequireScale(item, path, problems);
            const std::string* data = TextAt(item, "data");
            switch (kind.kind) {
                case InteractionKind::PopupInfo:
                    facts.popups.insert(id);
                    break;
                case InteractionKind::StandPoint: {
                    // Without data the index is -1. Negative results take no part in the duplicate
                    // test, so several stand points without an index do not clash with each other.
                    const int index = data ? InteractionModel::StandPointIndexOf(*data) : -1;
                    if (index >= 0) {
                        if (const auto [first, fresh] = stand_points.emplace(index, path); !fresh) {
                            problems.Error(path.Key("data"),
                                           "stand point index " + std::to_string(index) +
                                               " is also the index of " + first->second.Display());
                        }
                    }
                    const json& linked = ListAt(item, "LinkedObjectModel");
                    for (std::size_t k = 0; k < linked.size(); ++k) {
                        // Entries that are not whole numbers are passed over, since only a number
                        // can be compared with the object ids.
                        if (linked[k].is_number_integer() &&
                            !object_ids.count(linked[k].get<long long>())) {
                            problems.Warning(path.Key("LinkedObjectModel").Index(k),
                                             "names no object of \"objects\"");
                        }
                    }
                    break;
                }
                case InteractionKind::Portal:
                    // A portal without text data gets no message here; only a uid that
                    // content.json does not know is reported.
                    if (data && !content_.Scene(*data)) {
                        problems.Warning(path.Key("data"),
                                         Quoted(*data) +
                                             " is not the uid of a scene of "
                                             "content.json: the portal leads nowhere");
                    }
                    break;
                case InteractionKind::CustomImage:
                    if (!HasImageSet(assets, id)) {
                        problems.Warning(path,
                                         "is a gallery, but no \"customImages\" set has "
                                         "\"interactionID\" " +
                                             std::to_string(id) + ": it shows nothing");
                    }
                    break;
                case InteractionKind::UploadedVideo:
                case InteractionKind::UploadedVideo360:
                    if (!HasVideoFor(assets, id)) {
                        problems.Warning(path,
                                         "plays an uploaded video, but no "
                                         "\"uploadedVideos\" file name contains its id " +
                                             std::to_string(id));
                    }
                    break;
                // The remaining kinds have no link to other parts of the lesson that is checked
                // here.
                default:
                    break;
            }
        }
    }

    // A set without a whole interactionID yields an empty optional, which never equals an id, so
    // it cannot stand in for the gallery's set.
    static bool HasImageSet(const json& assets, long long id) {
        const json& sets = ListAt(assets, "customImages");
        return std::any_of(sets.begin(), sets.end(),
                           [&](const json& set) { return WholeAt(set, "interactionID") == id; });
    }

    // Searches for the digits anywhere in the name: id 12 is found in "clip12.mp4" and equally in
    // "312.mp4".
    static bool HasVideoFor(const json& assets, long long id) {
        const json& videos = ListAt(assets, "uploadedVideos");
        return std::any_of(videos.begin(), videos.end(), [&](const json& video) {
            const std::string* name = TextAt(video, "videoIDName");
            return name && name->find(std::to_string(id)) != std::string::npos;
        });
    }

    void CheckMusicAndSky(const json& assets, const JsonPath& at, JsonFileProblems& problems) {
        // Only the first piece of music plays; an empty name means none.
        const json& music = ListAt(assets, "bgms");
        if (!music.empty()) {
            // Entries after the first are not looked at, whatever they hold.
            const std::string* name = TextAt(music[0], "name");
            const std::string* source = TextAt(music[0], "sourcePath");
            const JsonPath path = at.Key("bgms").Index(0);
            if (name && !name->empty()) {
                if (!source || source->empty()) {
                    problems.Error(path, "has a name but no \"sourcePath\": no music plays");
                } else if (options_.archives) {
                    Report(options_.archives->FindMusic(*source, *name), path, "no music plays",
                           problems);
                }
            }
        }
        // A sky with a name but no "sourcePath" keeps the current sky, as the format says.
        if (const json* sky = Member(assets, "sky")) {
            const std::string* name = TextAt(*sky, "name");
            const std::string* source = TextAt(*sky, "sourcePath");
            // The lookup happens only for a named sky that is not a default one, has a source, and
            // can be searched for because archives were given. A failed condition means no
            // message.
            if (name && !name->empty() && !SkyModel::SelectsDefaultSkyName(*name) && source &&
                !source->empty() && options_.archives) {
                Report(options_.archives->FindSky(*source, *name), at.Key("sky"),
                       "the sky stays blank", problems);
            }
        }
    }

    // A media file name: one file name of the lesson's folder, there.
    void RequireMediaFile(const SceneRecord& scene, const json& entry, const char* key,
                          const JsonPath& path, JsonFileProblems& problems) {
        const std::string* name = TextAt(entry, key);
        if (!name)
            return;
        const JsonPath at = path.Key(key);
        // The order of the cases matters: the folder is searched only for a name that
        // SafePathComponent leaves unchanged. A name such as "a/b.png" is reported for its form
        // and never looked up.
        if (name->empty()) {
            problems.Error(at, "is empty: no file is named");
        } else if (const std::string safe = engine::SafePathComponent(*name); safe != *name) {
            problems.Error(at, Quoted(*name) +
                                   " is not one file name (no \"/\", \"\\\", control "
                                   "characters or leading dots); the device keeps "
                                   "it as " +
                                   Quoted(safe));
        } else if (!InFolder(scene, *name)) {
            problems.Error(
                at, Quoted(*name) + " is not in the lesson's folder " + Shown(scene, "").string());
        }
    }

    // Goes through recordings, videos and image sets, which differ only in the key that holds the
    // file name. Image sets hold a list of files each and are tied to a gallery by interactionID,
    // so they are also checked for duplicates.
    void CheckMedia(const SceneRecord& scene, const json& assets, const JsonPath& at,
                    JsonFileProblems& problems) {
        const json& recordings = ListAt(assets, "recordedAudios");
        for (std::size_t i = 0; i < recordings.size(); ++i) {
            RequireMediaFile(scene, recordings[i], "audioIDName", at.Key("recordedAudios").Index(i),
                             problems);
        }
        const json& videos = ListAt(assets, "uploadedVideos");
        for (std::size_t i = 0; i < videos.size(); ++i) {
            RequireMediaFile(scene, videos[i], "videoIDName", at.Key("uploadedVideos").Index(i),
                             problems);
        }
        const json& sets = ListAt(assets, "customImages");
        std::map<long long, JsonPath> galleries;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const JsonPath path = at.Key("customImages").Index(i);
            if (const auto id = WholeAt(sets[i], "interactionID")) {
                // The first set of an id is the one that counts, as emplace does not replace it.
                // The files of a repeated set are still checked below.
                if (const auto [first, fresh] = galleries.emplace(*id, path); !fresh) {
                    problems.Warning(path.Key("interactionID"),
                                     std::to_string(*id) + " already has its set at " +
                                         first->second.Display() + ": this one is not loaded");
                }
            }
            const json& images = ListAt(sets[i], "imageModel");
            for (std::size_t k = 0; k < images.size(); ++k) {
                RequireMediaFile(scene, images[k], "imageName", path.Key("imageModel").Index(k),
                                 problems);
            }
        }
    }

    // The quiz lives in content.json; its questions are shown on the lesson's popups.
    void CheckQuiz(const SceneRecord& scene, std::size_t index, const DocumentFacts& facts,
                   JsonFileProblems& content_problems) {
        if (!scene.quiz)
            return;
        // Starts the path at the scene's position, so that each message can be placed at the right
        // question in content.json.
        const JsonPath quiz = JsonPath().Key("scenes").Index(index).Key("quiz");
        for (std::size_t i = 0; i < scene.quiz->questions.size(); ++i) {
            const backend::QuestionRecord& question = scene.quiz->questions[i];
            const JsonPath path = quiz.Key("questions").Index(i);
            // An anchor must be the id of a popup in this lesson; the id of another interaction or
            // of an object does not count.
            if (!facts.popups.count(question.anchor)) {
                content_problems.Error(path.Key("anchor"),
                                       std::to_string(question.anchor) +
                                           " is the id of no information popup (Type 0) in the "
                                           "lesson's Viewer.json: the question is dropped");
            }
            // Three conditions lead to the message: an image is named, the name is a plain file
            // name, and the folder lacks it. An empty name means a question without an image, and
            // a name that SafePathComponent would change gets no message here.
            if (!question.image_name.empty() &&
                engine::SafePathComponent(question.image_name) == question.image_name &&
                !InFolder(scene, question.image_name)) {
                content_problems.Error(path.Key("image_name"),
                                       Quoted(question.image_name) +
                                           " is not in the lesson's folder " +
                                           Shown(scene, "").string());
            }
        }
    }

    fs::path data_dir_;
    backend::StorageFiles storage_;
    // A reference, as is the options member below: CheckLessons holds both for the whole life of
    // the checker.
    const backend::ContentStore& content_;
    const LessonCheckOptions& options_;
};

// Lesson folders holding a Viewer.json that content.json does not list: no student sees them.
void FindUnlisted(const fs::path& data_dir, const backend::ContentStore& content,
                  std::vector<ContentProblem>& problems) {
    // With an error code the directory functions report failures without throwing. If the storage
    // folder is missing, the loop does not run and nothing is reported.
    std::error_code error;
    const fs::path root = data_dir / "storage" / kUserData;
    std::vector<fs::path> documents;
    for (fs::directory_iterator owner(root, error), end; !error && owner != end;
         owner.increment(error)) {
        // Each owner has a separate code, so a plain file or an unreadable folder among the owners
        // ends only its own inner loop.
        std::error_code inner;
        for (fs::directory_iterator scene(owner->path(), inner); !inner && scene != end;
             scene.increment(inner)) {
            if (fs::is_regular_file(scene->path() / "Viewer.json", inner))
                documents.push_back(scene->path());
        }
    }
    // Directory order is unspecified, so sorting keeps the report the same from run to run.
    std::sort(documents.begin(), documents.end());
    for (const fs::path& folder : documents) {
        const std::string owner = folder.parent_path().filename().string();
        const std::string name = folder.filename().string();
        const auto& scenes = content.Scenes();
        // Owner and name must both match: a folder "Intro" of one owner is not covered by a listed
        // "Intro" of another.
        if (std::none_of(scenes.begin(), scenes.end(), [&](const SceneRecord& scene) {
                return scene.owner_uid == owner && scene.name == name;
            })) {
            problems.push_back({Severity::Warning,
                                (folder / "Viewer.json").string(),
                                {},
                                "is not listed in content.json's \"scenes\": no student can open "
                                "it"});
        }
    }
}

}  // namespace

LessonCheckReport CheckLessons(const std::filesystem::path& data_dir,
                               const LessonCheckOptions& options) {
    LessonCheckReport report;
    const fs::path content_file = data_dir / "content.json";
    const backend::ContentStore content =
        backend::ContentStore::Read(content_file, content_file.string(), report.problems);
    // Taken now, while the list holds only what reading content.json produced, so errors found
    // later in lessons do not count as content errors.
    report.content_errors = backend::HasErrors(report.problems);

    // Cross-checks placed in content.json, read again for their positions.
    std::string why;
    const std::string content_text = backend::StorageFiles::ReadRegularFile(
                                         content_file, backend::ContentStore::kMaxContentBytes, why)
                                         .value_or(std::string());
    JsonFileProblems content_problems(content_file.string(), content_text, backend::kMaxJsonDepth);
    std::vector<ContentProblem> lessons;
    // Created after content and in the same scope, so the references it keeps remain valid until
    // it is gone.
    LessonChecker checker(data_dir, content, options);

    const auto& scenes = content.Scenes();
    // Starts as true when no scene was named, so that the message about an unknown scene can
    // appear only for a named one.
    bool named_found = options.scene.empty();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const SceneRecord& scene = scenes[i];
        // A named scene is matched as owner and name joined by a slash, so "u1/Intro" picks the
        // scene Intro of owner u1. Skipped scenes still advance i, which keeps the positions in
        // messages correct.
        if (!options.scene.empty() && options.scene != scene.owner_uid + "/" + scene.name)
            continue;
        // Set before the folder names are tested, so a listed scene with an unusable name is not
        // reported as unlisted as well.
        named_found = true;
        // A name that cannot be a folder has been reported; it has no document to check.
        if (!backend::StorageFiles::IsSafeSegment(scene.name) ||
            !backend::StorageFiles::IsSafeSegment(scene.owner_uid))
            continue;
        const auto& users = content.Users();
        // An unknown owner is only a warning, and the lesson is checked all the same.
        if (std::none_of(users.begin(), users.end(),
                         [&](const backend::UserRecord& u) { return u.uid == scene.owner_uid; })) {
            content_problems.Warning(JsonPath().Key("scenes").Index(i).Key("owner_uid"),
                                     Quoted(scene.owner_uid) + " is not a user of \"users\"");
        }
        std::vector<ContentProblem> found = checker.CheckLesson(scene, i, content_problems);
        lessons.insert(lessons.end(), found.begin(), found.end());
        // Counts the lessons handed to the checker, including those whose document could not be
        // read, but not those left out above.
        ++report.lessons;
    }
    if (!named_found) {
        report.problems.push_back({Severity::Error,
                                   content_file.string(),
                                   {},
                                   "lists no scene " + Quoted(options.scene) +
                                       " (AUTHOR/NAME: the owner_uid and the name)"});
    }
    // Quiz and owner problems have gathered over all scenes. They are added before the lesson
    // problems, which keeps the messages about content.json together.
    std::vector<ContentProblem> cross = content_problems.Take();
    report.problems.insert(report.problems.end(), cross.begin(), cross.end());
    report.problems.insert(report.problems.end(), lessons.begin(), lessons.end());
    // With content.json broken, every folder would look unlisted.
    if (options.scene.empty() && !report.content_errors)
        FindUnlisted(data_dir, content, report.problems);
    // Runs after the last group is added, so the two counts cover the whole report.
    for (const ContentProblem& problem : report.problems)
        ++(problem.IsError() ? report.errors : report.warnings);
    return report;
}

// Gives one line such as "1 error, 0 warnings in 3 lessons".
std::string Summary(const LessonCheckReport& report) {
    auto count = [](std::size_t n, const char* word) {
        // Only a count of exactly 1 leaves off the s; zero takes it too.
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return count(report.errors, "error") + ", " + count(report.warnings, "warning") + " in " +
           count(report.lessons, "lesson");
}

}  // namespace orvana::lesson_check
