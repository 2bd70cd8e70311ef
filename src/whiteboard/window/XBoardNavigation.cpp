// The board list, moving between boards and slides, and the three layouts.
#include "TfrmXBoard.h"

#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"

#include <QAction>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

namespace kovira::whiteboard {

namespace {

// These are the values of dm_.Settings.pblWBScaleState, and ScaleClicked cycles through them 0, 1,
// 2, 0.
enum ScaleState { ssActualSize = 0, ssFit = 1, ssFitWidth = 2 };

QString EntryText(const TActivePaintBox& board) {
    // For example, a board titled Math with index 3 is listed as "Math (3)".
    return board.BoardTitle() + " (" + QString::number(board.Index()) + ")";
}

// The size that keeps the board's proportions inside a x b.
QSize FitInside(int a, int b, double r) {
    // Wide boards start from the full width and portrait boards from the full height, and each
    // shrinks the other side when it overflows. For example, with a = 800, b = 500 and r = 4/3, h
    // is 600 > 500, so the result is 667 x 500.
    int w, h;
    if (r > 1) {
        w = a;
        h = Round(a / r);
        if (h > b) {
            h = b;
            w = Round(b * r);
        }
    } else {
        h = b;
        w = Round(b * r);
        if (w > a) {
            w = a;
            h = Round(a / r);
        }
    }
    return {w, h};
}

} // namespace

void TfrmXBoard::AddBoardToList(TActivePaintBox* board, bool setActive) {
    if (board == nullptr) return;
    // The blocker keeps adding or selecting from emitting the combo's change signals. Each entry
    // stores the board pointer, which SelectEntryOf and BoardListSelected match against.
    const QSignalBlocker quiet(cbxBoardList_);
    cbxBoardList_->addItem(EntryText(*board), QVariant::fromValue<void*>(board));
    if (setActive) cbxBoardList_->setCurrentIndex(cbxBoardList_->count() - 1);
}

void TfrmXBoard::SelectEntryOf(TActivePaintBox* board) {
    const QSignalBlocker quiet(cbxBoardList_);
    // A board with no entry leaves the selection unchanged.
    for (int i = 0; i < cbxBoardList_->count(); ++i)
        if (cbxBoardList_->itemData(i).value<void*>() == board) return cbxBoardList_->setCurrentIndex(i);
}

void TfrmXBoard::BoardListSelected(int entry) {
    // Out-of-range entries, including -1 from an empty list, are ignored.
    if (entry < 0 || entry >= cbxBoardList_->count()) return;
    {
        const QSignalBlocker quiet(cbxBoardList_);
        cbxBoardList_->setCurrentIndex(entry);
    }
    ActivateFromList(static_cast<TActivePaintBox*>(cbxBoardList_->itemData(entry).value<void*>()));
}

void TfrmXBoard::ActivateFromList(TActivePaintBox* board) {
    if (board == nullptr) return;
    // StoreDefaults before the switch and RestoreDefaults after it carry the tool settings to the
    // new board. The session is told the new index, and an unloaded board is loaded.
    StoreDefaults();
    KoviraBoards().SetActiveBoard(board);
    session_->CurrentBoardIndex = board->Index();
    UpdateScaleState();
    session_->XSetActiveBoard(board->Index());
    board->setFocus();
    if (!board->BoardLoaded()) session_->LoadSingleBoard(board->Index());
    miHideMarkup_->setChecked(!board->MarkupVisible());
    RestoreDefaults();
    // A presentation board with a slide number makes that slide the current one.
    if (board->PresentationID() != 0 && board->SlideNo() > 0) Presentation.currentSlide = board->SlideNo();
}

void TfrmXBoard::SwitchToBoard(int32_t index) {
    TActivePaintBox* board = KoviraBoards().GetBoardIndex(index);
    // Unlike ActivateFromList, this sets neither CurrentBoardIndex nor XSetActiveBoard. An unknown
    // index or the board already active does nothing.
    if (board == nullptr || board == Active()) return;
    StoreDefaults();
    KoviraBoards().SetActiveBoard(board);
    SelectEntryOf(board);
    UpdateScaleState();
    if (!board->BoardLoaded()) session_->LoadSingleBoard(index);
    miHideMarkup_->setChecked(!board->MarkupVisible());
    RestoreDefaults();
}

void TfrmXBoard::PreviousBoard() {
    const int entry = cbxBoardList_->currentIndex();
    if (entry <= 0) return Notice("At the beginning.", 1000);
    BoardListSelected(entry - 1);
}

void TfrmXBoard::NextBoard() {
    const int entry = cbxBoardList_->currentIndex();
    if (entry + 1 < cbxBoardList_->count()) return BoardListSelected(entry + 1);
    // Past the last board, a current presentation with slides left advances the slide count and
    // launches slide -1.
    if (Presentation.current && Presentation.currentSlide < Presentation.slideCount) {
        ++Presentation.currentSlide;
        if (LaunchSlide) LaunchSlide(-1);
        return;
    }
    Notice("Last Whiteboard.", 1000);
}

void TfrmXBoard::GoToSlide() {
    QString answer = QString::number(Presentation.currentSlide);
    if (!Dialogs.Input || !Dialogs.Input("Go to slide", "Slide number:", answer)) return;
    bool ok = false;
    // A cancelled dialog does nothing; an answer that is not a number relaunches the current
    // slide.
    const int slide = answer.trimmed().toInt(&ok);
    if (LaunchSlide) LaunchSlide(ok ? slide : Presentation.currentSlide);
}

void TfrmXBoard::ScaleClicked() {
    TKoviraImageButton* button = Button("wbBtn_Scale");
    // The tag holds the state to apply now and then advances by one mod 3. For example, tag 2
    // applies fit-width and leaves 0.
    const int tag = button->property("tag").toInt();
    dm_.Settings.pblWBScaleState = tag;
    UpdateScaleState();
    button->setProperty("tag", (tag + 1) % 3);
}

void TfrmXBoard::UpdateScaleState() {
    TActivePaintBox* board = Active();
    if (board == nullptr || layingOut_) return;
    // The drawing panel's own resizes must not start another layout meanwhile.
    layingOut_ = true;
    board->SetPaintingOff(true);
    // Dimensions are at least 1, so r never divides by zero.
    const int W = std::max(1, board->OriginalWidth), H = std::max(1, board->OriginalHeight);
    const double r = double(W) / H;
    const int A = pxBoardHolder_->width(), B = pxBoardHolder_->height();
    // The scroll positions are kept so the panel keeps its offset in both scrolling layouts.
    const int hPos = xScroller_->horizontalScrollBar()->value(), vPos = xScroller_->verticalScrollBar()->value();
    int w = W, h = H;
    switch (dm_.Settings.pblWBScaleState) {
    case ssActualSize:
        xScroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        xScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pxDrawer_->setGeometry(-hPos, -vPos, W, H);
        break;
    case ssFitWidth:
        xScroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        xScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Fit-width leaves 20 px of margin. For example, A = 1000 and r = 4/3 give 980 x 735.
        w = std::max(1, A - 20);
        h = std::max(1, Round((A - 20) / r));
        pxDrawer_->setGeometry(-hPos, -vPos, w, h);
        break;
    default: {
        // Fit: the drawing panel fills the holder and nothing scrolls.
        xScroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        xScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pxDrawer_->setGeometry(0, 0, std::max(1, A), std::max(1, B));
        // The board fits 3 px inside the holder while the panel fills it.
        const QSize fit = FitInside(A - 3, B - 3, r);
        w = std::max(1, fit.width());
        h = std::max(1, fit.height());
        break;
    }
    }
    xScroller_->raise();
    if (pnlNewBoard_->isVisible()) pnlNewBoard_->raise();
    // The board is centred in the drawing panel; in actual size they are the same size, so the
    // offset is 0.
    board->setGeometry(Round((pxDrawer_->width() - w) / 2.0), Round((pxDrawer_->height() - h) / 2.0), w, h);
    board->SetPaintingOff(false);
    layingOut_ = false;
}

void TfrmXBoard::RemoveAllBoards() {
    // The active board is cleared before the boards go, and the combo is emptied after them.
    KoviraBoards().SetActiveBoard(nullptr);
    KoviraBoards().RemoveAllBoards();
    cbxBoardList_->clear();
}

} // namespace kovira::whiteboard
