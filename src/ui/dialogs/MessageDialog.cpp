/*
 * Builds the application's three small dialogs by placing widgets by hand rather than through
 * layouts. The first is a fixed-size modal message box whose size comes from the message text, the
 * button captions and the dialog units of its font. The second is a frameless notice that deletes
 * itself after a timeout, and the third is a one-line input box. Every text passed in goes through
 * PlainLabel, so none of it is read as markup. The caption of the message box comes from one
 * function-local string set by SetApplicationTitle, and it falls back to the application name
 * while that string is empty.
 */
#include "MessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace kovira::ui {

namespace {

// One row of the button table: the flag a caller sets, the caption with its shortcut ampersand,
// and the result the button leaves in the dialog.
struct ButtonInfo {
    MsgDlgButton button;
    const char* caption;
    MsgDlgResult result;
};

// Buttons are created by walking this table, so its order decides their left-to-right order and
// which one is the default, not the order in which a caller combines the flags. Help maps to
// mrNone, so it closes the dialog with the same result as closing the window.
constexpr std::array<ButtonInfo, 12> kButtons = {{
    {mbYes, "&Yes", mrYes}, {mbNo, "&No", mrNo}, {mbOK, "OK", mrOk}, {mbCancel, "Cancel", mrCancel},
    {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry}, {mbIgnore, "&Ignore", mrIgnore},
    {mbAll, "&All", mrAll}, {mbNoToAll, "N&o to All", mrNoToAll}, {mbYesToAll, "Yes to &All", mrYesToAll},
    {mbHelp, "&Help", mrNone}, {mbClose, "&Close", mrClose},
}};

// The heading shown above the message; mtCustom and any unknown kind fall back to the application
// title.
QString KindTitle(MsgDlgKind kind) {
    switch (kind) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    default: return ApplicationTitle();
    }
}

QFont Tahoma(int pixels, bool bold = false) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // text from peers is never read as markup
    return label;
}

// The dialog units of a font: a quarter of the average letter width and an
// eighth of the letter height.
struct DialogUnits {
    double x, y;
};

// The average letter width is the advance of all 52 letters divided by 52. For example, an advance
// of 364 px and a height of 16 px give units of 1.75 and 2.
DialogUnits UnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return {metrics.horizontalAdvance(letters) / 52.0 / 4.0, metrics.height() / 8.0};
}

// Falls back to 1024 px when there is no primary screen, so the text box below still has a width
// to wrap at.
int ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

} // namespace

TfrmMessageDlg::TfrmMessageDlg(const QString& text, MsgDlgKind kind, int buttons, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(ApplicationTitle());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setPalette(QPalette(Qt::white));
    setAutoFillBackground(true);
    const QFont font = Tahoma(13);
    const DialogUnits units = UnitsOf(font);
    // mtCustom has no icon, so no room is kept for one.
    const bool withIcon = kind != mtCustom;

    auto* title = PlainLabel(KindTitle(kind), this);
    title->setObjectName("title");
    title->setFont(Tahoma(15, true));
    title->move(24, 16);
    title->adjustSize();

    auto* message = PlainLabel(text, this);
    message->setObjectName("message");
    message->setFont(font);
    message->setWordWrap(true);
    // The message wraps at half the available screen width; the 10000 px height only leaves the
    // bounding box room to grow.
    QRect textBox = QFontMetrics(font).boundingRect(QRect(0, 0, ScreenWidth() / 2, 10000), Qt::TextWordWrap, text);
    // With an icon, 32 px plus ten dialog units are added. At 1.75 px per unit that is 32 + 17, so
    // a 300 px text gives 349.
    int textWidth = textBox.width() + (withIcon ? 32 + static_cast<int>(10 * units.x) : 0);
    int textHeight = withIcon ? std::max(textBox.height(), 32) : textBox.height();

    std::vector<QPushButton*> made;
    int widest = 0;
    for (const auto& info : kButtons)
        if (buttons & info.button) {
            auto* button = new QPushButton(info.caption, this);
            const MsgDlgResult result = info.result;
            // Each button stores its own result before accepting, so Result() tells which button
            // closed the dialog. Escape or the window frame leave mrNone.
            connect(button, &QPushButton::clicked, this, [this, result] {
                result_ = result;
                accept();
            });
            // Each caption is measured without its ampersand, and 8 px is added.
            widest = std::max(widest, button->fontMetrics().horizontalAdvance(QString(info.caption).remove('&')) + 8);
            made.push_back(button);
        }
    // All buttons share one width of at least 50 dialog units, which at 1.75 px per unit is 87 px.
    const int buttonWidth = std::max(widest, static_cast<int>(50 * units.x));
    const int buttonHeight = static_cast<int>(14 * units.y);
    const int gap = static_cast<int>(4 * units.x);
    // n buttons with n - 1 gaps between them; the max against zero keeps a dialog with no buttons
    // at width zero. Two 87 px buttons with a 7 px gap take 181 px.
    const int buttonsWidth = static_cast<int>(made.size()) * buttonWidth + std::max<int>(0, static_cast<int>(made.size()) - 1) * gap;

    // The dialog is never narrower than 375 px, nor than its button row.
    const int width = std::max({buttonsWidth, textWidth + static_cast<int>(2 * 8 * units.x) + 15, 375});
    // Forty dialog units and the 44 px button strip are added below the text. With 2 px units, a
    // 32 px text gives 32 + 80 + 44 = 156, which the 180 px minimum raises.
    const int height = std::max(textHeight + static_cast<int>((14 + 10 + 2 * 8) * units.y) + 44, 180);
    setFixedSize(width, height);
    message->setGeometry(24, 48, width - 48, textHeight);

    // The button strip: 44 px at the bottom, buttons 6 px below its top, the
    // last one ending 10 px from the right edge.
    int x = width - 10 - buttonsWidth;
    for (QPushButton* button : made) {
        button->setGeometry(x, height - 44 + 6, buttonWidth, buttonHeight);
        x += buttonWidth + gap;
    }
    // The first button created in table order is the default, e.g. Yes in a Yes/No dialog.
    if (!made.empty()) made.front()->setDefault(true);
    // Ctrl+C copies the message, so that a user can paste it into a support request.
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    // The text is captured by value, so the shortcut copies the message exactly as it was passed
    // in.
    connect(copy, &QShortcut::activated, this, [text] { QGuiApplication::clipboard()->setText(text); });
}

