/*
 * Converts Qt images to and from the encoded bytes of an ImageBlock, with JPEG, PNG or BMP chosen
 * from the block's type. Encoding writes through a QImageWriter into a byte buffer. Decoding reads
 * through a QImageReader held to that format and a memory limit.
 */
#include "ImageBlock.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace kovira::graphics {

namespace {

// JPEG has no alpha channel: transparent areas are laid on white first,
// or they would turn black.
QImage FlattenOntoWhite(const QImage& image) {
    if (!image.hasAlphaChannel()) return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

const char* FormatOf(int32_t type) {
    switch (type) {
    case ibtJpeg: return "JPEG";
    case ibtPng: return "PNG";
    // Any type other than ibtJpeg and ibtPng, unknown values included, is handled as BMP.
    default: return "BMP";
    }
}

} // namespace

ImageBlock EncodeImageBlock(const QImage& image, int32_t type) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, FormatOf(type));
    if (type == ibtJpeg) {
        writer.setQuality(70);
        writer.write(FlattenOntoWhite(image));
    } else {
        if (type == ibtPng) writer.setQuality(0); // quality 0 is zlib level 9 in Qt's PNG writer
        writer.write(image);
    }
    ImageBlock block;
    block.type = type;
    block.encoded.assign(bytes.begin(), bytes.end());
    return block;
}

QImage DecodeImageBlock(const ImageBlock& block) {
    if (block.encoded.empty()) return {};
    // fromRawData wraps the block's bytes without copying, so the block must outlive the reader,
    // which holds within this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(block.encoded.data()),
                                                     static_cast<qsizetype>(block.encoded.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, FormatOf(block.type));
    reader.setAllocationLimit(kImageAllocationLimitMB);
    // With content sniffing off, the bytes are decoded only as the block's type, and a mismatch
    // yields a null image.
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

void WriteImage(MemoryStream& stream, const QImage& image, int32_t type) {
    WriteImageBlock(stream, EncodeImageBlock(image, type));
}

QImage ReadImage(MemoryStream& stream) { return DecodeImageBlock(ReadImageBlock(stream)); }

} // namespace kovira::graphics
