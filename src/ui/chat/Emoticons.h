#pragma once

// Emoticon codes in chat texts (":-)", "LOL", "(blush)", ...) and their
// sixteen 19 x 19 pictures, drawn at run time.

#include <QPixmap>
#include <QString>

#include <vector>

namespace kovira {

constexpr int kEmoticonCount = 16;
constexpr int kEmoticonSize = 19;

// A run of text, or one picture (its index) where a code stood.
struct ChatPiece {
    QString text;
    int picture = -1;
    bool operator==(const ChatPiece&) const = default;
};

// Splits a text into text runs and pictures, left to right.
std::vector<ChatPiece> SplitEmoticons(const QString& text);

QPixmap DrawEmoticon(int index);

} // namespace kovira
