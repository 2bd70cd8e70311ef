/*
 * Turns a QTextDocument into an RTF string by walking it block by block and fragment by fragment.
 * Each text fragment becomes a group with its size, weight and colour. Each emoticon image becomes
 * a PNG picture group written in hex. A ColourTable collects colours while the body is being
 * built, so the header with the font and colour tables is prepended only after the body is
 * finished. Saving writes through QSaveFile, and the target changes only when the commit succeeds.
 */
#include "RichTextWriter.h"

#include "ChatBox.h"
#include "Emoticons.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

namespace kovira {

namespace {

class ColourTable {
public:
    int IndexOf(QRgb colour) {
        for (size_t i = 0; i < colours_.size(); ++i)
            if (colours_[i] == colour) return static_cast<int>(i) + 1;
        colours_.push_back(colour);
        return static_cast<int>(colours_.size());
    }
    std::string Table() const {
        std::string table = "{\\colortbl;";
        for (QRgb c : colours_)
            table += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" +
                     std::to_string(qBlue(c)) + ";";
        return table + "}";
    }

private:
    std::vector<QRgb> colours_;
};

std::string PictureRtf(int index) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    DrawEmoticon(index).toImage().save(&buffer, "PNG");
    // The PNG bytes are written as hex digits inside the pict group.
    return "{\\pict\\pngblip\\picw" + std::to_string(kEmoticonSize) + "\\pich" + std::to_string(kEmoticonSize) +
           "\n" + png.toHex().toStdString() + "}";
}

std::string FragmentRtf(const QTextFragment& fragment, double defaultSize, ColourTable& colours) {
    const QTextCharFormat format = fragment.charFormat();
    if (format.isImageFormat()) {
        const int index = EmoticonIndexOf(format.toImageFormat().name());
        // An image whose name is not an emoticon name is dropped from the output.
        return index < 0 ? std::string() : PictureRtf(index);
    }
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : defaultSize;
    // \fs counts half points, so 10.5 pt becomes 21.
    std::string rtf = "{\\fs" + std::to_string(static_cast<int>(size * 2 + 0.5));
    if (format.fontWeight() >= QFont::Bold) rtf += "\\b";
    rtf += "\\cf" + std::to_string(colours.IndexOf(format.foreground().color().rgb())) + " ";
    return rtf + EscapeRtf(fragment.text()) + "}";
}

} // namespace

std::string EscapeRtf(const QString& text) {
    std::string out;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == '\\' || unit == '{' || unit == '}') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit == '\t') {
            out += "\\tab ";
        } else if (unit == 0x2028 || unit == 0x2029) {
            out += "\\line ";
        } else if (unit < 0x20 || unit == 0x7F) {
            continue;
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else {
            out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
        }
    }
    return out;
}

std::string DocumentToRtf(const QTextDocument& document) {
    ColourTable colours;
    // Black is registered first, so it always gets index 1.
    colours.IndexOf(qRgb(0, 0, 0));
    // pointSizeF is -1 for a font sized in pixels; in that case 10 pt is used.
    const double defaultSize = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10;
    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) body += FragmentRtf(it.fragment(), defaultSize, colours);
        // \par goes between blocks, so the last block has no trailing paragraph mark.
        if (block.next().isValid()) body += "\\par\n";
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}" + colours.Table() + "\n" + body +
           "\n}\n";
}

QString TranscriptPath(const QString& folder, const QString& prefix, const QDateTime& when) {
    // "hh" is the 24-hour hour, so names sort by time within a day.
    return folder + "/" + prefix + when.toString("yyyyMMddhhmmss") + ".rtf";
}

bool SaveRichText(const QTextDocument& document, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string rtf = DocumentToRtf(document);
    // If the write is short, the function returns without committing, and QSaveFile discards the
    // temporary file, leaving any existing file as it was.
    if (file.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size())) return false;
    return file.commit();
}

bool SaveTranscript(const QTextDocument& document, const QString& prefix) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    return SaveRichText(document, TranscriptPath(folder, prefix, QDateTime::currentDateTime()));
}

} // namespace kovira
