#pragma once

// Flags travel as one byte: 1 for true, and anything but 0 reads as true.

#include "protocol/PayloadStream.h"

namespace kovira::whiteboard {

inline void WriteFlag(MemoryStream& stream, bool value) { WriteByteValue(stream, value ? 1 : 0); }
inline bool ReadFlag(MemoryStream& stream) { return ReadByteValue(stream) != 0; }

} // namespace kovira::whiteboard
