/*
 * Each reader takes one value either through StoredText or as the raw QVariant, then reads numbers
 * with ParseInteger or matches true/false, so every unusable integer reads as −1 and every
 * unusable Boolean as false. Integers are written as numbers and text as QString. Booleans are
 * written through WriteInteger. Key turns each Latin-1 name into a key.
 */
#include "SettingValues.h"

#include <QStringList>
#include <limits>
#include <optional>

namespace kovira {
namespace {

QString Key(const char* name) {
    return QString::fromLatin1(name);
}

// The value's text when it is stored as plain text (not a list or a typed value).
std::optional<QString> StoredText(QSettings& store, const char* name) {
    // A value set through this store can still hold its typed QVariant rather than file text,
    // which is why Int, LongLong and Bool are accepted beside QString.
    const QVariant value = store.value(Key(name));
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return value.toString();
    default:
        return std::nullopt;
    }
}

std::optional<int32_t> ParseInteger(const QString& text) {
    bool ok = false;
    // Surrounding blanks are ignored and only base 10 is read: " 70000 " gives 70000, while "0x10"
    // or "3000000000" give nothing.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

int32_t ReadInteger(QSettings& store, const char* name) {
    const auto text = StoredText(store, name);
    // A stored −1 and a missing value both come back as −1.
    if (!text) return -1;
    return ParseInteger(*text).value_or(-1);
}

bool ReadBoolean(QSettings& store, const char* name, bool whenMissing) {
    if (!store.contains(Key(name))) return whenMissing;
    const auto text = StoredText(store, name);
    if (!text) return false;
    const QString t = text->trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    // Any other text must be a number: "2" is true, "0" false, and "yes", which does not parse,
    // false.
    return ParseInteger(t).value_or(0) != 0;
}

std::string ReadText(QSettings& store, const char* name) {
    const QVariant value = store.value(Key(name));
    // An unquoted comma in a hand-edited file makes a list of the parts.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
    if (value.typeId() != QMetaType::QString) return {};
    return value.toString().toStdString();
}

void WriteInteger(QSettings& store, const char* name, int32_t value) {
    store.setValue(Key(name), value);
}

void WriteBoolean(QSettings& store, const char* name, bool value) {
    WriteInteger(store, name, value ? 1 : 0);
}

void WriteText(QSettings& store, const char* name, const std::string& value) {
    store.setValue(Key(name), QString::fromStdString(value));
}

} // namespace kovira
