// OpenSSL does the hashing and the randomness.
#include "backend/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "engine/codec/base64.h"
#include "engine/codec/hex.h"

namespace orvana::backend {
namespace {

// Ends the digest, so the context cannot take more data unless it is initialised again. The caller
// still owns and frees it.
std::string Md5Finish(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    return engine::Base64Encode(std::string_view(reinterpret_cast<char*>(digest), length));
}

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext NewContext(const EVP_MD* type) {
    // Owned from the start, so the context is freed when initialisation fails and the throw below
    // leaves the function.
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), type, nullptr) != 1) {
        throw std::runtime_error("digest unavailable");
    }
    return context;
}

}  // namespace

std::optional<std::string> Md5Base64OfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    auto context = NewContext(EVP_md5());
    std::array<char, 64 * 1024> chunk;
    // The last read comes up short and ends the loop, but its bytes still count: 100,000 bytes are
    // hashed as 65,536 and then 34,464. gcount() gives the true length each time.
    while (in) {
        in.read(chunk.data(), chunk.size());
        EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end also sets failbit, so testing fail() here would reject every file; bad()
    // singles out real read errors.
    if (in.bad())
        return std::nullopt;
    return Md5Finish(context.get());
}

std::string Md5Base64(std::string_view bytes) {
    auto context = NewContext(EVP_md5());
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    return Md5Finish(context.get());
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return engine::HexEncode(std::string_view(reinterpret_cast<char*>(digest), length));
}

// Returns the 32 raw bytes, not text; encode them before printing.
std::string HmacSha256(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length);
    return std::string(reinterpret_cast<char*>(mac), length);
}

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    // A count of 0 gives an empty string without asking OpenSSL. A failure throws, so callers
    // never receive the zero bytes the string starts with.
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    return out;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both. For equal
    // sizes, its time does not depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace orvana::backend
