// Fuzz target: orvana-pack's lesson checker and its .gltf packer. The bytes are a lesson's scene
// document (beside a fixed content.json), then content.json (beside a fixed document), then a
// .gltf in a folder of one buffer, one picture and a link that leads out of it. The checker
// reports what it finds with places inside the file; the packer reads only the folder's files and
// gives a model the viewer's reader takes or refuses cleanly.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/model_loader.h"
#include "engine/core/log.h"
#include "tools/lesson_check/lesson_check.h"
#include "tools/orvana-pack/gltf_embed.h"
#include "tools/orvana-pack/validate.h"

namespace fs = std::filesystem;

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Two lessons (the fuzzed one, and one its portals may lead to), a classroom and a quiz.
constexpr const char* kContent = R"({"users": [{"uid": "guru", "name": "Bu Guru"}],
  "classrooms": [{"uid": "kls", "name": "Kelas", "owner_uid": "guru", "code": "123456",
                  "scenes": ["scn-kubus", "scn-bola"]}],
  "scenes": [{"uid": "scn-kubus", "name": "Kubus", "owner_uid": "guru", "author": "Bu Guru",
              "quiz": {"questions": [{"text": "Berapa sisi?", "choices": ["4", "6"],
                                      "answers": [1], "anchor": 101}]}},
             {"uid": "scn-bola", "name": "Bola", "owner_uid": "guru", "author": "Bu Guru"}]
})";

constexpr const char* kDocument = R"({"name": "Kubus", "uid": "scn-kubus", "owner_uid": "guru",
  "author": "Bu Guru", "assets": {
  "objects": [{"id": 201, "name": "Cube", "sourcePath": "Models/Cube.prefab"}],
  "interactions": [{"id": 101, "name": "Titik", "Type": 0, "data": "Enam sisi."},
                   {"id": 111, "name": "Titik", "Type": 1, "data": "0"}],
  "bgms": [{"name": "Tune", "sourcePath": "Music/Tune.mp3"}]}})";

// Two content folders (one whose document is fuzzed, one whose content.json is) and a model
// folder, made once a process and removed at exit.
struct Folders {
    fs::path root =
        fs::temp_directory_path() / ("orvana-fuzz-lesson-" + std::to_string(::getpid()));
    fs::path document_data = root / "document";
    fs::path content_data = root / "content";
    fs::path model = root / "model" / "Model.gltf";
    std::unique_ptr<orvana::lesson_check::ArchiveShelf> shelf;

    Folders() {
        Write(document_data / "content.json", kContent);
        Write(content_data / "storage/orvana-lab/UserData/guru/Kubus/Viewer.json", kDocument);
        const fs::path folder = model.parent_path();
        Write(folder / "mesh.bin", std::string(96, '\1'));
        Write(folder / "textures" / "tex.png", "\x89PNG\r\n\x1a\n");
        Write(root / "outside.bin", "outside the model's folder");
        fs::create_symlink("../outside.bin", folder / "link.bin");
        shelf = orvanapack::OpenArchiveShelf(fs::path(ORVANA_SOURCE_DIR) /
                                             "data/sample/storage/orvana-lab/AssetBundles/v1/"
                                             "Android");
    }
    ~Folders() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

// The problems are counted as listed, and those of the fuzzed file lie on its lines.
void CheckLessons(const fs::path& data, std::string_view file, const std::string& text,
                  const Folders& folders) {
    orvana::lesson_check::LessonCheckOptions options;
    options.archives = folders.shelf.get();
    const auto report = orvana::lesson_check::CheckLessons(data, options);
    Require(report.errors + report.warnings == report.problems.size());
    const auto lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    for (const auto& problem : report.problems) {
        if (problem.file.ends_with(file))
            Require(problem.at.line <= lines);
        problem.ToString();
    }
    orvana::lesson_check::Summary(report);
}

void CheckModel(const std::string& text, const Folders& folders) {
    const auto embedded = orvanapack::EmbedGltf(folders.model, text, std::size_t(1) << 20);
    const fs::path inside = fs::canonical(folders.model.parent_path());
    for (const fs::path& used : embedded.used) {
        const auto [end, unused] =
            std::mismatch(inside.begin(), inside.end(), used.begin(), used.end());
        Require(end == inside.end());
    }
    Require(embedded.glb.empty() != embedded.error.empty());
    if (embedded.glb.empty())
        return;
    engine::ModelLimits limits;
    limits.maxVertices = 1 << 18;
    limits.maxIndices = 1 << 20;
    limits.maxTexturePixels = 1 << 20;
    engine::ModelLoader::LoadGlb(embedded.glb, "Fuzz", nullptr, limits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folders folders = [] {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        return Folders();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Write(folders.document_data / "storage/orvana-lab/UserData/guru/Kubus/Viewer.json", text);
    CheckLessons(folders.document_data, "Viewer.json", text, folders);
    Write(folders.content_data / "content.json", text);
    CheckLessons(folders.content_data, "content.json", text, folders);
    CheckModel(text, folders);
    return 0;
}
