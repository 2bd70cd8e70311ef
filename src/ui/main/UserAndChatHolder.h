#pragma once

// The floating window that holds the attendees and chat column while it is
// undocked. Closing it hands the column back to the classroom window.

#include <QWidget>

namespace kovira {

class TfrmUserAndChatHolder : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 290;

    explicit TfrmUserAndChatHolder(QWidget* owner = nullptr);

    // Takes the column in, filling the window, and shows the window.
    void Undock(QWidget* column);
    bool Holds(const QWidget* column) const;

signals:
    // The window was closed; the column is to go back.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace kovira
