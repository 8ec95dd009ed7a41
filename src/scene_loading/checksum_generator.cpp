// Checksums of local media copies, in the form the server's cache check compares them with.
#include "src/scene_loading/checksum_generator.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "engine/codec/base64.h"
#include "engine/storage/file_io.h"

namespace orvana {

std::string ChecksumGenerator::GenerateBase64FromMD5(const std::string& path) {
    const int fd = engine::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
    // Pieces small enough to stay in the processor's cache between the read and the hash, and
    // for the allocator to hand back the same memory on the next call (no zeroing, no new pages).
    constexpr std::size_t kPiece = std::size_t(64) << 10;
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kPiece);
    while (ok) {
        const ssize_t n = ::read(fd, buffer.get(), kPiece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(n)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    return engine::Base64Encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace orvana
