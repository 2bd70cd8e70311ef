#pragma once

// The chat box and the notes as rich text (RTF 1.x) for saving: paragraphs,
// bold, point sizes, colours, and the emoticon pictures as PNG.

#include <QDateTime>
#include <QString>

#include <string>

class QTextDocument;

namespace kovira {

// Backslash and braces escaped, ASCII control characters dropped, everything
// beyond ASCII as \uN? (N the signed UTF-16 unit).
std::string EscapeRtf(const QString& text);

std::string DocumentToRtf(const QTextDocument& document);

// folder + "/" + prefix + "yyyyMMddhhmmss.rtf".
QString TranscriptPath(const QString& folder, const QString& prefix, const QDateTime& when);
// False when the file could not be written.
bool SaveRichText(const QTextDocument& document, const QString& path);

// Saves into the user's documents folder; false on failure.
bool SaveTranscript(const QTextDocument& document, const QString& prefix);

inline const QString kTextMessagesPrefix = "KoviraTextMessages_";
inline const QString kSessionNotesPrefix = "KoviraSessionNotes_";
inline const char* const kTextMessagesSaved = "The text messages have been save to your Documents folder.";
inline const char* const kSessionNotesSaved = "The Session Notes have been save to your Documents folder.";

} // namespace kovira
