// The libmpg123 entry points the MP3 decoder calls, each forwarding to the library loaded on the
// first recording or music track (see engine/core/lazy_library.h). Without the library no
// decoder can be made, and the clip is refused with the library's own "no decoder" text.
#include <sys/types.h>

#include <cstddef>

#pragma GCC visibility push(hidden)
#include <mpg123.h>
#pragma GCC visibility pop

#include "engine/core/lazy_library.h"
#include "orvana_sonames.h"

namespace {

ORVANA_LAZY_LIBRARY(Mpg123, "MP3 sound", ORVANA_SONAME_MPG123)

// mpg123_new reports through its out parameter.
mpg123_handle* NoDecoder(int* error) {
    if (error)
        *error = MPG123_ERR;
    return nullptr;
}

constexpr const char* kMissing = "the MP3 library cannot be loaded";

}  // namespace

extern "C" {

ORVANA_LAZY_ENTRY(Mpg123, mpg123_handle*, mpg123_new, (const char* decoder, int* error),
                  (decoder, error), NoDecoder(error))
ORVANA_LAZY_ENTRY(Mpg123, void, mpg123_delete, (mpg123_handle * mh), (mh), void())
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_close, (mpg123_handle * mh), (mh), MPG123_ERR)
// mpg123_param is a macro naming mpg123_param2, which takes the parameter as an int.
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_param,
                  (mpg123_handle * mh, int type, long value, double fvalue),
                  (mh, type, value, fvalue), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_format_none, (mpg123_handle * mh), (mh), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_format,
                  (mpg123_handle * mh, long rate, int channels, int encodings),
                  (mh, rate, channels, encodings), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_replace_reader_handle,
                  (mpg123_handle * mh, mpg123_ssize_t (*r_read)(void*, void*, size_t),
                   off_t (*r_lseek)(void*, off_t, int), void (*cleanup)(void*)),
                  (mh, r_read, r_lseek, cleanup), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_open_handle, (mpg123_handle * mh, void* iohandle),
                  (mh, iohandle), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_read,
                  (mpg123_handle * mh, void* outmemory, size_t outmemsize, size_t* done),
                  (mh, outmemory, outmemsize, done), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, int, mpg123_getformat,
                  (mpg123_handle * mh, long* rate, int* channels, int* encoding),
                  (mh, rate, channels, encoding), MPG123_ERR)
ORVANA_LAZY_ENTRY(Mpg123, const char*, mpg123_strerror, (mpg123_handle * mh), (mh), kMissing)
ORVANA_LAZY_ENTRY(Mpg123, const char*, mpg123_plain_strerror, (int errcode), (errcode), kMissing)

}  // extern "C"
