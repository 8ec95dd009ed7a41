// libpng and libjpeg-turbo behind ImageCodec. Both libraries report errors by longjmp, so each
// decode runs in a function whose own locals are trivially destructible; the buffers it fills
// live in the caller's frame, and the library state is released there on every path.
#include "engine/image/image_codec.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace engine {
namespace {

// Converts between encoded images and RGBA pixel buffers, and reads image sizes from headers
// alone. The decoding and encoding functions check their input, own the buffers and library
// structs, and pass them to a Run function that arms setjmp first. A library error is stored as
// text in PngState or JpegErrors, jumps back into the Run function and comes out as false, while a
// failed pixel allocation is caught one level up. The owner then destroys the library structs and
// copies the stored text to the caller's error string.
constexpr std::size_t kMaxPngChunkBytes = std::size_t(8) << 20;  // ancillary chunks (text, ICC)
// 512 << 20 is 536,870,912, which fits even a 32-bit long. It bounds libjpeg's own buffers, not
// the texture's vector.
constexpr long kMaxJpegWorkingMemory = 512L << 20;
constexpr int kMaxJpegScans = 500;  // progressive files with endless scans take endless time

bool FailImage(std::string* error, const char* text) {
    if (error)
        *error = text;
    return false;
}

// The sides are checked before the product, which at 64 bits cannot wrap. 16384 x 4096 is exactly
// 2^26 pixels and passes; 16384 x 4097 is refused. On success `problem` is left untouched.
bool WithinLimits(std::uint64_t width, std::uint64_t height, const char** problem) {
    if (width == 0 || height == 0) {
        *problem = "image has no pixels";
        return false;
    }
    if (width > ImageCodec::kMaxDimension || height > ImageCodec::kMaxDimension ||
        width * height > ImageCodec::kMaxPixels) {
        *problem = "image is too large";
        return false;
    }
    return true;
}

// Taking the array by reference keeps sizeof the full buffer size, so long texts are cut and still
// terminated. Nothing is allocated, so it can run just before a longjmp.
void CopyMessage(char (&target)[JMSG_LENGTH_MAX], const char* text) {
    std::snprintf(target, sizeof target, "%s", text ? text : "unknown error");
}

// ---------------------------------------------------------------- PNG

struct PngState {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    // Read position in `data`; it stays at or below `size`, which PngReadBytes relies on.
    std::size_t offset = 0;
    char message[JMSG_LENGTH_MAX] = {};
    Texture* out = nullptr;
    // Row pointers for png_read_image, owned by DecodePng because a longjmp would skip the
    // vector's destructor in RunPngDecode.
    std::vector<png_bytep>* rows = nullptr;
    std::string* encoded = nullptr;
};

// The same PngState is registered twice: as error pointer when the png struct is created, and as
// io pointer by png_set_read_fn or png_set_write_fn. Error handling uses the first, since errors
// can come before the second is set.
PngState& StateOf(png_structp png, bool io) {
    return *static_cast<PngState*>(io ? png_get_io_ptr(png) : png_get_error_ptr(png));
}

// libpng requires that an error handler does not return. The text is copied first because it may
// sit in a libpng stack frame that the jump discards.
[[noreturn]] void PngErrorHandler(png_structp png, png_const_charp text) {
    CopyMessage(StateOf(png, false).message, text);
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp, png_const_charp) {}

void PngReadBytes(png_structp png, png_bytep target, std::size_t length) {
    PngState& state = StateOf(png, true);
    // Comparing with the bytes left avoids an overflow in offset + length. With size 100 and
    // offset 90, a request for 20 exceeds the 10 left, and png_error leaves before the copy.
    if (length > state.size - state.offset)
        png_error(png, "PNG data ends early");
    std::memcpy(target, state.data + state.offset, length);
    state.offset += length;
}

void PngWriteBytes(png_structp png, png_bytep bytes, std::size_t length) {
    PngState& state = StateOf(png, true);
    bool appended = true;
    // A C++ exception must not travel through libpng's C frames, so each one is turned into a flag
    // here.
    try {
        state.encoded->append(reinterpret_cast<const char*>(bytes), length);
    } catch (...) {
        appended = false;
    }
    // png_error jumps away; doing so from inside the handler would leave the exception unfinished.
    if (!appended)
        png_error(png, "out of memory");
}

// The string needs no flushing, but with a null flush function libpng would use its default, which
// treats the io pointer as a FILE.
void PngFlush(png_structp) {}

bool RunPngDecode(png_structp png, png_infop info, PngState& state) {
    // A later png_error lands here with the value 1. Nothing that can fail may come earlier.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The limits must be in place before png_read_info, which already parses the header and the
    // chunks ahead of the pixels.
    png_set_user_limits(png, ImageCodec::kMaxDimension, ImageCodec::kMaxDimension);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    png_set_read_fn(png, &state, PngReadBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const char* problem = nullptr;
    // libpng's limits cover each side alone: 16384 x 16384 passes them but has 2^28 pixels, four
    // times kMaxPixels.
    if (!WithinLimits(width, height, &problem))
        png_error(png, problem);

    // Every colour type and depth to 8-bit RGBA.
    const int color_type = png_get_color_type(png, info);
    // Expands palettes to RGB, low-depth grey to 8 bits and tRNS to an alpha channel.
    png_set_expand(png);
    png_set_scale_16(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds opaque alpha only where the pixels have none; alpha from the file or from tRNS is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow all the transformation settings, so that png_get_rowbytes reports the converted
    // layout. A row 100 pixels wide must then take 400 bytes, or png_read_image would not match
    // the row pointers built below.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected row layout");

    // Allocation failures throw through this frame only (no libpng frame is active here).
    state.out->width = static_cast<int>(width);
    state.out->height = static_cast<int>(height);
    state.out->rgba.resize(std::size_t(width) * height * 4);
    state.rows->resize(height);
    // The pointers are taken after the resize, which may move the buffer. In an image 100 pixels
    // wide, row 2 starts at byte 800.
    for (png_uint_32 y = 0; y < height; ++y)
        (*state.rows)[y] = state.out->rgba.data() + std::size_t(y) * width * 4;
    png_read_image(png, state.rows->data());
    // Reads on to the end chunk, so damage after the pixels still fails the decode.
    png_read_end(png, nullptr);
    return true;
}

// Expects the size and buffer checks of EncodePng to have passed, since rows are read without
// further bounds checks.
bool RunPngEncode(png_structp png, png_infop info, const Texture& texture, PngState& state) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &state, PngWriteBytes, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(texture.width),
                 static_cast<png_uint_32>(texture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(texture.width) * 4;
    for (int y = 0; y < texture.height; ++y)
        png_write_row(png, texture.rgba.data() + stride * static_cast<std::size_t>(y));
    png_write_end(png, info);
    return true;
}

// ---------------------------------------------------------------- JPEG

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
};

// Replaces libjpeg's default, which would print the message and exit the process.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are silent; a file that ends early is remembered and refused at the end.
void JpegEmitMessage(j_common_ptr info, int level) {
    // Negative levels are warnings. At the end of its data the memory source only warns and
    // supplies an end marker, so a cut file would otherwise decode as if complete.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

void JpegProgress(j_common_ptr info) {
    if (!info->is_decompressor)
        return;
    // The cast is valid only after the is_decompressor test above. Scan 500 is still accepted;
    // scan 501 ends the decode.
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    if (decoder->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        CopyMessage(errors->message, "too many progressive scans");
        std::longjmp(errors->jump, 1);
    }
}

bool RunJpegDecode(jpeg_decompress_struct& decoder, JpegErrors& errors, jpeg_progress_mgr& progress,
                   std::string_view bytes, Texture& out) {
    if (setjmp(errors.jump))
        return false;
    // Creation clears the struct apart from a few fields such as `err`, so the memory limit and
    // the progress hook have to be set afterwards.
    jpeg_create_decompress(&decoder);
    // `mem` is still null from the caller's memset when creation did nothing.
    if (!decoder.mem) {
        CopyMessage(errors.message, "the JPEG library cannot be loaded");
        return false;
    }
    decoder.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    progress.progress_monitor = JpegProgress;
    decoder.progress = &progress;
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&decoder, TRUE);

    const char* problem = nullptr;
    if (!WithinLimits(decoder.image_width, decoder.image_height, &problem)) {
        CopyMessage(errors.message, problem);
        return false;
    }
    // libjpeg turns YCCK into CMYK but neither into RGB, so those files are read as CMYK and
    // converted below. Both output formats have four bytes per pixel, which lets them share one
    // buffer size.
    const bool cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    decoder.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&decoder);
    if (decoder.output_components != 4) {
        CopyMessage(errors.message, "unexpected colour layout");
        return false;
    }

    const std::size_t width = decoder.output_width;
    out.width = static_cast<int>(decoder.output_width);
    out.height = static_cast<int>(decoder.output_height);
    out.rgba.resize(width * decoder.output_height * 4);
    // The library advances output_scanline with each row read, and the memory source does not
    // suspend, so the loop makes progress.
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = out.rgba.data() + std::size_t(decoder.output_scanline) * width * 4;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    if (cmyk) {
        // Adobe writes CMYK inverted (0 = full ink); others write it plainly.
        const bool inverted = decoder.saw_Adobe_marker;
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            // All four values are copied before the pixel is overwritten in place, as `k` is
            // needed for each colour. Inverted c = 200 and k = 128 give 25600 / 255 = 100; plain c
            // = 55 and k = 0 become 200 and 255, giving 200.
            unsigned c = out.rgba[i], m = out.rgba[i + 1], y = out.rgba[i + 2], k = out.rgba[i + 3];
            if (!inverted) {
                c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            }
            out.rgba[i] = static_cast<unsigned char>(c * k / 255);
            out.rgba[i + 1] = static_cast<unsigned char>(m * k / 255);
            out.rgba[i + 2] = static_cast<unsigned char>(y * k / 255);
            out.rgba[i + 3] = 255;
        }
    }
    // Finishing reads up to the end marker and may itself discover that data is missing, so
    // `truncated` is tested only afterwards.
    jpeg_finish_decompress(&decoder);
    if (errors.truncated) {
        CopyMessage(errors.message, "JPEG data ends early");
        return false;
    }
    return true;
}

}  // namespace

