#pragma once

// Reading and writing one named value of the settings file. The file is
// text, so a value's kind is decided by what its text holds: an integer that
// is not a number, or a Boolean that is neither a number nor true/false,
// reads as if it were missing.

#include <QSettings>
#include <cstdint>
#include <string>

namespace kovira {

// −1 when missing or not a 32-bit integer.
int32_t ReadInteger(QSettings& store, const char* name);
// `whenMissing` when the value does not exist; false when it is unreadable.
bool ReadBoolean(QSettings& store, const char* name, bool whenMissing = false);
// Empty when missing or not text.
std::string ReadText(QSettings& store, const char* name);

void WriteInteger(QSettings& store, const char* name, int32_t value);
// As 1 or 0, which ReadBoolean (and ReadInteger) read back.
void WriteBoolean(QSettings& store, const char* name, bool value);
void WriteText(QSettings& store, const char* name, const std::string& value);

} // namespace kovira
