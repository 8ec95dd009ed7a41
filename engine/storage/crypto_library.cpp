// The OpenSSL (libcrypto) entry points the engine and the viewer call: the checksums of media and
// archives, the sign-in's random verifier, a certificate file's check. Each forwards to the library
// loaded on the first such call (see engine/core/lazy_library.h); without it a checksum comes out
// empty, no random bytes are made and no certificate reads, the failures those callers handle.
#include <cstddef>

#pragma GCC visibility push(hidden)
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#pragma GCC visibility pop

#include "engine/core/lazy_library.h"
#include "orvana_sonames.h"

namespace {

ORVANA_LAZY_LIBRARY(Crypto, "checksums", ORVANA_SONAME_CRYPTO)

}  // namespace

extern "C" {

ORVANA_LAZY_ENTRY(Crypto, const EVP_MD*, EVP_md5, (), (), nullptr)
ORVANA_LAZY_ENTRY(Crypto, const EVP_MD*, EVP_sha256, (), (), nullptr)
ORVANA_LAZY_ENTRY(Crypto, int, EVP_Digest,
                  (const void* data, size_t count, unsigned char* md, unsigned int* size,
                   const EVP_MD* type, ENGINE* impl),
                  (data, count, md, size, type, impl), 0)
ORVANA_LAZY_ENTRY(Crypto, EVP_MD_CTX*, EVP_MD_CTX_new, (), (), nullptr)
ORVANA_LAZY_ENTRY(Crypto, void, EVP_MD_CTX_free, (EVP_MD_CTX * ctx), (ctx), void())
ORVANA_LAZY_ENTRY(Crypto, int, EVP_DigestInit_ex,
                  (EVP_MD_CTX * ctx, const EVP_MD* type, ENGINE* impl), (ctx, type, impl), 0)
ORVANA_LAZY_ENTRY(Crypto, int, EVP_DigestUpdate, (EVP_MD_CTX * ctx, const void* d, size_t cnt),
                  (ctx, d, cnt), 0)
ORVANA_LAZY_ENTRY(Crypto, int, EVP_DigestFinal_ex,
                  (EVP_MD_CTX * ctx, unsigned char* md, unsigned int* s), (ctx, md, s), 0)
ORVANA_LAZY_ENTRY(Crypto, int, RAND_bytes, (unsigned char* buf, int num), (buf, num), 0)
ORVANA_LAZY_ENTRY(Crypto, BIO*, BIO_new_mem_buf, (const void* buf, int len), (buf, len), nullptr)
ORVANA_LAZY_ENTRY(Crypto, int, BIO_free, (BIO * a), (a), 0)
ORVANA_LAZY_ENTRY(Crypto, X509*, PEM_read_bio_X509,
                  (BIO * bp, X509** x, pem_password_cb* cb, void* u), (bp, x, cb, u), nullptr)
ORVANA_LAZY_ENTRY(Crypto, void, X509_free, (X509 * a), (a), void())

}  // extern "C"