bool ImageCodec::LooksLikePng(std::string_view bytes) {
    // The signature alone, without loading libpng.
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    return bytes.substr(0, kSignature.size()) == kSignature;
}

std::optional<std::pair<int, int>> ImageCodec::PeekSize(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Does no bounds check, so callers test the size first. The bytes 0x02 0x80 give 2 * 256 + 128
    // = 640.
    auto big_endian = [b](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | b[at + i];
        return value;
    };
    // Tests each side but not the pixel count, so a 16384 x 16384 header yields a size here
    // although a decode refuses it.
    auto sized = [](std::uint32_t width,
                    std::uint32_t height) -> std::optional<std::pair<int, int>> {
        if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
            return std::nullopt;
        return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
    };
    if (LooksLikePng(bytes)) {
        // The first chunk, IHDR, starts with the width and the height.
        if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
            return std::nullopt;
        // The signature takes 8 bytes, the chunk length 4 and its type 4, so the width is at 16
        // and the height at 20.
        return sized(big_endian(16, 4), big_endian(20, 4));
    }
    if (!LooksLikeJpeg(bytes))
        return std::nullopt;
    // Segments after the start marker, up to the first frame header (SOF0 to SOF15 but DHT, JPG
    // and DAC): its precision, then the height and the width.
    std::size_t at = 2;
    // `at` stands on a marker's 0xFF, and the four bytes cover the marker and its length. Each
    // pass moves forward or returns, so the loop ends.
    while (at + 4 <= bytes.size()) {
        if (b[at] != 0xFF)
            return std::nullopt;
        const unsigned char marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)  // the end, or scans before any frame header
            return std::nullopt;
        const std::size_t length = big_endian(at + 2, 2);
        if (length < 2)
            return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Length (2), precision (1), height (2) and width (2) make 7 bytes; the width ends at
            // at + 9.
            if (length < 7 || at + 9 > bytes.size())
                return std::nullopt;
            return sized(big_endian(at + 7, 2), big_endian(at + 5, 2));
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

bool ImageCodec::LooksLikeJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::optional<Texture> ImageCodec::DecodePng(std::string_view bytes, std::string* error) {
    if (!LooksLikePng(bytes)) {
        FailImage(error, "not a PNG file");
        return std::nullopt;
    }
    Texture texture;
    std::vector<png_bytep> rows;
    PngState state;
    state.data = reinterpret_cast<const unsigned char*>(bytes.data());
    state.size = bytes.size();
    state.out = &texture;
    state.rows = &rows;

    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngErrorHandler, PngWarningHandler);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info) {
        // The vector resizes in RunPngDecode can throw; catching here lets the cleanup below run
        // on this path too.
        try {
            ok = RunPngDecode(png, info, state);
        } catch (const std::bad_alloc&) {
            CopyMessage(state.message, "out of memory");
        }
    } else {
        CopyMessage(state.message, png ? "out of memory" : "the PNG library cannot be loaded");
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!ok) {
        FailImage(error, state.message);
        return std::nullopt;
    }
    return texture;
}

