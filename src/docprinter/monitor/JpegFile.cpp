#include "docprinter/monitor/JpegFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace kovira::docprinter {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; we
// jump back out of the encoder instead of letting it end the process.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Kept free of objects with destructors: longjmp skips them.
bool Encode(FILE* file, const PageImage& page, int quality, ErrorManager& errors) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(page.Stride());
    info.image_height = static_cast<JDIMENSION>(page.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality < 0 || quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(page.Row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::string WriteJpegFile(const std::string& path, const PageImage& page, int quality) {
    if (page.Empty()) return "no page in memory";
    // O_NONBLOCK: a FIFO put in the page's place fails at once instead of
    // stalling the print queue; only a regular file is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("cannot create the file: ") + std::strerror(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return "not a regular file";
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(path.c_str());
        return "cannot open a stream on the file";
    }
    ErrorManager errors{};
    bool ok = Encode(file, page, quality, errors);
    std::string failure = ok ? std::string() : std::string("encoder error: ") + errors.message;
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        ok = false;
        failure = std::string("write error: ") + std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        failure = std::string("write error: ") + std::strerror(errno);
    }
    if (!ok) ::unlink(path.c_str());
    return failure;
}

} // namespace kovira::docprinter
