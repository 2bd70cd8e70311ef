#pragma once

// The session notes window: notes received from other attendees, newest
// last, with buttons to add a note for everybody and to save the notes.

#include "ui/attendees/TKoviraImageButton.h"

#include <QWidget>

class QTextEdit;

namespace kovira {

class TfrmSessionNotes : public QWidget {
    Q_OBJECT

public:
    explicit TfrmSessionNotes(QWidget* parent = nullptr);

    // Three lines: "hh:nn name", the note, an empty line. Plain text only.
    void AddNote(const QString& timeAndName, const QString& text);
    void Clear();
    QTextEdit& notes() { return *notes_; }
    TKoviraImageButton& AddButton() { return *addButton_; }
    TKoviraImageButton& SaveButton() { return *saveButton_; }

signals:
    void addNoteClicked();
    void saveClicked();

private:
    QTextEdit* notes_;
    TKoviraImageButton* addButton_;
    TKoviraImageButton* saveButton_;
};

} // namespace kovira
