// The content checks orvana-backend runs before it serves: every problem of content.json and
// of the lessons, listed with its file, line and column. They read the viewer's record lists, so
// they live with the lesson checks (tools/lesson_check/start_up_checks.cpp), which the program
// links; this library only declares them, and links nothing of the viewer.
#pragma once

#include <cstdio>
#include <filesystem>

namespace orvana::backend {

// Writes each problem of the content folder to `out`, one a line; false when content.json
// itself has errors (the server must not start), true when it may serve, the lessons as they
// are.
bool CheckContentAtStart(const std::filesystem::path& data_dir, std::FILE* out);

}  // namespace orvana::backend
