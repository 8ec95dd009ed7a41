// orvana-backend's start-up checks: the lesson checks without the archives (the back end reads
// no archive; orvana-pack validate looks their assets up).
#include "backend/start_up_checks.h"

#include "tools/lesson_check/lesson_check.h"

namespace orvana::backend {

bool CheckContentAtStart(const std::filesystem::path& data_dir, std::FILE* out) {
    const auto report = lesson_check::CheckLessons(data_dir);
    for (const auto& problem : report.problems)
        std::fprintf(out, "%s\n", problem.ToString().c_str());
    if (report.content_errors) {
        std::fprintf(out, "orvana-backend: %s has errors; not started\n",
                     (data_dir / "content.json").c_str());
        return false;
    }
    if (!report.problems.empty()) {
        std::fprintf(out, "orvana-backend: %s; the lessons are served as they are\n",
                     lesson_check::Summary(report).c_str());
    }
    return true;
}

}  // namespace orvana::backend
