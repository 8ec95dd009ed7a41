// Runs a fuzz target once over every file of the folders and files named on the command line,
// for builds without libFuzzer (the seed corpora run as tests this way).
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, named when a target's check aborts.
const char* current_input = nullptr;

void NameInputAndAbort(int signal) {
    if (current_input) {
        const char words[] = "fuzz input that failed: ";
        (void)!::write(2, words, sizeof words - 1);
        (void)!::write(2, current_input, std::strlen(current_input));
        (void)!::write(2, "\n", 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg = argv[i];
        if (std::filesystem::is_directory(arg)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg)) {
                if (e.is_regular_file())
                    files.push_back(e.path());
            }
        } else if (std::filesystem::is_regular_file(arg)) {
            files.push_back(arg);
        }
    }
    std::signal(SIGABRT, NameInputAndAbort);
    std::signal(SIGSEGV, NameInputAndAbort);
    for (const auto& file : files) {
        const std::string name = file.string();
        current_input = name.c_str();
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << "ran " << files.size() << " inputs\n";
    return files.empty() ? 1 : 0;
}