namespace {
QString& StoredTitle() {
    static QString title;
    return title;
}
} // namespace

void SetApplicationTitle(const QString& title) { StoredTitle() = title; }

QString ApplicationTitle() { return StoredTitle().isEmpty() ? QCoreApplication::applicationName() : StoredTitle(); }

MsgDlgResult ShowMsgDlg(const QString& text, MsgDlgKind kind, int buttons, QWidget* parent) {
    TfrmMessageDlg dialog(text, kind, buttons, parent);
    // Centred on the primary screen's full geometry; without a screen the dialog keeps the
    // toolkit's placement.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
    // exec runs a nested event loop until a button, Escape or the window frame closes the dialog.
    dialog.exec();
    return dialog.Result();
}

void ShowMessagePanel(const QString& text, const QColor& colour, int durationMs) {
    // A parentless tool window, so it floats above the application's windows and belongs to no
    // other widget.
    auto* panel = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // Closing deletes the panel, so the timer's close both hides it and frees it.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without taking focus from whatever the user is typing in.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setObjectName("TfrmMessagePanel");
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto* label = PlainLabel(text, panel);
    label->setFont(Tahoma(15));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(label);
    panel->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred horizontally, with its top 100 px above the screen height.
        panel->move(area.center().x() - panel->width() / 2, area.height() - 100);
    }
    panel->show();
    // The panel is the timer's context, so if the panel is closed earlier, the timer is dropped
    // with it.
    QTimer::singleShot(durationMs, panel, &QWidget::close);
}

// Laid out in dialog units of its font, like the message dialog: the prompt
// on top, the edit under it, "OK" and "Cancel" side by side below.
bool InputText(const QString& caption, const QString& prompt, QString& text, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    const DialogUnits u = UnitsOf(dialog.font());
    // Converts a count of dialog units to pixels, rounding to the nearest: 164 units at 1.75 px
    // give 287 px.
    auto units = [](double count, double unit) { return static_cast<int>(std::lround(count * unit)); };
    auto* label = PlainLabel(prompt, &dialog);
    label->setWordWrap(true);
    label->setFixedWidth(units(164, u.x));
    label->move(units(8, u.x), units(8, u.y));
    label->adjustSize();
    auto* edit = new QLineEdit(text, &dialog);
    edit->setObjectName("edit");
    edit->setMaxLength(255);
    // bottom() is the label's last row, so + 1 + 5 leaves a 5 px gap below it.
    edit->setGeometry(units(8, u.x), label->geometry().bottom() + 1 + 5, units(164, u.x), edit->sizeHint().height());
    edit->selectAll();
    const int buttonsTop = edit->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton("OK", &dialog);
    auto* cancel = new QPushButton("Cancel", &dialog);
    ok->setObjectName("ok");
    cancel->setObjectName("cancel");
    ok->setDefault(true);
    // OK at 38 units and Cancel at 92, each 50 units wide, leave a 4-unit gap and end at 142 of
    // the dialog's 180 units.
    ok->setGeometry(units(38, u.x), buttonsTop, units(50, u.x), units(14, u.y));
    cancel->setGeometry(units(92, u.x), buttonsTop, units(50, u.x), units(14, u.y));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject); // Escape rejects as well
    dialog.setFixedSize(units(180, u.x), ok->geometry().bottom() + 1 + 13);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
    edit->setFocus();
    // On Cancel, Escape or the window frame, `text` is left as it came in.
    if (dialog.exec() != QDialog::Accepted) return false;
    text = edit->text();
    return true;
}

} // namespace kovira::ui
