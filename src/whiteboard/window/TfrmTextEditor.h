#pragma once

// The small window for changing a text object: one memo; Enter closes it.

#include <QDialog>

class QPlainTextEdit;

namespace kovira::whiteboard {

class TfrmTextEditor : public QDialog {
public:
    explicit TfrmTextEditor(QWidget* parent = nullptr);
    QPlainTextEdit* eText() const { return eText_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* eText_;
};

} // namespace kovira::whiteboard
