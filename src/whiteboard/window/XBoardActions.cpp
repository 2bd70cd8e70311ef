// New boards, removing and clearing, rotation, object commands, text
// editing, clip art, screenshots and saving.
#include "TfrmXBoard.h"

#include "ScreenRegionCapture.h"
#include "TfrmClipArt.h"
#include "TfrmTextEditor.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>

namespace kovira::whiteboard {

namespace {

// Every board this file creates passes kBoardEncoding and this quality to CreateXBoard, so new
// boards from a colour, a file or a screenshot all share one setting.
constexpr int kBoardJpegQuality = 90;
constexpr int kBoardEncoding = 1;

// Quarter turns of a board picture: the button's tag -1 turns clockwise one
// step back through 3, 2, 1, 0; a positive tag adds; anything outside 0..3 is 0.
int NextQuarter(int quarter, int tag) {
    // The tag is added to the current quarter, and a result outside 0..3 becomes 0. For example,
    // quarter 0 with tag -1 gives 3, quarter 2 with tag -1 gives 1, and quarter 3 with tag +1
    // gives 4, which falls back to 0, so both directions wrap around.
    const int next = tag < 0 ? (quarter == 0 ? 3 : quarter + tag) : quarter + tag;
    return next >= 0 && next <= 3 ? next : 0;
}

} // namespace

// ---------------------------------------------------------------- new boards

void TfrmXBoard::NewBoardWithColor(const QColor& colour) {
    // StoreDefaults runs before the board is created, so the tool settings of the board on show
    // are kept for the next one.
    StoreDefaults();
    // A blank board is always 1024 x 768. The chosen colour is its background, and the empty
    // QImage means it has no background picture.
    session_->CreateXBoard("Whiteboard", 1024, 768, colour, QImage(), kBoardEncoding, kBoardJpegQuality, true);
    pnlNewBoard_->hide();
}

void TfrmXBoard::CreateBoardFromPicture(const QString& title, const QImage& picture) {
    StoreDefaults();
    // A picture board takes the picture's own size and has white behind it.
    session_->CreateXBoard(title, picture.width(), picture.height(), Qt::white, picture, kBoardEncoding,
                           kBoardJpegQuality, true);
}

QImage TfrmXBoard::ChoosePicture(QString& file) {
    // With no PictureFile dialog set, the file stays empty and a null image comes back, just as
    // when the user cancels.
    file = Dialogs.PictureFile ? Dialogs.PictureFile() : QString();
    if (file.isEmpty()) return {};
    QImage picture(file);
    // An unreadable file is reported here and still returns null. Callers only test isNull, so a
    // cancel and an error both stop them without further messages.
    if (picture.isNull()) Ask("Error loading the file " + file + ".", ui::mtError, ui::mbOK);
    return picture;
}

void TfrmXBoard::NewBoardFromFile() {
    QString file;
    const QImage picture = ChoosePicture(file);
    if (picture.isNull()) return;
    // The board title is the bare file name, with no folder.
    CreateBoardFromPicture(QFileInfo(file).fileName(), picture);
    pnlNewBoard_->hide();
}

void TfrmXBoard::PictureFromFile() {
    QString file;
    const QImage picture = ChoosePicture(file);
    if (picture.isNull()) return;
    PlaceOrCreateFromPicture(file, picture);
}

void TfrmXBoard::PlaceOrCreateFromPicture(const QString& file, const QImage& picture) {
    const int answer = Ask("Place the image on this whiteboard - click Yes,\r\nPlace the image as a new whiteboard - click No.",
                           ui::mtInformation, ui::mbYes | ui::mbNo);
    // Only an explicit No makes a new board. Any other answer places the picture on the active
    // board at 10,10, and nothing happens when there is no active board.
    if (answer == ui::mrNo) return CreateBoardFromPicture(QFileInfo(file).fileName(), picture);
    if (TActivePaintBox* board = Active()) board->PlaceImageFile(file, 10, 10, 0, 0, true);
}

void TfrmXBoard::Screenshot() {
    // When the desktop does not allow screen capture, the user gets an explanation and is never
    // asked about hiding the window.
    if (!TScreenRegionCapture::Available()) {
        Ask("Taking a screenshot is not possible on this desktop: it does not let programs read the screen "
            "(Wayland). Save a screenshot with the desktop's own tool and use \"From File\" instead.",
            ui::mtInformation, ui::mbOK);
        return;
    }
    const int answer = Ask("Hide Kovira classroom window before taking a screenshot?", ui::mtConfirmation,
                           ui::mbYes | ui::mbNo);
    // CaptureSelection reads MainWindow and Minimized, so both are set before it is called; Yes
    // hides the window during the capture.
    capture_->MainWindow = window();
    capture_->Minimized = answer == ui::mrYes;
    capture_->CaptureSelection();
}

void TfrmXBoard::ScreenshotTaken(const QImage& capture) {
    // A null capture, such as a cancelled selection, is ignored without asking anything.
    if (capture.isNull()) return;
    if (Ask("Would you like to create a new whiteboard", ui::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes)
        return CreateBoardFromPicture("Screenshot", capture);
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    // PlaceImageFile takes a path, so a picture for an existing board goes through a temporary BMP
    // file. TempPath is joined without a separator, so it must already end with one.
    const QString file = dm_.Folders.TempPath + "tmp_screenshot.bmp";
    if (!capture.save(file, "BMP")) {
        Ask("The screenshot could not be written to " + file + ".", ui::mtError, ui::mbOK);
        return;
    }
    board->PlaceImageFile(file, 10, 10, 0, 0, true);
    QFile::remove(file);
}

// ---------------------------------------------------------------- removing and clearing

void TfrmXBoard::RemoveBoardClicked() {
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    // The room's first board stays; removing it clears it.
    if (board->Index() == 1) return RemoveMarkupClicked();
    TActivePaintBox* first = KoviraBoards().FirstBoard();
    // The board to show after removal is the first board. It is 0 when there is no first board or
    // the board being removed is the first one.
    const int32_t next = first == nullptr || first == board ? 0 : first->Index();
    // The room may remove the board while the question is open.
    const int32_t index = board->Index();
    if (Ask("Remove this whiteboard?", ui::mtWarning, ui::mbYes | ui::mbNo) == ui::mrYes)
        session_->RemoveXBoard(index, next);
}

void TfrmXBoard::RemoveAllBoardsClicked() {
    if (Ask("Delete all whiteboards?", ui::mtWarning, ui::mbYes | ui::mbNo) != ui::mrYes) return;
    session_->RemoveXAllBoards();
    // After all boards go, the presentation state returns to its defaults (none current, slide 0)
    // and the go-to-slide button is hidden.
    Presentation = {};
    Button("wbBtn_GoTo")->hide();
}

void TfrmXBoard::RemoveMarkupClicked() {
    // The QPointer becomes null if the board is destroyed, so it is tested again after the
    // question.
    const QPointer<TActivePaintBox> board = Active(); // the room may remove it while the question is open
    if (board == nullptr || !HasRights()) return;
    if (Ask("Erase all markup and objects?", ui::mtWarning, ui::mbYes | ui::mbNo) != ui::mrYes || board == nullptr)
        return;
    session_->ClearWhiteBoard(board->Index(), 2);
    // The session is told first; then the local copy is cleared and redrawn at once.
    board->ClearMarkup(false);
    board->RedrawBoard();
}

void TfrmXBoard::HideMarkupClicked() {
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    // The menu item's check mark has already toggled.
    board->SetMarkupVisible(!miHideMarkup_->isChecked());
    session_->MarkupStatus(board->Index(), board->MarkupVisible());
    board->RedrawBoard();
}

void TfrmXBoard::RotateClicked() {
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    // A board without a background picture gets a two-second notice. This happens before the
    // rights check, so users without rights see it too.
    if (!board->HasBgImage) return Notice("There is no slide/page to rotate on this whiteboard.", 2000);
    if (!HasRights()) return;
    const int32_t type = board->ImageType();
    // ImageType keeps the quarter turn in bits 8..15 and other data in the low byte. For example,
    // type 0x0105 with tag -1 gives quarter 0, so 0x0005 is sent.
    const int quarter = NextQuarter((type >> 8) & 0xFF, Button("wbBtn_Rotate")->property("tag").toInt());
    // The board turns when the server sends the command back.
    session_->RotateWhiteboard(board->Index(), quarter * 256 + (type & 0xFF));
}

// ---------------------------------------------------------------- objects

void TfrmXBoard::DeleteObject() {
    // These three object commands act on the active board's selection and do nothing without an
    // active board.
    if (TActivePaintBox* board = Active()) board->DeleteSelected(true);
}

void TfrmXBoard::BringToFront() {
    if (TActivePaintBox* board = Active()) board->SelBringToFront(true);
}

void TfrmXBoard::SendToBack() {
    if (TActivePaintBox* board = Active()) board->SelSendToBack(true);
}

void TfrmXBoard::PasteAt(QPoint drawerPoint) {
    TActivePaintBox* board = Active();
    if (board == nullptr || !HasRights()) return;
    // The point is mapped from the drawing panel into board coordinates, and a negative coordinate
    // (a click in the margin) becomes 5. For example, with the board at (30,20), a click at
    // (10,50) maps to (-20,30) and pastes at (5,30).
    QPoint at = board->mapFrom(pxDrawer_, drawerPoint);
    if (at.x() < 0) at.setX(5);
    if (at.y() < 0) at.setY(5);
    board->Paste(at);
}

void TfrmXBoard::EditText() {
    // The room may remove the board, or delete the object, while the editor is
    // open: the board is watched and the object found again by its numbers.
    const QPointer<TActivePaintBox> board = Active();
    if (board == nullptr || board->SelectedObj() == nullptr || board->SelectedObj()->Typ() != ptText) return;
    const TPaintObject* text = board->SelectedObj();
    // The object's ID and user ID are kept so it can be found again after the modal editor closes.
    const int32_t objectID = text->ObjectID();
    const uint32_t userID = text->UserID();
    TfrmTextEditor editor(this);
    // The editor opens over the text at its scaled position. Its size is the object's unscaled
    // extent, at least 100 x 100, and the font is scaled by ScaleX, with 1 point as the minimum.
    editor.move(board->mapToGlobal(QPoint(Round(text->X() * board->ScaleX), Round(text->Y() * board->ScaleY))));
    editor.resize(std::max(text->X2() - text->X(), 100), std::max(text->Y2() - text->Y(), 100));
    editor.eText()->setPlainText(text->Text());
    QFont font = text->Font();
    font.setPointSizeF(std::max(1.0, font.pointSizeF() * board->ScaleX));
    editor.eText()->setFont(font);
    QPalette colours = editor.eText()->palette(); // the text is edited in its own colour
    colours.setColor(QPalette::Text, text->FontColor());
    editor.eText()->setPalette(colours);
    editor.exec();
    // The board may have been destroyed while exec ran.
    if (board == nullptr) return;
    TPaintObject* edited = board->ObjectByLocalIDUserID(objectID, userID);
    if (edited == nullptr || edited->Typ() != ptText) return;
    // Font family, colour and point size are kept from the object; only the edited text is new.
    edited->UpdateTextObject(edited->Font().family(), edited->FontColor(), edited->Font().pointSize(), HasRights(),
                             editor.eText()->toPlainText());
}

void TfrmXBoard::ShowClipArt() {
    // The clip-art window is created once and kept as a child, so the handler is connected only
    // once.
    if (clipArt_ == nullptr) {
        clipArt_ = new TfrmClipArt(dm_.Folders.ApplicationPath, OpenSettings, this);
        connect(clipArt_, &TfrmClipArt::itemChosen, this, [this](const QString& file) {
            TActivePaintBox* board = Active();
            if (board == nullptr) return;
            int x = 0, y = 0;
            // Pictures are laid out in rows after the selected one.
            if (const TPaintObject* selected = board->SelectedObj()) {
                x = Round((selected->X2() + 5) * board->ScaleX);
                y = Round(selected->Y() * board->ScaleX);
                if (x > (board->OriginalWidth - 30) * board->ScaleX) {
                    x = 0;
                    y = Round((selected->Y2() + 5) * board->ScaleX);
                }
            }
            board->PlaceImageFile(file, x, y, 0, 0, true);
        });
    }
    const QWidget* main = window();
    // The window sits 20 px inside the bottom-right corner of the top-level window.
    clipArt_->move(main->x() + main->width() - clipArt_->width() - 20, main->y() + main->height() - clipArt_->height() - 20);
    clipArt_->show();
    clipArt_->raise();
}

// ---------------------------------------------------------------- saving

void TfrmXBoard::SaveToFile() {
    const QPointer<TActivePaintBox> board = Active(); // the room may remove it while the dialog is open
    if (board == nullptr || !Dialogs.SaveFileName) return;
    // The proposed name comes from BoardFileTitle applied to the board title.
    const QString file = Dialogs.SaveFileName(BoardFileTitle(board->BoardTitle()));
    if (file.isEmpty() || board == nullptr) return;
    const QString extension = QFileInfo(file).suffix().toLower();
    // The suffix decides the format, ignoring case, so "Board.PNG" is saved as PNG. Any other
    // suffix returns without saving and without a message.
    const int type = extension == "bmp" ? sitBitmap : extension == "jpg" ? sitJpeg : extension == "png" ? sitPng : -1;
    if (type < 0) return;
    if (!board->SaveToFile(file, type))
        Ask("The whiteboard could not be saved to " + file + ".", ui::mtError, ui::mbOK);
}

void TfrmXBoard::SaveAllToFile() {
    if (!Dialogs.Folder) return;
    const QString folder = Dialogs.Folder();
    if (folder.isEmpty()) return;
    if (!QFileInfo(folder).isDir()) {
        Ask("This folder does not exist or cannot be accessed.", ui::mtError, ui::mbOK);
        return;
    }
    // When the returned list has fewer entries than there are boards, the same message as for a
    // bad folder is shown.
    if (KoviraBoards().SaveAllBoards(folder, sitJpeg).size() < KoviraBoards().Count())
        Ask("This folder does not exist or cannot be accessed.", ui::mtError, ui::mbOK);
}

} // namespace kovira::whiteboard
