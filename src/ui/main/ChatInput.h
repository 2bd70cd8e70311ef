#pragma once

// The chat input at the bottom of the chat column: a one-line edit, or, after
// a double click, a taller multi-line box. Enter sends in both; the text of
// whichever one shows is the text that goes out.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace kovira {

class TKoviraImageButton;

class ChatInputPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSingleLineHeight = 40;
    static constexpr int kMultiLineHeight = 100;

    // `send` is the button at the right edge; the panel takes it over.
    ChatInputPanel(TKoviraImageButton* send, QWidget* parent = nullptr);

    QLineEdit& eMsg() { return *eMsg_; }
    QPlainTextEdit& mMsg() { return *mMsg_; }
    bool MultiLine() const;
    QString Text() const;
    // Both inputs emptied.
    void Clear();
    void FocusInput();
    // Swaps the one-line edit for the multi-line box or back; the one that
    // goes out of sight is emptied.
    void ToggleMultiLine();

signals:
    void sendRequested();
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* eMsg_;
    QPlainTextEdit* mMsg_;
};

} // namespace kovira
