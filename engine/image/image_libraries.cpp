// The libpng and libjpeg entry points the picture codecs call, each forwarding to the library
// loaded on the first picture (see engine/core/lazy_library.h), so that a run without pictures
// maps neither. Without a library a decoder cannot be made, and the picture is refused as one that
// cannot be read; the log says which library is missing.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#pragma GCC visibility push(hidden)
#include <jpeglib.h>
#include <png.h>
#pragma GCC visibility pop

#include "engine/core/lazy_library.h"
#include "orvana_sonames.h"

namespace {

// Defines functions with the names and signatures of libpng and libjpeg, so the codec's ordinary
// calls land here and are passed on to the library behind Png or Jpeg. Most entries come from one
// macro and carry a fallback result; png_error and png_longjmp have no result to fall back on and
// go through NoReturn instead. Creation comes first in any use: its fallback leaves the codec
// without a decoder or encoder, and the codec then stops before the other calls, apart from
// cleanup. A library function newly called by the codec needs an entry here too.
ORVANA_LAZY_LIBRARY(Png, "PNG pictures", ORVANA_SONAME_PNG)

ORVANA_LAZY_LIBRARY(Jpeg, "JPEG pictures", ORVANA_SONAME_JPEG)

// A failure inside libpng's own calls: they run only once a decoder exists, so the library is
// there, and the call never returns.
template <typename F, typename... Arguments>
[[noreturn]] void NoReturn(const char* name, Arguments... arguments) {
    // The static is looked up once per set of template arguments, not once per name. png_error and
    // png_longjmp have different signatures, so each gets its own pointer; another function with
    // the same signature as one of them would share that pointer, and its name would be ignored.
    static const auto real = reinterpret_cast<F>(Png().Find(name));
    // The real function leaves by longjmp and skips this frame. That works because the arguments
    // are plain pointers and integers, with no destructors to miss.
    if (real)
        real(arguments...);
    // Reached when the symbol was not found or the real function came back. Returning would break
    // the [[noreturn]] promise, and callers such as PngReadBytes would carry on with the copy they
    // meant to prevent.
    std::abort();
}

}  // namespace

