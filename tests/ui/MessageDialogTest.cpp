#include "ui/dialogs/MessageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kovira::ui {
namespace {

std::vector<QString> ButtonCaptions(QWidget& dialog) {
    auto buttons = dialog.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    std::vector<QString> captions;
    for (auto* button : buttons) captions.push_back(button->text());
    return captions;
}

TEST(MessageDialog, TitlesButtonsAndSize) {
    TfrmMessageDlg dialog("Leave this live session?", mtConfirmation, mbNo | mbYes);
    EXPECT_EQ(dialog.findChild<QLabel*>("title")->text(), "Confirm");
    EXPECT_EQ(ButtonCaptions(dialog), (std::vector<QString>{"&Yes", "&No"})); // fixed order, whatever is asked
    EXPECT_GE(dialog.width(), 375);
    EXPECT_GE(dialog.height(), 180);
    auto buttons = dialog.findChildren<QPushButton*>();
    const int rightmost = std::max(buttons[0]->geometry().right(), buttons[1]->geometry().right());
    EXPECT_EQ(dialog.width() - 1 - rightmost, 10);

    TfrmMessageDlg error("x", mtError, mbOK);
    EXPECT_EQ(error.findChild<QLabel*>("title")->text(), "Error");
    EXPECT_EQ(ButtonCaptions(error), (std::vector<QString>{"OK"}));
}

TEST(MessageDialog, ButtonsCloseWithTheirResult) {
    TfrmMessageDlg dialog("?", mtWarning, mbYes | mbNo | mbCancel);
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == "&No") button->click();
    EXPECT_EQ(dialog.Result(), mrNo);
}

TEST(MessageDialog, PeerTextIsPlainAndLongTextGrowsTheBox) {
    TfrmMessageDlg dialog("<b>Bob</b> &amp; friends", mtInformation, mbOK);
    auto* message = dialog.findChild<QLabel*>("message");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), "<b>Bob</b> &amp; friends");
    TfrmMessageDlg tall(QString("line\n").repeated(30), mtInformation, mbOK);
    EXPECT_GT(tall.height(), dialog.height());
}

TEST(MessageDialog, CtrlCCopiesTheMessageAndTheCaptionIsTheApplicationTitle) {
    SetApplicationTitle("Classroom under test");
    TfrmMessageDlg dialog("Reason: class is over\r\nBye", mtWarning, mbOK);
    EXPECT_EQ(dialog.windowTitle(), "Classroom under test");
    TfrmMessageDlg custom("x", mtCustom, mbOK);
    EXPECT_EQ(custom.findChild<QLabel*>("title")->text(), "Classroom under test");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QApplication::clipboard()->clear();
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Reason: class is over\r\nBye");
    SetApplicationTitle("");
}

} // namespace
} // namespace kovira::ui
