// A fresh persistent data directory per test, removed afterwards, and a recorder of the texts
// handed to the log file.
#pragma once

#include <string>
#include <vector>

#include "engine/storage/data_directory.h"
#include "src/logging/log_handler.h"
#include "tests/support/temp_dir.h"

namespace orvana::testing {

class TempDataDirectory {
public:
    TempDataDirectory() {
        engine::DataDirectory::Configure(root_.Path());
        LogHandler::SetObserver([this](std::string_view text) { logged.emplace_back(text); });
    }
    ~TempDataDirectory() { LogHandler::SetObserver({}); }
    TempDataDirectory(const TempDataDirectory&) = delete;
    TempDataDirectory& operator=(const TempDataDirectory&) = delete;

    std::string Persistent() const { return engine::DataDirectory::PersistentDataPath(); }

    std::vector<std::string> logged;

private:
    testsupport::TempDir root_;
};

}  // namespace orvana::testing