extern "C" {

// The arguments are the library, result type, name, parameters, forwarded arguments and fallback.
// A null result here is what DecodePng reports as a library that cannot be loaded. The version
// string is passed on unchanged, so the loaded libpng can still compare it with its own version
// and refuse a mismatch.
ORVANA_LAZY_ENTRY(Png, png_structp, png_create_read_struct,
                  (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn,
                   png_error_ptr warn_fn),
                  (user_png_ver, error_ptr, error_fn, warn_fn), nullptr)
ORVANA_LAZY_ENTRY(Png, png_structp, png_create_write_struct,
                  (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn,
                   png_error_ptr warn_fn),
                  (user_png_ver, error_ptr, error_fn, warn_fn), nullptr)
ORVANA_LAZY_ENTRY(Png, png_infop, png_create_info_struct, (png_const_structrp png_ptr), (png_ptr),
                  nullptr)
ORVANA_LAZY_ENTRY(Png, void, png_destroy_read_struct,
                  (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr, png_infopp end_info_ptr_ptr),
                  (png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_destroy_write_struct,
                  (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr), (png_ptr_ptr, info_ptr_ptr),
                  void())
ORVANA_LAZY_ENTRY(Png, jmp_buf*, png_set_longjmp_fn,
                  (png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size),
                  (png_ptr, longjmp_fn, jmp_buf_size), nullptr)
ORVANA_LAZY_ENTRY(Png, png_voidp, png_get_error_ptr, (png_const_structrp png_ptr), (png_ptr),
                  nullptr)
ORVANA_LAZY_ENTRY(Png, png_voidp, png_get_io_ptr, (png_const_structrp png_ptr), (png_ptr), nullptr)
ORVANA_LAZY_ENTRY(Png, png_byte, png_get_color_type,
                  (png_const_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr), 0)
ORVANA_LAZY_ENTRY(Png, png_uint_32, png_get_image_width,
                  (png_const_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr), 0)
ORVANA_LAZY_ENTRY(Png, png_uint_32, png_get_image_height,
                  (png_const_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr), 0)
ORVANA_LAZY_ENTRY(Png, size_t, png_get_rowbytes,
                  (png_const_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr), 0)
ORVANA_LAZY_ENTRY(Png, void, png_set_read_fn,
                  (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr read_data_fn),
                  (png_ptr, io_ptr, read_data_fn), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_write_fn,
                  (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn,
                   png_flush_ptr output_flush_fn),
                  (png_ptr, io_ptr, write_data_fn, output_flush_fn), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_user_limits,
                  (png_structrp png_ptr, png_uint_32 user_width_max, png_uint_32 user_height_max),
                  (png_ptr, user_width_max, user_height_max), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_chunk_cache_max,
                  (png_structrp png_ptr, png_uint_32 user_chunk_cache_max),
                  (png_ptr, user_chunk_cache_max), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_chunk_malloc_max,
                  (png_structrp png_ptr, png_alloc_size_t user_chunk_cache_max),
                  (png_ptr, user_chunk_cache_max), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_expand, (png_structrp png_ptr), (png_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_gray_to_rgb, (png_structrp png_ptr), (png_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_scale_16, (png_structrp png_ptr), (png_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_add_alpha,
                  (png_structrp png_ptr, png_uint_32 filler, int flags), (png_ptr, filler, flags),
                  void())
ORVANA_LAZY_ENTRY(Png, int, png_set_interlace_handling, (png_structrp png_ptr), (png_ptr), 1)
ORVANA_LAZY_ENTRY(Png, void, png_read_info, (png_structrp png_ptr, png_inforp info_ptr),
                  (png_ptr, info_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_read_update_info, (png_structrp png_ptr, png_inforp info_ptr),
                  (png_ptr, info_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_read_image, (png_structrp png_ptr, png_bytepp image),
                  (png_ptr, image), void())
ORVANA_LAZY_ENTRY(Png, void, png_read_end, (png_structrp png_ptr, png_inforp info_ptr),
                  (png_ptr, info_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_set_IHDR,
                  (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width,
                   png_uint_32 height, int bit_depth, int color_type, int interlace_method,
                   int compression_method, int filter_method),
                  (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method,
                   compression_method, filter_method),
                  void())
ORVANA_LAZY_ENTRY(Png, void, png_write_info, (png_structrp png_ptr, png_const_inforp info_ptr),
                  (png_ptr, info_ptr), void())
ORVANA_LAZY_ENTRY(Png, void, png_write_row, (png_structrp png_ptr, png_const_bytep row),
                  (png_ptr, row), void())
ORVANA_LAZY_ENTRY(Png, void, png_write_end, (png_structrp png_ptr, png_inforp info_ptr),
                  (png_ptr, info_ptr), void())

void png_error(png_const_structrp png_ptr, png_const_charp error_message) {
    // The real png_error calls the handler given at creation, PngErrorHandler, which jumps through
    // png_longjmp below. libpng also calls png_error internally; the hidden visibility around the
    // headers keeps this definition from being exported, where it could take over those internal
    // calls and lead back to itself.
    NoReturn<decltype(&::png_error)>("png_error", png_ptr, error_message);
}

void png_longjmp(png_const_structrp png_ptr, int val) {
    // The real function uses the jump buffer kept in the png struct, which png_jmpbuf sets up
    // through png_set_longjmp_fn. `val` becomes the result of setjmp in the Run function.
    NoReturn<decltype(&::png_longjmp)>("png_longjmp", png_ptr, val);
}

// The fallback hands back the caller's own pointer, so decoder.err is set either way.
// jpeg_CreateDecompress returns nothing, so a missing library shows only as a `mem` still null in
// the zeroed struct, which RunJpegDecode tests. JPEG errors leave through the error_exit pointer
// in the manager, so no entry here needs NoReturn.
ORVANA_LAZY_ENTRY(Jpeg, jpeg_error_mgr*, jpeg_std_error, (jpeg_error_mgr * err), (err), err)
ORVANA_LAZY_ENTRY(Jpeg, void, jpeg_CreateDecompress,
                  (j_decompress_ptr cinfo, int version, size_t structsize),
                  (cinfo, version, structsize), void())
ORVANA_LAZY_ENTRY(Jpeg, void, jpeg_destroy_decompress, (j_decompress_ptr cinfo), (cinfo), void())
ORVANA_LAZY_ENTRY(Jpeg, void, jpeg_mem_src,
                  (j_decompress_ptr cinfo, const unsigned char* inbuffer, unsigned long insize),
                  (cinfo, inbuffer, insize), void())
ORVANA_LAZY_ENTRY(Jpeg, int, jpeg_read_header, (j_decompress_ptr cinfo, boolean require_image),
                  (cinfo, require_image), JPEG_SUSPENDED)
ORVANA_LAZY_ENTRY(Jpeg, boolean, jpeg_start_decompress, (j_decompress_ptr cinfo), (cinfo), FALSE)
ORVANA_LAZY_ENTRY(Jpeg, JDIMENSION, jpeg_read_scanlines,
                  (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines),
                  (cinfo, scanlines, max_lines), 0)
ORVANA_LAZY_ENTRY(Jpeg, boolean, jpeg_finish_decompress, (j_decompress_ptr cinfo), (cinfo), FALSE)

}  // extern "C"
