// The libzip entry points the archives call, each forwarding to the library loaded on the first
// archive read or written (see engine/core/lazy_library.h). Without the library no archive opens,
// and its error says that the archive library cannot be loaded.
#include <ctime>

// zip.h marks its functions for export unless told otherwise; these stay the program's own.
#define ZIP_EXTERN
#pragma GCC visibility push(hidden)
#include <zip.h>
#pragma GCC visibility pop

#include "engine/core/lazy_library.h"
#include "orvana_sonames.h"

namespace {

// Defines the program's own versions of the libzip functions, so archive code calls libzip by its
// usual names while the real library is loaded only when first needed. One declaration names the
// library, and each entry below it ties a function signature to that library, the arguments to
// pass on and a fallback result. The fallbacks are failure values that callers of libzip already
// test for, so a missing library shows up as an ordinary error. The entries sit in an extern "C"
// block because their names and linkage have to match the declarations in zip.h.
ORVANA_LAZY_LIBRARY(Libzip, "archives", ORVANA_SONAME_ZIP)

constexpr const char* kMissing = "the archive library cannot be loaded";

// zip_open reports through its out parameter.
zip_t* NoArchive(int* error) {
    // The error pointer is optional, as in libzip's own zip_open, so a null one is skipped and the
    // caller learns of the failure from the null archive alone.
    if (error)
        *error = ZIP_ER_INTERNAL;
    // An entry's fallback is a single expression, so this helper exists to do two things in one
    // call: store the error code and yield the null archive.
    return nullptr;
}

}  // namespace

extern "C" {

// Parameters and arguments are each wrapped in parentheses so that their commas stay inside one
// macro argument, and both lists must keep the same order. The last argument is the fallback: null
// for pointers, -1 for integers, void() for functions without a result, and readable text for the
// two message functions.
ORVANA_LAZY_ENTRY(Libzip, zip_t*, zip_open, (const char* path, int flags, int* errorp),
                  (path, flags, errorp), NoArchive(errorp))
ORVANA_LAZY_ENTRY(Libzip, zip_t*, zip_open_from_source,
                  (zip_source_t * source, int flags, zip_error_t* error), (source, flags, error),
                  nullptr)
ORVANA_LAZY_ENTRY(Libzip, int, zip_close, (zip_t * archive), (archive), -1)
ORVANA_LAZY_ENTRY(Libzip, void, zip_discard, (zip_t * archive), (archive), void())
ORVANA_LAZY_ENTRY(Libzip, const char*, zip_strerror, (zip_t * archive), (archive), kMissing)
ORVANA_LAZY_ENTRY(Libzip, void, zip_error_init, (zip_error_t * error), (error), void())
ORVANA_LAZY_ENTRY(Libzip, void, zip_error_init_with_code, (zip_error_t * error, int code),
                  (error, code), void())
ORVANA_LAZY_ENTRY(Libzip, void, zip_error_fini, (zip_error_t * error), (error), void())
ORVANA_LAZY_ENTRY(Libzip, const char*, zip_error_strerror, (zip_error_t * error), (error), kMissing)
ORVANA_LAZY_ENTRY(Libzip, zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags),
                  (archive, flags), -1)
ORVANA_LAZY_ENTRY(Libzip, const char*, zip_get_name,
                  (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags),
                  nullptr)
ORVANA_LAZY_ENTRY(Libzip, void, zip_stat_init, (zip_stat_t * stat), (stat), void())
ORVANA_LAZY_ENTRY(Libzip, int, zip_stat_index,
                  (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
                  (archive, index, flags, stat), -1)
ORVANA_LAZY_ENTRY(Libzip, zip_file_t*, zip_fopen_index,
                  (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags),
                  nullptr)
ORVANA_LAZY_ENTRY(Libzip, zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t n),
                  (file, buffer, n), -1)
ORVANA_LAZY_ENTRY(Libzip, int, zip_fclose, (zip_file_t * file), (file), -1)
ORVANA_LAZY_ENTRY(Libzip, zip_error_t*, zip_file_get_error, (zip_file_t * file), (file), nullptr)
ORVANA_LAZY_ENTRY(Libzip, zip_source_t*, zip_source_buffer_create,
                  (const void* data, zip_uint64_t length, int freep, zip_error_t* error),
                  (data, length, freep, error), nullptr)
ORVANA_LAZY_ENTRY(Libzip, zip_source_t*, zip_source_buffer,
                  (zip_t * archive, const void* data, zip_uint64_t length, int freep),
                  (archive, data, length, freep), nullptr)
ORVANA_LAZY_ENTRY(Libzip, void, zip_source_free, (zip_source_t * source), (source), void())
ORVANA_LAZY_ENTRY(Libzip, zip_int64_t, zip_file_add,
                  (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags),
                  (archive, name, source, flags), -1)
ORVANA_LAZY_ENTRY(Libzip, int, zip_set_file_compression,
                  (zip_t * archive, zip_uint64_t index, zip_int32_t method, zip_uint32_t level),
                  (archive, index, method, level), -1)
ORVANA_LAZY_ENTRY(Libzip, int, zip_file_set_mtime,
                  (zip_t * archive, zip_uint64_t index, time_t mtime, zip_flags_t flags),
                  (archive, index, mtime, flags), -1)

}  // extern "C"
