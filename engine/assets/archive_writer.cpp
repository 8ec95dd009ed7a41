// The archive is written through libzip to a temporary file renamed into place, so a failed
// write never leaves half a file under the target name.
#include "engine/assets/archive_writer.h"

#include <zip.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

namespace {

// Compares the text from the last dot in lower case, so "A.PNG" is stored. A name without a dot,
// or with its last dot in a folder name, is deflated.
bool StoredAsIs(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".mp3";
}

bool FailWrite(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

// A repeated name is accepted here and found out in Write, where zip_file_add refuses the second
// entry.
void ArchiveWriter::Add(std::string entry_name, std::string bytes) {
    entries_.emplace_back(std::move(entry_name), std::move(bytes));
}

bool ArchiveWriter::Write(const std::filesystem::path& path, std::string* error) const {
    std::filesystem::path temp = path;
    // The temporary file lies beside the target, so the rename stays in one folder; the process id
    // keeps two writing processes apart.
    temp += ".tmp" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    int code = 0;
    zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return FailWrite(error, "cannot create " + temp.string());
    // libzip does not copy the buffers and reads them at zip_close, so this sorted copy has to
    // live until then.
    auto sorted = entries_;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, bytes] : sorted) {
        zip_source_t* source = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        zip_int64_t index = source ? zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive takes over the source when the entry is added; after a failure it is
            // still ours to free.
            if (source)
                zip_source_free(source);
            std::string why = zip_strerror(za);
            zip_discard(za);
            return FailWrite(error, "cannot add " + name + ": " + why);
        }
        zip_set_file_compression(za, index, StoredAsIs(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        // Without a set time libzip would stamp the current one, and the bytes would change from
        // run to run.
        zip_file_set_mtime(za, index, static_cast<time_t>(kFixedTime), 0);
    }
    // Compressing and writing happen here. A failed close leaves the archive open, so it is
    // discarded.
    if (zip_close(za) != 0) {
        std::string why = zip_strerror(za);
        zip_discard(za);
        std::filesystem::remove(temp, ec);
        return FailWrite(error, "cannot write " + path.string() + ": " + why);
    }
    // Four signature bytes and 18 zeros give the 22 bytes of an end record that counts no entries.
    if (sorted.empty()) {
        // libzip writes nothing for an empty archive; an empty zip is its end record alone.
        std::ofstream(temp, std::ios::binary)
            << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    }
    std::filesystem::rename(temp, path, ec);
    if (ec)
        return FailWrite(error, "cannot rename to " + path.string() + ": " + ec.message());
    return true;
}

std::string ArchiveWriter::Bytes() const {
    char pattern[] = "/tmp/orvana-archive-XXXXXX";
    // Reserves a unique name; Write then makes its own temporary file and renames it over this
    // one. A failed write gives an empty string.
    int fd = ::mkstemp(pattern);
    if (fd < 0)
        return {};
    ::close(fd);
    std::filesystem::path path = pattern;
    std::string bytes;
    if (Write(path)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return bytes;
}

}  // namespace engine
