#pragma once

// Pictures inside payloads: encoded by type (JPEG at quality 70, PNG at
// compression level 9, otherwise a BMP file image) and decoded with a limit
// on the memory a picture may claim, since the bytes come from peers.

#include "protocol/PayloadStream.h"

#include <QImage>

namespace kovira::graphics {

constexpr int kImageAllocationLimitMB = 128;

ImageBlock EncodeImageBlock(const QImage& image, int32_t type);
// A null image when the bytes do not decode or the picture is over the limit.
QImage DecodeImageBlock(const ImageBlock& block);

void WriteImage(MemoryStream& stream, const QImage& image, int32_t type);
// Throws StreamReadError when the block runs past the payload; an
// undecodable picture gives a null image and the stream moves past it.
QImage ReadImage(MemoryStream& stream);

} // namespace kovira::graphics
