// The checksum pass of a warm scene visit: every cached media file hashed for the server's cache
// check, 200 files of 1 MB (200 MB) written once to a temporary folder, against OpenSSL's MD5 of
// the same bytes read the plain way, and against MD5 of bytes already in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "src/scene_loading/checksum_generator.h"

namespace {

constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 1'000'000;

// The 200 files, written on first use and removed when the program ends.
class MediaFolder {
public:
    static const MediaFolder& Get() {
        static MediaFolder folder;
        return folder;
    }
    ~MediaFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    MediaFolder() {
        root_ = std::filesystem::temp_directory_path() /
                ("orvana-checksum-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        std::mt19937_64 random(42);
        std::string bytes(kFileBytes, '\0');
        for (int i = 0; i < kFiles; ++i) {
            for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                const std::uint64_t word = random();
                bytes.replace(at, 8, reinterpret_cast<const char*>(&word), 8);
            }
            paths_.push_back((root_ / ("video-" + std::to_string(i) + ".mp4")).string());
            std::ofstream(paths_.back(), std::ios::binary) << bytes;
        }
    }
    std::filesystem::path root_;
    std::vector<std::string> paths_;
};

void Md5Update(EVP_MD_CTX* context, const void* data, std::size_t size) {
    EVP_DigestUpdate(context, data, size);
}

std::string Md5Final(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

void BM_MediaChecksumPass(benchmark::State& state) {
    const auto& paths = MediaFolder::Get().Paths();
    for (auto _ : state) {
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(orvana::ChecksumGenerator::GenerateBase64FromMD5(path));
    }
    state.SetBytesProcessed(state.iterations() * kFiles * std::int64_t(kFileBytes));
}
BENCHMARK(BM_MediaChecksumPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor with the same reads: open, read in 64 KiB pieces, MD5 with OpenSSL's EVP interface.
void BM_OpenSslMd5OfFiles(benchmark::State& state) {
    const auto& paths = MediaFolder::Get().Paths();
    std::vector<unsigned char> buffer(64 * 1024);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            EVP_DigestInit_ex(context, EVP_md5(), nullptr);
            ssize_t n = 0;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                Md5Update(context, buffer.data(), static_cast<std::size_t>(n));
            ::close(fd);
            benchmark::DoNotOptimize(Md5Final(context));
        }
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * kFiles * std::int64_t(kFileBytes));
}
BENCHMARK(BM_OpenSslMd5OfFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// MD5 alone: the same bytes already in memory.
void BM_OpenSslMd5InMemory(benchmark::State& state) {
    const std::string bytes(kFileBytes, 'x');
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            EVP_DigestInit_ex(context, EVP_md5(), nullptr);
            Md5Update(context, bytes.data(), bytes.size());
            benchmark::DoNotOptimize(Md5Final(context));
        }
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * kFiles * std::int64_t(kFileBytes));
}
BENCHMARK(BM_OpenSslMd5InMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
