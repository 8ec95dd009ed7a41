// Path checks happen twice: on the decoded segments, then on the canonical file location, so a
// link inside the bucket that points elsewhere is refused like a "..".
#include "backend/storage_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <system_error>

#include "backend/text_codec.h"
#include "engine/codec/percent_encoding.h"

namespace orvana::backend {
namespace {

// Compares whole path components rather than characters, so a root of /srv/storage does not match
// /srv/storage-old/a.txt. Both paths must already be canonical, because a ".." or an unresolved
// link is taken as an ordinary name here. The root itself counts as inside.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& file) {
    auto [root_end, file_end] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return root_end == root.end();
}

// A byte position of a Range header: none when empty, invalid when not all digits; a number too
// large to hold reads as the largest, which lies past the end of any file.
struct Position {
    bool valid = true;
    std::optional<std::uint64_t> value;
};

Position ReadPosition(std::string_view text) {
    if (text.empty())
        return {};
    // Checked before from_chars, which would stop at the first non-digit and read "5x" as 5.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {false, std::nullopt};
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves value at 0, which would turn a huge position into the start of
    // the file.
    if (error == std::errc::result_out_of_range)
        value = UINT64_MAX;
    return {true, value};
}

}  // namespace

// Fixes the root once for the object's lifetime. IsInside compares canonical paths with root_, and
// Open walks from root_fd_.
StorageFiles::StorageFiles(std::filesystem::path root) {
    std::error_code error;
    // The weak form accepts a root whose last folders do not exist yet; the plain canonical call
    // would report an error.
    root_ = std::filesystem::weakly_canonical(root, error);
    if (error)
        root_ = std::move(root);
    // O_PATH gives a handle that only anchors later lookups. When this fails the descriptor stays
    // negative, and Open takes its canonical-path branch for each request.
    root_fd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

StorageFiles::~StorageFiles() {
    if (root_fd_ >= 0)
        ::close(root_fd_);
}

// The backslash is refused as well as the slash, though Linux would allow it in a name. "..." and
// ".hidden" pass, since only the exact names "." and ".." are special.
bool StorageFiles::IsSafeSegment(std::string_view segment) {
    return !segment.empty() && segment != "." && segment != ".." &&
           std::none_of(segment.begin(), segment.end(),
                        [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

std::optional<std::vector<std::string>> StorageFiles::DecodePath(std::string_view raw) {
    std::vector<std::string> segments;
    // Splitting comes before decoding, so an escaped slash cannot create a new segment: "a%2Fb"
    // stays one piece, decodes to "a/b" and is refused by IsSafeSegment.
    for (auto part : SplitAt(raw, '/')) {
        auto decoded = part.find('%') == std::string_view::npos ? std::string(part)
                                                                : engine::PercentDecode(part);
        if (!decoded || !IsSafeSegment(*decoded))
            return std::nullopt;
        segments.push_back(std::move(*decoded));
    }
    return segments;
}

// No decoding here: a '%' in the text is an ordinary character of the file name.
std::optional<std::vector<std::string>> StorageFiles::SplitPath(std::string_view relative) {
    std::vector<std::string> segments;
    for (auto part : SplitAt(relative, '/')) {
        if (!IsSafeSegment(part))
            return std::nullopt;
        segments.emplace_back(part);
    }
    return segments;
}

StorageFile::~StorageFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The moved-from object is left with -1, so its destructor does not close the descriptor that now
// belongs to this one.
StorageFile::StorageFile(StorageFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), path_(std::move(other.path_)) {}

std::optional<std::filesystem::path> StorageFiles::Resolve(
    const std::vector<std::string>& segments) const {
    // Opening does all the checking; the descriptor is closed again when file goes out of scope,
    // and just the path is kept.
    auto file = Open(segments);
    if (!file)
        return std::nullopt;
    return std::filesystem::path(file->Path());
}

// Tries one kernel-confined lookup first and falls back to resolving links in user space. Both
// ways end at the same fstat check, and the returned StorageFile owns the descriptor.
std::optional<StorageFile> StorageFiles::Open(const std::vector<std::string>& segments) const {
    if (segments.empty())
        return std::nullopt;
    std::string relative;
    for (const auto& segment : segments) {
        // Repeated here because callers may pass segments that came through neither DecodePath nor
        // SplitPath.
        if (!IsSafeSegment(segment))
            return std::nullopt;
        relative += (relative.empty() ? "" : "/") + segment;
    }
    // Most files are reached without a link: one call opens them, and the kernel keeps the walk
    // inside the root. A FIFO opens without waiting and is refused below; only root can put a
    // device inside the bucket.
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // RESOLVE_NO_SYMLINKS makes a link on the way fail with ELOOP, which the errno test below uses
    // to pick the slower branch. Nothing that can change errno may be placed between this call and
    // that test.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    int fd =
        root_fd_ >= 0
            ? static_cast<int>(::syscall(SYS_openat2, root_fd_, relative.c_str(), &how, sizeof how))
            : -1;
    std::string path;
    if (fd >= 0) {
        // No link was followed, so joining the root and the segments already gives the file's real
        // place.
        path = root_.native() + "/" + relative;
    } else if (root_fd_ >= 0 && errno != ELOOP && errno != ENOSYS && errno != EXDEV) {
        return std::nullopt;  // missing, not a folder on the way, or not readable
    } else {
        // A link on the way (or an older kernel): where it leads must lie inside the root, and
        // only a regular file is opened.
        std::error_code error;
        // Follows each link and fails if something on the way is missing, so the comparison with
        // the root sees the final target.
        auto canonical = std::filesystem::canonical(root_ / relative, error);
        if (error || !IsInside(root_, canonical) ||
            !std::filesystem::is_regular_file(canonical, error) || error)
            return std::nullopt;
        path = canonical.native();
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return std::nullopt;
    }
    struct stat status {};
    // Asks the open descriptor, not the path, so type and size describe the very file that will be
    // read. A folder opens read-only without error and is turned away here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return StorageFile(fd, static_cast<std::uint64_t>(status.st_size), std::move(path));
}

std::optional<std::filesystem::path> StorageFiles::Resolve(std::string_view relative) const {
    auto segments = SplitPath(relative);
    if (!segments)
        return std::nullopt;
    return Resolve(*segments);
}

std::string StorageFiles::ContentTypeFor(std::string_view file) {
    static const std::map<std::string, std::string> kTypes = {
        {".json", "application/json"}, {".png", "image/png"},       {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".mp3", "audio/mpeg"},      {".mp4", "video/mp4"},
        {".txt", "text/plain"},        {".wav", "audio/wav"},       {".webm", "video/webm"},
        {".ogg", "audio/ogg"},         {".zip", "application/zip"},
    };
    // As std::filesystem::path::extension(): from the name's last dot on, unless it starts the
    // name.
    std::string_view name = file.substr(file.rfind('/') + 1);
    // A dot at index 0 gives no extension, so ".json" is served as application/octet-stream, while
    // "clip.old.MP4" yields ".MP4" and, once lowered, video/mp4.
    std::size_t dot = name.rfind('.');
    std::string extension(dot == std::string_view::npos || dot == 0 ? std::string_view()
                                                                    : name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto found = kTypes.find(extension);
    return found != kTypes.end() ? found->second : "application/octet-stream";
}

// For a size of 1000, "bytes=0-99" gives 0 to 99, "bytes=900-" gives 900 to 999 and "bytes=-200"
// gives 800 to 999.
RangeRequest StorageFiles::ParseRange(std::string_view header, std::uint64_t size) {
    RangeRequest whole;
    header = TrimBlanks(header);
    if (header.substr(0, 6) != "bytes=")
        return whole;
    std::string_view ranges = TrimBlanks(header.substr(6));
    if (ranges.find(',') != std::string_view::npos)
        return whole;
    std::size_t dash = ranges.find('-');
    if (dash == std::string_view::npos)
        return whole;
    auto first_position = ReadPosition(TrimBlanks(ranges.substr(0, dash)));
    auto last_position = ReadPosition(TrimBlanks(ranges.substr(dash + 1)));
    if (!first_position.valid || !last_position.valid)
        return whole;
    auto first = first_position.value;
    auto last = last_position.value;
    if (!first) {
        // "bytes=-N": the last N bytes.
        if (!last)
            return whole;
        // With size 0 the subtraction of 1 below would wrap around, so an empty file must leave
        // here.
        if (*last == 0 || size == 0)
            return {RangeRequest::Kind::Unsatisfiable, {}};
        // Asking for more than there is means the whole file: "bytes=-5000" of 1000 bytes gives 0
        // to 999, and size - length cannot go below zero.
        std::uint64_t length = std::min(*last, size);
        return {RangeRequest::Kind::Part, {size - length, size - 1}};
    }
    // A reversed range such as "9-3" counts as malformed, so it is tested before the size and
    // yields the whole file, not Unsatisfiable.
    if (last && *last < *first)
        return whole;
    // Also catches size 0, which keeps size - 1 below from wrapping.
    if (*first >= size)
        return {RangeRequest::Kind::Unsatisfiable, {}};
    // An end past the file is cut to its last byte, including one that ReadPosition capped at the
    // largest number.
    std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
    return {RangeRequest::Kind::Part, {*first, end}};
}

std::optional<std::string> StorageFiles::ReadRegularFile(const std::filesystem::path& file,
                                                         std::size_t max_bytes, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    // Stays empty on each refusal, so all outcomes after the open share the single close below.
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        why = "larger than " + std::to_string(max_bytes) + " bytes";
    } else {
        // The size was checked against max_bytes, which bounds this buffer; bytes appended to the
        // file after fstat are not read.
        std::string read(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < read.size()) {
            const ssize_t got = ::read(fd, read.data() + done, read.size() - done);
            // A signal interrupted the call before any data arrived, so the same read is tried
            // again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        read.resize(done);  // a file that shrank meanwhile is read as it is now
        bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

}  // namespace orvana::backend
