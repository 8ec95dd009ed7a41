// A fresh persistent data directory per test, removed afterwards, and a recorder of the texts
// handed to the log file.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/data_directory.h"
#include "src/foundation/log_handler.h"

namespace orvana::testing {

class TempDataDirectory {
public:
    TempDataDirectory() {
        std::random_device seed;
        root_ = std::filesystem::temp_directory_path() /
                ("orvana-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(root_);
        engine::DataDirectory::Configure(root_);
        LogHandler::SetObserver([this](std::string_view text) { logged.emplace_back(text); });
    }
    ~TempDataDirectory() {
        LogHandler::SetObserver({});
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TempDataDirectory(const TempDataDirectory&) = delete;
    TempDataDirectory& operator=(const TempDataDirectory&) = delete;

    std::string Persistent() const { return engine::DataDirectory::PersistentDataPath(); }

    std::vector<std::string> logged;

private:
    std::filesystem::path root_;
};

}  // namespace orvana::testing
