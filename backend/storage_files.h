// The storage bucket on disk: maps request paths to files under DIR/storage without ever
// leaving it (no "..", no separators inside a segment, no NUL, no symbolic link pointing out).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvana::backend {

// One byte range of a file, both ends included.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// What a Range header asks of a file of a given size.
struct RangeRequest {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    ByteRange range;
};

// A regular file of the bucket, open for reading.
class StorageFile {
public:
    StorageFile(int fd, std::uint64_t size, std::string path)
        : fd_(fd), size_(size), path_(std::move(path)) {}
    ~StorageFile();
    StorageFile(StorageFile&& other) noexcept;
    StorageFile& operator=(StorageFile&&) = delete;
    StorageFile(const StorageFile&) = delete;
    StorageFile& operator=(const StorageFile&) = delete;

    int Descriptor() const { return fd_; }
    std::uint64_t Size() const { return size_; }
    // Where it lies once links are followed.
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::uint64_t size_;
    std::string path_;
};

class StorageFiles {
public:
    explicit StorageFiles(std::filesystem::path root);
    ~StorageFiles();
    StorageFiles(const StorageFiles&) = delete;
    StorageFiles& operator=(const StorageFiles&) = delete;

    // Percent-decodes the segments of a raw path ("a/b%20c/d.json"); none when an escape is
    // malformed or a segment is empty, ".", "..", or holds a separator or NUL once decoded.
    static std::optional<std::vector<std::string>> DecodePath(std::string_view raw);
    // The same checks for a path written in content files ("orvana-lab/UserData/x/y").
    static std::optional<std::vector<std::string>> SplitPath(std::string_view relative);
    // One safe path segment, or false.
    static bool IsSafeSegment(std::string_view segment);

    // The regular file at these segments, inside the root after links are followed; or none.
    std::optional<std::filesystem::path> Resolve(const std::vector<std::string>& segments) const;
    std::optional<std::filesystem::path> Resolve(std::string_view relative) const;
    // The same file, opened: a few system calls however deep it lies.
    std::optional<StorageFile> Open(const std::vector<std::string>& segments) const;

    // By the extension of the file's name.
    static std::string ContentTypeFor(std::string_view file);
    // The bytes of a regular file of at most max_bytes: opened without blocking and checked
    // before it is read, so that a FIFO or device in its place is never waited on. None, with
    // `why` set, otherwise.
    static std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                                      std::size_t max_bytes, std::string& why);
    // Reads a "bytes=" Range header; several ranges or a malformed one ask for the whole file.
    static RangeRequest ParseRange(std::string_view header, std::uint64_t size);

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;  // canonical
    int root_fd_ = -1;
};

}  // namespace orvana::backend
