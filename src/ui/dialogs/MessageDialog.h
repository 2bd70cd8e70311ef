#pragma once

// The three small dialogs every window uses: the modal message box, the
// self-closing notice and the one-line input box.

#include <QColor>
#include <QDialog>
#include <QString>

namespace kovira::ui {

enum MsgDlgKind { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Buttons, in the order they stand in the dialog; results as their values.
enum MsgDlgButton {
    mbYes = 1 << 0, mbNo = 1 << 1, mbOK = 1 << 2, mbCancel = 1 << 3, mbAbort = 1 << 4, mbRetry = 1 << 5,
    mbIgnore = 1 << 6, mbAll = 1 << 7, mbNoToAll = 1 << 8, mbYesToAll = 1 << 9, mbHelp = 1 << 10, mbClose = 1 << 11,
};
enum MsgDlgResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                    mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11 };

// The message dialog as a window, for callers that show it themselves
// (tests); ShowMsgDlg builds one and runs it.
class TfrmMessageDlg : public QDialog {
public:
    TfrmMessageDlg(const QString& text, MsgDlgKind kind, int buttons, QWidget* parent = nullptr);
    MsgDlgResult Result() const { return result_; }

private:
    MsgDlgResult result_ = mrNone;
};

// The application title that message boxes carry as their caption. It is not
// the toolkit's display name, which would be appended to every window caption.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// Modal; the text is shown as plain text whatever it contains.
MsgDlgResult ShowMsgDlg(const QString& text, MsgDlgKind kind, int buttons, QWidget* parent = nullptr);

// A notice at the bottom of the screen that closes itself after durationMs.
void ShowMessagePanel(const QString& text, const QColor& colour, int durationMs);

// True and the edited text when OK was pressed.
bool InputText(const QString& caption, const QString& prompt, QString& text, QWidget* parent = nullptr);

} // namespace kovira::ui