std::optional<Texture> ImageCodec::DecodeJpeg(std::string_view bytes, std::string* error) {
    if (!LooksLikeJpeg(bytes)) {
        FailImage(error, "not a JPEG file");
        return std::nullopt;
    }
    Texture texture;
    jpeg_decompress_struct decoder;
    // A zeroed struct lets jpeg_destroy_decompress run even if creation failed, because it skips a
    // null `mem`.
    std::memset(&decoder, 0, sizeof decoder);
    JpegErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    // The handlers go in after jpeg_std_error, which fills the whole manager with defaults.
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.emit_message = JpegEmitMessage;
    jpeg_progress_mgr progress{};
    bool ok = false;
    try {
        ok = RunJpegDecode(decoder, errors, progress, bytes, texture);
    } catch (const std::bad_alloc&) {
        CopyMessage(errors.message, "out of memory");
    }
    jpeg_destroy_decompress(&decoder);
    if (!ok) {
        FailImage(error, errors.message);
        return std::nullopt;
    }
    return texture;
}

std::optional<Texture> ImageCodec::Decode(std::string_view bytes, std::string* error) {
    if (LooksLikePng(bytes))
        return DecodePng(bytes, error);
    if (LooksLikeJpeg(bytes))
        return DecodeJpeg(bytes, error);
    FailImage(error, "not a PNG or JPEG file");
    return std::nullopt;
}

std::optional<std::string> ImageCodec::EncodePng(const Texture& texture, std::string* error) {
    const char* problem = nullptr;
    // Negative sizes are caught before the casts would make them huge; `problem` then stays null,
    // hence the fallback text below.
    if (texture.width < 0 || texture.height < 0 ||
        !WithinLimits(static_cast<std::uint64_t>(texture.width),
                      static_cast<std::uint64_t>(texture.height), &problem)) {
        FailImage(error, problem ? problem : "image has no pixels");
        return std::nullopt;
    }
    if (texture.rgba.size() != std::size_t(texture.width) * std::size_t(texture.height) * 4) {
        FailImage(error, "pixel buffer does not match the image size");
        return std::nullopt;
    }
    std::string encoded;
    PngState state;
    state.encoded = &encoded;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngErrorHandler, PngWarningHandler);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Needs no try block, as PngWriteBytes reports a failed append through png_error.
    bool ok = info && RunPngEncode(png, info, texture, state);
    if (!info)
        CopyMessage(state.message, png ? "out of memory" : "the PNG library cannot be loaded");
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) {
        FailImage(error, state.message);
        return std::nullopt;
    }
    return encoded;
}

}  // namespace engine
