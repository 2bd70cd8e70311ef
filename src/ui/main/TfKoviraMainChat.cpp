// The classroom window's chat column: private messages and notes, the notes
// counter, the chat's font size and transcript, docking the column.
#include "ChatPanelMenu.h"
#include "TfKoviraMain.h"
#include "ui/chat/ChatPermission.h"
#include "ui/chat/RichTextWriter.h"
#include "ui/dialogs/MessageDialog.h"

namespace kovira {

namespace {
const QColor kPanelGrey(0x80, 0x80, 0x80);
} // namespace

void TfKoviraMain::SendPrivateMessageToSelected() {
    const uint32_t uid = SelectedUID();
    if (!uid) return;
    if (uid == dm_.ClientRec.UID) {
        ui::ShowMessagePanel("Cannot text yourself.", kPanelGrey, 5000);
        return;
    }
    QString text;
    if (ui::InputText("Send a Private Message", "Please, type your message", text, this) && !text.isEmpty())
        chat_->SendPrivateMessage(uid, text.toStdString());
    pnlMessageSender_->eMsg().clear();
    pnlMessageSender_->eMsg().setFocus();
}

void TfKoviraMain::AddSessionNote(uint32_t toUID) {
    if (chat_->pblNotesStatus != 0) {
        ui::ShowMessagePanel("Notes are disabled.", kPanelGrey, 5000);
        return;
    }
    QString text;
    if (ui::InputText(QString::fromStdString(chat_->SessionNoteCaption(toUID)), "Type your short note", text, this))
        chat_->SendSessionNote(toUID, text.toStdString());
}

void TfKoviraMain::ShowNotesCount(int count) {
    lblNotesCount_->setText(" " + QString::number(count) + " ");
    lblNotesCount_->adjustSize();
    btnSessionNotes_->setVisible(count > 0);
    lblNotesCount_->setVisible(count > 0);
}

void TfKoviraMain::ShowSessionNotes() {
    notes_->show();
    notes_->raise();
    chat_->ResetNotesCount();
}

void TfKoviraMain::ApplyNotesStatus() {
    if (dm_.ABrowserMode == 0) miSendPrivateNote_->setEnabled(PrivateNotesEnabled(chat_->pblNotesStatus));
}

void TfKoviraMain::ClearTextMessages() {
    // The server clears the room's log and tells every attendee to empty the box.
    if (dm_.HasModeratorRights() &&
        ui::ShowMsgDlg("Clear all messages?", ui::mtConfirmation, ui::mbYes | ui::mbNo, this) == ui::mrYes)
        chat_->ClearServerChatLog();
}

void TfKoviraMain::SaveTextMessages() {
    SaveTranscriptAndTell(*messages_->document(), kTextMessagesPrefix, kTextMessagesSaved, this);
}

void TfKoviraMain::ChangeChatFontSize(int delta) {
    // No bounds: the setting goes where the user takes it.
    dm_.Settings.glb_ChatFontSize += delta;
    chatView_->glb_ChatFontSize = dm_.Settings.glb_ChatFontSize;
    dm_.SaveSettings();
}

void TfKoviraMain::UndockUsersAndChat() {
    if (!UsersAndChatDocked()) return;
    row_->removeWidget(pUsersAndChatHolder_);
    holder_->Undock(pUsersAndChatHolder_);
}

void TfKoviraMain::DockUsersAndChat() {
    holder_->hide();
    if (UsersAndChatDocked()) return;
    // Back between the toolbar and the main area.
    row_->insertWidget(1, pUsersAndChatHolder_);
    pUsersAndChatHolder_->setFixedWidth(TfrmUserAndChatHolder::kColumnWidth);
    pUsersAndChatHolder_->show();
}

} // namespace kovira
