/*
 * Tests a message dialog and a text prompt by finding their widgets by object name. The message
 * tests build TfrmMessageDlg directly and check its title label, its button order (sorted by x),
 * its size, its result and its clipboard handling. The prompt test queues a zero-delay timer that
 * runs inside InputText's modal loop, types into the active modal dialog and presses a key. It
 * then checks InputText's bool and the caller's string. SetApplicationTitle is process-wide, so
 * the test that sets it resets it before ending.
 */
#include "ui/dialogs/MessageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace kovira::ui {
namespace {

// findChildren returns creation order, not layout order, so the buttons are sorted by x first; the
// captions then come out left to right as a user sees them.
std::vector<QString> ButtonCaptions(QWidget& dialog) {
    auto buttons = dialog.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    std::vector<QString> captions;
    for (auto* button : buttons) captions.push_back(button->text());
    return captions;
}

TEST(MessageDialog, TitlesButtonsAndSize) {
    // The title label's text comes from the message type alone: mtConfirmation gives "Confirm"
    // here and mtError gives "Error" below.
    TfrmMessageDlg dialog("Leave this live session?", mtConfirmation, mbNo | mbYes);
    EXPECT_EQ(dialog.findChild<QLabel*>("title")->text(), "Confirm");
    EXPECT_EQ(ButtonCaptions(dialog), (std::vector<QString>{"&Yes", "&No"})); // fixed order, whatever is asked
    EXPECT_GE(dialog.width(), 375);
    EXPECT_GE(dialog.height(), 180);
    auto buttons = dialog.findChildren<QPushButton*>();
    // With exactly two buttons, the larger right edge is the rightmost one. geometry().right() is
    // inclusive, so width - 1 is the dialog's last column: a width of 375 needs that edge at 364
    // for the 10-pixel margin.
    const int rightmost = std::max(buttons[0]->geometry().right(), buttons[1]->geometry().right());
    EXPECT_EQ(dialog.width() - 1 - rightmost, 10);

    TfrmMessageDlg error("x", mtError, mbOK);
    EXPECT_EQ(error.findChild<QLabel*>("title")->text(), "Error");
    EXPECT_EQ(ButtonCaptions(error), (std::vector<QString>{"OK"}));
}

TEST(MessageDialog, ButtonsCloseWithTheirResult) {
    TfrmMessageDlg dialog("?", mtWarning, mbYes | mbNo | mbCancel);
    // Matching by caption rather than by index keeps the test independent of child order.
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "&No") button->click();
    // No exec() is run, so the click alone has to store the result.
    EXPECT_EQ(dialog.Result(), mrNo);
}

TEST(MessageDialog, PeerTextIsPlainAndLongTextGrowsTheBox) {
    // Markup-like peer text must appear literally, entity included, which needs the label to stay
    // in PlainText format rather than auto-detect rich text.
    TfrmMessageDlg dialog("<b>Bob</b> &amp; friends", mtInformation, mbOK);
    auto* message = dialog.findChild<QLabel*>("message");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), "<b>Bob</b> &amp; friends");
    // Thirty lines against one line: the box must grow with its content beyond the minimum size
    // checked in the first test.
    TfrmMessageDlg tall(QString("line\n").repeated(30), mtInformation, mbOK);
    EXPECT_GT(tall.height(), dialog.height());
}

TEST(MessageDialog, CtrlCCopiesTheMessageAndTheCaptionIsTheApplicationTitle) {
    // The title is global state, so the test sets it back to empty at its end for later tests.
    SetApplicationTitle("Classroom under test");
    TfrmMessageDlg dialog("Reason: class is over\r\nBye", mtWarning, mbOK);
    EXPECT_EQ(dialog.windowTitle(), "Classroom under test");
    TfrmMessageDlg custom("x", mtCustom, mbOK);
    // mtCustom has no fixed title, so the title label takes the application title instead.
    EXPECT_EQ(custom.findChild<QLabel*>("title")->text(), "Classroom under test");
    dialog.show();
    dialog.activateWindow();
    // Key clicks only reach an active window; the assert stops the test if the platform never
    // activates it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Clearing first proves the later clipboard text came from this Ctrl+C, with its CRLF kept as
    // given.
    QApplication::clipboard()->clear();
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Reason: class is over\r\nBye");
    SetApplicationTitle("");
}

TEST(InputText, AnswersWithTheEditedTextOnlyOnOk) {
    struct Case {
        const char* typed;
        Qt::Key key;
        bool accepted;
        QString text; // what the caller holds afterwards
    };
    const Case cases[] = {
        {"Too noisy", Qt::Key_Return, true, "Too noisy"},
        {"", Qt::Key_Return, true, "old"}, // nothing typed: the given text, unchanged
        {"Too noisy", Qt::Key_Escape, false, "given"},
    };
    // Each case runs InputText once with a different starting string, typed text and closing key.
    for (const Case& c : cases) {
        QString geometryNote;
        // InputText blocks in a modal loop, so a zero-delay timer is queued first; it fires inside
        // that loop once the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("edit");
            auto* ok = dialog->findChild<QPushButton*>("ok");
            auto* cancel = dialog->findChild<QPushButton*>("cancel");
            EXPECT_EQ(edit->maxLength(), 255);
            // All given text starts selected, so typed characters replace it instead of being
            // appended.
            EXPECT_EQ(edit->selectedText(), edit->text()); // typing replaces the given text
            EXPECT_LT(ok->x(), cancel->x());
            EXPECT_EQ(ok->size(), cancel->size());
            EXPECT_LT(edit->geometry().bottom(), ok->y());
            if (*c.typed) QTest::keyClicks(edit, c.typed);
            QTest::keyClick(edit, c.key);
        });
        // Starting strings per case: Escape starts from "given", typing starts from empty, and
        // nothing typed starts from "old". So case two, with Return and no typing, returns true
        // and leaves "old".
        QString text = c.key == Qt::Key_Escape ? "given" : (*c.typed ? "" : "old");
        EXPECT_EQ(InputText("Kick Reason", "Enter a reason for removing this user from the session:", text),
                  c.accepted)
            << c.typed;
        EXPECT_EQ(text, c.text) << c.typed;
    }
}

} // namespace
} // namespace kovira::ui
