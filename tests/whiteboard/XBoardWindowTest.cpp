// The whiteboard window on its own: tools, access, navigation, layout,
// clearing and saving. Boards arrive as the server would describe them.
#include "RoomClient.h"
#include "graphics/FontBlock.h"
#include "whiteboard/window/ColorGrid.h"
#include "whiteboard/window/ScreenRegionCapture.h"
#include "whiteboard/window/TfrmClipArt.h"
#include "whiteboard/window/TfrmTextEditor.h"
#include "whiteboard/window/TfrmXBoard.h"
#include "ui/attendees/TKoviraImageButton.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QMenu>
#include <QSettings>
#include <QSlider>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace kovira::whiteboard {
namespace {

// One window without a server, with dialogs replaced by recorders; boards are fed in through
// Arrive.
class XBoardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Role and right are set before the window is built, so it starts with the moderator's
        // tools and controls.
        dm.ClientRec.UserTypeID = kUserTypeModerator;
        dm.BoardAllowed = true;
        window = std::make_unique<TfrmXBoard>(dm);
        window->OpenSettings = [this] {
            return std::make_unique<QSettings>(temp.filePath("settings.ini"), QSettings::IniFormat);
        };
        window->Dialogs.Ask = [this](const QString& text, ui::MsgDlgKind, int) {
            asked.push_back(text);
            // whileAsking is cleared before it is called, so it runs for the first question only,
            // even if it raises another question itself.
            if (whileAsking) std::exchange(whileAsking, nullptr)();
            return answer;
        };
        // Notices are recorded and never block.
        window->Dialogs.Notice = [this](const QString& text, const QColor&, int) { notices.push_back(text); };
        window->show();
        window->UpdateBoardAccess();
    }

    // A board as the server describes it, then shown as the server's active board.
    TActivePaintBox* Arrive(int32_t index, const QString& title = "Whiteboard", bool withPicture = false) {
        // The description is serialised and then read back through ProcessSingleBoard, so the
        // board takes the same path as one sent by the server.
        BoardDescription d;
        d.index = index;
        d.title = title.toStdString();
        d.width = 1024;
        d.height = 768;
        d.color = graphics::ColorToWire(Qt::white);
        // With withPicture, a 40x20 blue JPEG becomes the board's background image.
        if (withPicture) {
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "JPEG");
            d.hasBGImage = true;
            d.picture.assign(bytes.begin(), bytes.end());
        }
        MemoryStream out;
        WriteBoardDescription(out, d);
        // TakeBytes moves the written bytes into the stream that is read.
        MemoryStream in(out.TakeBytes());
        window->Session().ProcessSingleBoard(in);
        // Shown as the server's active-board command would show it.
        window->SwitchToBoard(index);
        // Null if no board with that index was created.
        return window->KoviraBoards().GetBoardIndex(index);
    }
    void Click(const char* button) { QTest::mouseClick(window->Button(button), Qt::LeftButton); }
    TActivePaintBox* Active() { return window->KoviraBoards().ActiveBoard(); }

    HeadlessSessionUi ui;
    TDM dm{ui};
    QTemporaryDir temp;
    std::unique_ptr<TfrmXBoard> window;
    std::vector<QString> asked, notices;
    int answer = ui::mrYes;
    std::function<void()> whileAsking; // what the room does while the next question is open
};

TEST_F(XBoardWindow, EachToolButtonPutsTheSurfaceIntoItsMode) {
    TActivePaintBox* board = Arrive(1);
    struct Case {
        const char* button;
        TMode mode;
        TPaintTyp tool; // ptNone: the tool does not matter
    };
    const Case cases[] = {
        {"wbt2", tmPaint, ptFreeHand},          {"wbt3", tmPaint, ptHighLite}, {"wbt5", tmPaint, ptText},
        {"wbt7", tmPaint, ptCoordinateSystem}, {"wbt4", tmMultipleEraser, ptNone}, {"wbt1", tmBrowse, ptNone},
    };
    // For each case the surface mode and, where it matters, the tool must match, and exactly one
    // of the buttons wbt1 to wbt9 is selected; the size slider is visible only in paint mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        EXPECT_EQ(board->Mode(), c.mode);
        if (c.tool != ptNone) {
            EXPECT_EQ(board->ToolType(), c.tool);
        }
        EXPECT_EQ(window->getSelectedWbButton(), window->Button(c.button));
        int selected = 0;
        for (int i = 1; i <= 9; ++i) selected += window->Button(QString("wbt%1").arg(i))->Selected();
        EXPECT_EQ(selected, 1);
        EXPECT_EQ(window->wbSizeTool()->isVisibleTo(window.get()), c.mode == tmPaint);
    }
    // wbt6 opens a shape menu; it is closed and the shape is chosen directly.
    Click("wbt6");
    window->pmShapes()->close();
    window->ChooseShape(ptTriangle);
    EXPECT_EQ(board->ToolType(), ptTriangle);
    // The button keeps the chosen shape in its tag property.
    EXPECT_EQ(window->Button("wbt6")->property("tag").toInt(), int(ptTriangle));
    // Pointer 5 is set both on the board and for all boards.
    window->ChoosePointer(5);
    EXPECT_EQ(board->Mode(), tmPointer);
    EXPECT_EQ(board->PointerIndex(), 5);
    EXPECT_EQ(window->KoviraBoards().PointerIndexAll(), 5);
}

// The pointer menu has no captions: its pictures must be large enough to tell apart.
TEST_F(XBoardWindow, ThePointerMenuShowsItsPicturesAtTheirOwnSize) {
    QMenu* menu = window->pmPointers();
    menu->ensurePolished();
    // The menu's style must report 24 px for small icons.
    EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 24);
    // The first picture is a red disc 18 px across; count its widest red run in the menu's image.
    const QImage shown = menu->grab().toImage();
    // Only the top 40 rows are scanned; for each row the longest run of strongly red pixels is
    // measured.
    int widest = 0;
    for (int y = 0; y < std::min(shown.height(), 40); ++y) {
        int run = 0;
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // The wide colour limits allow for smoothed edges; 16 of the 18 px is enough to pass.
            run = c.red() > 200 && c.green() < 80 && c.blue() < 80 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    EXPECT_GE(widest, 16);
}

TEST_F(XBoardWindow, StrokesTakeTheChosenColourAndSizeWhichAreKeptInTheSettings) {
    TActivePaintBox* board = Arrive(1);
    Click("wbt2");
    // The width is set before the colour so that both reach the pencil stroke.
    window->wbSizeTool()->setValue(3);
    window->ChooseColor(Qt::red);
    // Choosing a colour closes the picker.
    EXPECT_FALSE(window->colorPicker()->isVisible());
    boardtest::DragOver(*board, {{10, 10}, {60, 40}, {90, 90}});
    Click("wbt3");
    boardtest::DragOver(*board, {{100, 10}, {160, 10}});
    ASSERT_EQ(board->ObjectsCount(), 2);
    const TPaintObject* pencil = board->ObjectAtIndex(0);
    EXPECT_EQ(pencil->Typ(), ptFreeHand);
    EXPECT_EQ(pencil->PenWidth(), 3);
    EXPECT_EQ(pencil->PenColor().rgb(), QColor(Qt::red).rgb());
    const TPaintObject* highlight = board->ObjectAtIndex(1);
    EXPECT_EQ(highlight->Typ(), ptHighLite);
    EXPECT_EQ(highlight->PenWidth(), 12); // always four times the pencil

    // The width is read back from the ini file, while the colour is kept in wire form in
    // dm.Settings.
    QSettings stored(temp.filePath("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("DefPenWidth").toInt(), 3);
    EXPECT_EQ(dm.Settings.pblStoredPenColor, graphics::ColorToWire(Qt::red));
    // The next window starts with the pen of this one.
    TfrmXBoard next(dm);
    EXPECT_EQ(next.wbSizeTool()->value(), 3);
    EXPECT_EQ(next.CurrentColor().rgb(), QColor(Qt::red).rgb());
}

TEST_F(XBoardWindow, TheTextToolShowsTheFontSizeInFifths) {
    TActivePaintBox* board = Arrive(1);
    window->wbSizeTool()->setValue(7);
    Click("wbt5");
    EXPECT_EQ(board->DefaultFont().pointSize(), 12);
    // The slider shows 12 / 5 = 2 with the remainder dropped, and moving it there does not change
    // the font.
    EXPECT_EQ(window->wbSizeTool()->value(), 2); // 12 div 5, without changing the font
    window->wbSizeTool()->setValue(4);
    // Setting the slider to 4 gives a 4 × 5 = 20 point font and a pen width of 4.
    EXPECT_EQ(board->DefaultFont().pointSize(), 20);
    EXPECT_EQ(board->FDefaultPenWidth, 4);
}

TEST_F(XBoardWindow, TheToolIsKeptWhenAnotherBoardIsShown) {
    // Board 2 arrives first and board 1 last, so board 1 is active and board 2 takes row 0.
    Arrive(2);
    TActivePaintBox* first = Arrive(1);
    Click("wbt2");
    window->wbSizeTool()->setValue(4);
    window->ChooseColor(Qt::blue);
    ASSERT_EQ(window->cbxBoardList()->count(), 2);
    EXPECT_EQ(window->cbxBoardList()->itemText(0), "Whiteboard (2)");
    // Selecting row 0 shows board 2, which must take on the tool, width and colour chosen on board
    // 1.
    window->BoardListSelected(0);
    TActivePaintBox* second = Active();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->Index(), 2);
    EXPECT_EQ(second->Mode(), tmPaint);
    EXPECT_EQ(second->ToolType(), ptFreeHand);
    EXPECT_EQ(second->FDefaultPenWidth, 4);
    EXPECT_EQ(second->FDefaultPenColor.rgb(), QColor(Qt::blue).rgb());
    // 16 = 4 × 4, the highlighter size for a pen width of 4.
    EXPECT_EQ(second->FDefaultHighliteSize, 16);
}

TEST_F(XBoardWindow, AccessFollowsRoleRightsAndPlayerMode) {
    struct Case {
        const char* who;
        int32_t userType;
        bool rights;
        int32_t browserMode;
        // tools: the tool bar is visible; moderatorControls: the board list is enabled and the
        // management buttons are shown; readOnly: the board refuses drawing.
        bool tools, moderatorControls, readOnly;
    };
    const Case cases[] = {
        {"participant", 0, false, 0, false, false, true},
        {"participant with the whiteboard", 0, true, 0, true, false, false},
        {"moderator", kUserTypeModerator, true, 0, true, true, false},
        {"recording played back", kUserTypeModerator, true, 1, false, false, true},
    };
    TActivePaintBox* board = Arrive(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        dm.ClientRec.UserTypeID = c.userType;
        dm.BoardAllowed = c.rights;
        dm.ABrowserMode = c.browserMode;
        // Paint mode is asked for before access is applied, so the read-only rows check that
        // UpdateBoardAccess itself returns the board to browse mode.
        Click("wbt2");
        window->UpdateBoardAccess();
        EXPECT_EQ(window->wbTools()->isVisibleTo(window.get()), c.tools);
        EXPECT_EQ(window->cbxBoardList()->isEnabled(), c.moderatorControls);
        for (const char* name : {"wbBtn_NewBoard", "wbBtn_RemoveBoard", "wbBtn_Rotate", "wbBtn_Settings", "wbBtn_Next"})
            EXPECT_EQ(window->Button(name)->isVisibleTo(window.get()), c.moderatorControls) << name;
        EXPECT_EQ(window->miHideMarkup()->isVisible(), c.moderatorControls);
        EXPECT_EQ(board->Readonly(), c.readOnly);
        if (c.readOnly) {
            EXPECT_EQ(board->Mode(), tmBrowse);
        }
        const int before = board->ObjectsCount();
        boardtest::DragOver(*board, {{10, 10}, {50, 50}});
        // A drag adds one object exactly when the board is writable; a played-back recording stays
        // read-only even for a moderator.
        EXPECT_EQ(board->ObjectsCount() - before, c.readOnly ? 0 : 1);
    }
}

TEST_F(XBoardWindow, PreviousAndNextStopAtTheEndsOrLaunchTheNextSlide) {
    // Board 1 arrives last and is active; rows follow arrival order, so row 0 holds board 3 and
    // row 2 holds board 1.
    for (int32_t index : {3, 2, 1}) Arrive(index);
    std::vector<int32_t> launched;
    window->LaunchSlide = [&](int32_t slide) { launched.push_back(slide); };
    window->BoardListSelected(0);
    // Prev on the first row only gives a notice.
    Click("wbBtn_Prev");
    EXPECT_EQ(notices, std::vector<QString>{"At the beginning."});
    Click("wbBtn_Next");
    Click("wbBtn_Next");
    EXPECT_EQ(Active()->Index(), 1);
    EXPECT_EQ(window->cbxBoardList()->currentIndex(), 2);

    // On the last board with a presentation set, Next calls LaunchSlide with -1 and currentSlide
    // becomes 3.
    window->Presentation = {true, 2, 3};
    Click("wbBtn_Next");
    EXPECT_EQ(launched, std::vector<int32_t>{-1});
    EXPECT_EQ(window->Presentation.currentSlide, 3);
    // A second Next no longer launches anything and gives the last-board notice.
    Click("wbBtn_Next");
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(notices.back(), "Last Whiteboard.");

    // Answers are taken from the back: the first call gets "7" and the second gets "seven".
    std::vector<QString> answers{"seven", "7"};
    window->Dialogs.Input = [&](const QString& caption, const QString& prompt, QString& text) {
        // The prompt comes filled with the current slide, 3.
        EXPECT_EQ(caption + "|" + prompt + "|" + text, "Go to slide|Slide number:|3");
        text = answers.back();
        answers.pop_back();
        return true;
    };
    window->GoToSlide();
    window->GoToSlide();
    EXPECT_EQ(launched, (std::vector<int32_t>{-1, 7, 3})); // not a number: the current slide

    // A switch commanded by the room moves the list without a request of its own.
    window->SwitchToBoard(3);
    EXPECT_EQ(window->cbxBoardList()->currentText(), "Whiteboard (3)");
    EXPECT_EQ(Active()->Index(), 3);
}

TEST_F(XBoardWindow, TheSizeButtonCyclesFitWidthActualSizeAndFit) {
    window->resize(995, 619);
    TActivePaintBox* board = Arrive(1);
    // The board's size is checked against the widget four parents above it.
    const QWidget* holder = board->parentWidget()->parentWidget()->parentWidget()->parentWidget();
    const QSize area = holder->size();
    // Fit, the state after start: the whole board is seen with its proportions.
    EXPECT_LE(board->width(), area.width());
    EXPECT_LE(board->height(), area.height());
    EXPECT_NEAR(double(board->width()) / board->height(), 1024.0 / 768, 0.01);
    // Fitting leaves 3 px free on whichever side limits the size.
    EXPECT_TRUE(board->width() == area.width() - 3 || board->height() == area.height() - 3);

    Click("wbBtn_Scale");
    // The button cycles through state 1 (fit), 2 (width less 20 px) and 0 (actual size, scale 1),
    // then back to 1.
    EXPECT_EQ(dm.Settings.pblWBScaleState, 2);
    EXPECT_EQ(board->width(), area.width() - 20);
    Click("wbBtn_Scale");
    EXPECT_EQ(dm.Settings.pblWBScaleState, 0);
    EXPECT_EQ(board->size(), QSize(1024, 768));
    EXPECT_DOUBLE_EQ(board->ScaleX, 1.0);
    Click("wbBtn_Scale");
    EXPECT_EQ(dm.Settings.pblWBScaleState, 1);
    EXPECT_LE(board->width(), area.width());
}

TEST_F(XBoardWindow, TheFirstBoardIsClearedInsteadOfRemoved) {
    TActivePaintBox* first = Arrive(1);
    Click("wbt2");
    boardtest::DragOver(*first, {{10, 10}, {50, 50}});
    // With No the board keeps its stroke; with Yes it is cleared, and board 1 itself stays.
    answer = ui::mrNo;
    Click("wbBtn_RemoveBoard");
    EXPECT_EQ(asked, std::vector<QString>{"Erase all markup and objects?"});
    EXPECT_EQ(first->ObjectsCount(), 1);
    answer = ui::mrYes;
    Click("wbBtn_RemoveBoard");
    EXPECT_EQ(first->ObjectsCount(), 0);

    Arrive(2);
    asked.clear();
    Click("wbBtn_RemoveBoard");
    // Any board but the first asks to be removed instead of cleared.
    EXPECT_EQ(asked, std::vector<QString>{"Remove this whiteboard?"});
    // Removed only when the server answers.
    EXPECT_EQ(window->KoviraBoards().Count(), 2);
    EXPECT_EQ(window->cbxBoardList()->count(), 2);
}

// Questions and file dialogs are modal: the room's commands still run while
// they are open, and may remove the board they were opened for.
TEST_F(XBoardWindow, ABoardRemovedByTheRoomWhileADialogIsOpenIsNotTouchedAfterwards) {
    TActivePaintBox* board = nullptr;
    // removeBoard does what the room's removal does: it notifies the session first, then frees the
    // board.
    const auto removeBoard = [&] {
        window->Session().OnBoardRemoving(board); // as the room's removal does
        window->KoviraBoards().RemoveBoard(board);
    };
    // The save and picture dialogs remove the board while they are open, as a room command would
    // during a modal dialog.
    window->Dialogs.SaveFileName = [&](const QString& name) {
        removeBoard();
        return temp.filePath(name + ".png");
    };
    window->Dialogs.PictureFile = [&] {
        removeBoard();
        return temp.filePath("missing.png");
    };
    struct Case {
        const char* action;
        int32_t index; // the first board is cleared instead of removed
        bool asks;
        std::function<void()> act;
    };
    // Clear and remove lose the board inside the question, save inside the save dialog, the
    // picture tool inside the picture dialog at the end of the drag, and the unreadable file
    // inside its error question.
    const Case cases[] = {
        {"clear", 1, true, [&] { Click("wbBtn_RemoveBoard"); }},
        {"remove", 2, true, [&] { Click("wbBtn_RemoveBoard"); }},
        {"save", 2, false, [&] { window->SaveToFile(); }},
        {"picture tool", 2, false, [&] { // asks for its file when the drag ends
             board->SetMode(tmPaint);
             board->SetToolType(ptImg);
             boardtest::DragOver(*board, {{10, 10}, {60, 60}});
         }},
        {"unreadable picture", 2, true, [&] { board->PlaceImageFile(temp.filePath("missing.png"), 0, 0, 0, 0, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // A fresh board each time, since the previous case removed it.
        board = Arrive(c.index);
        whileAsking = removeBoard;
        c.act();
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
        // The board is gone, and reaching this line means the action did not touch it after the
        // dialog returned.
        EXPECT_EQ(window->KoviraBoards().GetBoardIndex(c.index), nullptr);
        asked.clear();
        whileAsking = nullptr;
    }
}

TEST_F(XBoardWindow, MarkupHidingAndPastingActOnTheActiveBoard) {
    TActivePaintBox* second = Arrive(2);
    TActivePaintBox* first = Arrive(1);
    // Hiding markup acts on the active board 1 only.
    window->miHideMarkup()->trigger();
    EXPECT_FALSE(first->MarkupVisible());
    EXPECT_TRUE(second->MarkupVisible());
    window->SwitchToBoard(2);
    EXPECT_FALSE(window->miHideMarkup()->isChecked()); // the check mark follows the board shown
    window->SwitchToBoard(1);
    EXPECT_TRUE(window->miHideMarkup()->isChecked());
    window->miHideMarkup()->trigger();
    EXPECT_TRUE(first->MarkupVisible());

    QApplication::clipboard()->setText("pasted line");
    // A point left of or above the board lands just inside it.
    const QPoint beforeTheBoard = first->mapTo(window->pxDrawer(), QPoint(-40, -40));
    window->PasteAt(beforeTheBoard);
    ASSERT_EQ(first->ObjectsCount(), 1);
    const TPaintObject* pasted = first->ObjectAtIndex(0);
    EXPECT_EQ(pasted->Text(), "pasted line");
    // The text lands 5 px inside the board, divided by the board scale and rounded into board
    // units.
    EXPECT_EQ(QPoint(pasted->X(), pasted->Y()), QPoint(Round(5 / first->ScaleX), Round(5 / first->ScaleY)));
    // Without the whiteboard nothing is pasted.
    dm.BoardAllowed = false;
    window->UpdateBoardAccess();
    window->PasteAt(QPoint(100, 100));
    EXPECT_EQ(first->ObjectsCount(), 1);
}

TEST_F(XBoardWindow, RotatingABoardWithoutAPictureSaysSo) {
    Arrive(1);
    Click("wbBtn_Rotate");
    EXPECT_EQ(notices, std::vector<QString>{"There is no slide/page to rotate on this whiteboard."});
}

TEST_F(XBoardWindow, SavingWritesAReadableImageUnderACleanedName) {
    TActivePaintBox* board = Arrive(1, "Week 1. Intro/../notes");
    Click("wbt2");
    window->ChooseColor(Qt::red);
    // The title contains '.' and '/', which the proposed name must not keep.
    window->wbSizeTool()->setValue(6); // wide enough to survive JPEG
    // The diagonal runs through (150, 150), the point checked in each saved file.
    boardtest::DragOver(*board, {{2, 2}, {300, 300}});
    QString proposed;
    for (const char* extension : {"png", "jpg", "bmp", "gif"}) {
        SCOPED_TRACE(extension);
        window->Dialogs.SaveFileName = [&](const QString& name) {
            proposed = name;
            return temp.filePath(name + "." + extension);
        };
        window->SaveToFile();
        EXPECT_FALSE(proposed.contains('/') || proposed.contains('.')) << proposed.toStdString();
        const QString file = temp.filePath(proposed + "." + extension);
        // GIF is not offered, so nothing is written under that name.
        if (QLatin1String(extension) == QLatin1String("gif")) {
            EXPECT_FALSE(QFile::exists(file)); // not a type on offer
            continue;
        }
        const QImage saved(file);
        ASSERT_FALSE(saved.isNull());
        // The image is saved at the board's own 1024x768, not at its shown size.
        EXPECT_EQ(saved.size(), QSize(1024, 768));
        EXPECT_GT(saved.pixelColor(150, 150).red(), 200); // the stroke, at board size
        EXPECT_LT(saved.pixelColor(150, 150).green(), 80);
    }

    window->Dialogs.Folder = [&] { return temp.filePath("missing"); };
    window->SaveAllToFile();
    // A missing folder is reported through a question.
    EXPECT_EQ(asked.back(), "This folder does not exist or cannot be accessed.");
    window->Dialogs.Folder = [&] { return temp.path(); };
    asked.clear();
    window->SaveAllToFile();
    EXPECT_TRUE(asked.empty());
    // With one board, exactly one JPEG matching the pattern is written.
    EXPECT_EQ(QDir(temp.path()).entryList({"0 *.jpg"}).size(), 1);
}

TEST_F(XBoardWindow, ClipArtListsPicturesOfTheGroupAndLaysThemOutInRows) {
    const QString root = temp.filePath("program/");
    for (const char* folder : {"ClipArt/Animals", "ClipArt/Signs"}) QDir().mkpath(root + folder);
    QImage wide(500, 40, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Signs holds a PNG, PNG data under a .JPG name, a hidden file, a text file and a file that is
    // not a picture.
    for (const char* name : {"b.png", "a.JPG", ".hidden.png"}) wide.save(root + "ClipArt/Signs/" + name, "PNG");
    QFile(root + "ClipArt/Signs/notes.txt").open(QIODevice::WriteOnly);
    QFile broken(root + "ClipArt/Signs/c.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    struct Case {
        QVariant storedGroup;
        QString shown;
    };
    // A stored group of 1 selects Signs; one out of range or not a number falls back to the first
    // group, Animals.
    for (const Case& c : {Case{1, "Signs"}, Case{70000, "Animals"}, Case{"nonsense", "Animals"}}) {
        QSettings(temp.filePath("settings.ini"), QSettings::IniFormat).setValue("LatestClipartGroup", c.storedGroup);
        TfrmClipArt art(root, window->OpenSettings);
        EXPECT_EQ(art.cbClipSelection()->currentText(), c.shown);
    }
    TfrmClipArt art(root, window->OpenSettings);
    art.cbClipSelection()->setCurrentIndex(1);
    // The hidden and text files are left out; the broken c.png is listed by its name.
    ASSERT_EQ(art.lbItems()->count(), 3); // plain PNG and JPEG files only
    // Choosing a group stores its index for the next library.
    EXPECT_EQ(QSettings(temp.filePath("settings.ini"), QSettings::IniFormat).value("LatestClipartGroup").toInt(), 1);
    // The 500x40 picture is cut at 64 px wide; below its 40 px the thumbnail stays white, and an
    // unreadable file gives an all-white thumbnail.
    EXPECT_EQ(ClipArtThumbnail(root + "ClipArt/Signs/b.png").pixelColor(63, 20), QColor(Qt::red)); // cut at 64
    EXPECT_EQ(ClipArtThumbnail(root + "ClipArt/Signs/b.png").pixelColor(10, 50), QColor(Qt::white));
    EXPECT_EQ(ClipArtThumbnail(root + "ClipArt/Signs/c.png").pixelColor(10, 10), QColor(Qt::white));
    // Rows are 64 px; a selected one turns light grey and its picture is ANDed onto that, not tinted.
    art.resize(178, 553);
    art.show();
    art.lbItems()->setCurrentRow(1);
    const QRect plain = art.lbItems()->visualItemRect(art.lbItems()->item(0));
    const QRect chosen = art.lbItems()->visualItemRect(art.lbItems()->item(1));
    const QImage list = art.lbItems()->viewport()->grab().toImage();
    EXPECT_EQ(chosen.height(), 64);
    EXPECT_EQ(list.pixelColor(plain.left() + 10, plain.top() + 20), QColor(Qt::red));
    EXPECT_EQ(list.pixelColor(plain.left() + 10, plain.top() + 50), QColor(Qt::white));
    // Red ANDed with grey 0xEA gives (0xEA, 0, 0), and white gives the grey itself.
    EXPECT_EQ(list.pixelColor(chosen.left() + 10, chosen.top() + 20), QColor(0xEA, 0, 0));
    EXPECT_EQ(list.pixelColor(chosen.left() + 10, chosen.top() + 50), QColor(0xEA, 0xEA, 0xEA));
    // 70 px in is past the 64 px picture, so only the grey row background shows.
    EXPECT_EQ(list.pixelColor(chosen.left() + 70, chosen.top() + 30), QColor(0xEA, 0xEA, 0xEA));
    art.hide();

    // The window looks for the library under ApplicationPath.
    dm.Folders.ApplicationPath = root;
    TActivePaintBox* board = Arrive(1);
    window->ShowClipArt();
    auto* library = window->findChild<TfrmClipArt*>();
    ASSERT_NE(library, nullptr);
    // Each chosen picture is placed to the right of the last one with a 5 px gap; when the row has
    // no room left, the next goes to the start of a new row.
    for (int i = 0; i < 3; ++i) emit library->itemChosen(root + "ClipArt/Signs/b.png");
    ASSERT_EQ(board->ObjectsCount(), 3);
    const TPaintObject* first = board->ObjectAtIndex(0);
    const TPaintObject* second = board->ObjectAtIndex(1);
    const TPaintObject* third = board->ObjectAtIndex(2);
    EXPECT_EQ(QPoint(first->X(), first->Y()), QPoint(0, 0));
    EXPECT_NEAR(second->X(), first->X2() + 5, 2);
    EXPECT_NEAR(second->Y(), first->Y(), 2);
    // No room left in the row: the next one starts a row below.
    EXPECT_EQ(third->X(), 0);
    EXPECT_NEAR(third->Y(), second->Y2() + 5, 2);
    library->close();
}

// Runs `answer` on the text editor once it is shown modally.
void WhenEditorOpens(const std::function<void(TfrmTextEditor&)>& answer) {
    // EditText blocks in a modal loop, so a timer running inside that loop polls every 10 ms for
    // the editor.
    auto* timer = new QTimer;
    timer->callOnTimeout([timer, answer] {
        auto* editor = dynamic_cast<TfrmTextEditor*>(QApplication::activeModalWidget());
        // The editor is not open yet; polling continues.
        if (editor == nullptr) return;
        // The timer is stopped and freed before answer runs, so closing the editor cannot start
        // another round.
        timer->deleteLater();
        timer->stop();
        answer(*editor);
    });
    timer->start(10);
}

TEST_F(XBoardWindow, TheTextEditorChangesTheSelectedTextAndEnterClosesIt) {
    TActivePaintBox* board = Arrive(1);
    // A text object of user 77 with a new id; after AppendObject the board holds it and text
    // points into it.
    auto created = std::make_unique<TPaintObject>(board, 77, board->NewObjID());
    created->SetTyp(ptText);
    created->SetBounds(50, 50, 250, 90);
    created->SetText("Before");
    TPaintObject* text = board->AppendObject(std::move(created), true);
    board->SetMode(tmBrowse);
    // Browse mode with the object selected is what EditText edits.
    board->SetSelectedObj(text);

    WhenEditorOpens([](TfrmTextEditor& editor) {
        EXPECT_EQ(editor.eText()->toPlainText(), "Before");
        editor.eText()->selectAll();
        QTest::keyClicks(editor.eText(), "After");
        QTest::keyClick(editor.eText(), Qt::Key_Return);
    });
    window->EditText();
    // The Enter closed the editor and was not typed into the text.
    EXPECT_EQ(text->Text(), "After"); // the Enter closed the editor and was not typed
    // A colour chosen while the text is selected goes to the text.
    window->ChooseColor(Qt::red);
    EXPECT_EQ(text->FontColor().rgb(), QColor(Qt::red).rgb());

    // Deleted by the room while the editor is open: nothing is left to change.
    WhenEditorOpens([&](TfrmTextEditor& editor) {
        // The editor opens in the text's colour, red.
        EXPECT_EQ(editor.eText()->palette().color(QPalette::Text).rgb(), QColor(Qt::red).rgb());
        // The object is deleted while the editor is open; afterwards the board must stay empty.
        board->DeleteObjectByUserIdLocalIndex(text->UserID(), text->ObjectID(), true);
        QTest::keyClicks(editor.eText(), "Lost");
        QTest::keyClick(editor.eText(), Qt::Key_Return);
    });
    board->SetSelectedObj(text);
    window->EditText();
    EXPECT_EQ(board->ObjectsCount(), 0);

    // The whole board removed by the room while the editor is open: the
    // editor's close must not reach the freed board.
    created = std::make_unique<TPaintObject>(board, 77, board->NewObjID());
    created->SetTyp(ptText);
    created->SetBounds(50, 50, 250, 90);
    text = board->AppendObject(std::move(created), true);
    board->SetSelectedObj(text);
    WhenEditorOpens([&](TfrmTextEditor& editor) {
        window->Session().OnBoardRemoving(board); // as the room's removal does
        window->KoviraBoards().RemoveBoard(board);
        QTest::keyClick(editor.eText(), Qt::Key_Return);
    });
    window->EditText();
    // The board list is empty and the editor's close left the freed board alone.
    EXPECT_EQ(window->KoviraBoards().Count(), 0);
}

TEST_F(XBoardWindow, ScreenshotsAndPictureFilesArePlacedOnTheActiveBoard) {
    // Where the screen cannot be read (Wayland, the offscreen test platform) the user is told and nothing waits.
    if (!TScreenRegionCapture::Available()) {
        window->Screenshot();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].startsWith("Taking a screenshot is not possible on this desktop")) << asked[0].toStdString();
    }

    dm.Folders.TempPath = temp.path() + "/";
    TActivePaintBox* board = Arrive(1);
    QImage capture(120, 80, QImage::Format_RGB32);
    capture.fill(Qt::green);
    // No declines a new whiteboard, so the capture is placed on this board.
    answer = ui::mrNo;
    asked.clear();
    window->ScreenshotTaken(capture);
    EXPECT_EQ(asked, std::vector<QString>{"Would you like to create a new whiteboard"});
    ASSERT_EQ(board->ObjectsCount(), 1);
    EXPECT_EQ(board->ObjectAtIndex(0)->Typ(), ptImg);
    // The placed picture keeps the capture's width of 120.
    EXPECT_EQ(board->ObjectAtIndex(0)->X2() - board->ObjectAtIndex(0)->X(), 120);
    EXPECT_FALSE(QFile::exists(temp.filePath("tmp_screenshot.bmp"))); // only passing through

    const QString file = temp.filePath("photo.png");
    capture.save(file);
    window->Dialogs.PictureFile = [&] { return file; };
    answer = ui::mrYes; // on this whiteboard
    window->PictureFromFile();
    ASSERT_EQ(board->ObjectsCount(), 2);
    EXPECT_EQ(board->ObjectAtIndex(1)->Typ(), ptImg);
    // The question that decides between this board and a new one; Yes kept it on board 1.
    EXPECT_EQ(asked.back(), "Place the image on this whiteboard - click Yes,\r\nPlace the image as a new whiteboard - click No.");

    window->Dialogs.PictureFile = [&] { return temp.filePath("missing.png"); };
    window->PictureFromFile();
    // An unreadable file gives an error question and adds no object.
    EXPECT_EQ(asked.back(), "Error loading the file " + temp.filePath("missing.png") + ".");
    EXPECT_EQ(board->ObjectsCount(), 2);
}

// Only where the screen can be read (X11, e.g. the tests run under xvfb-run
// with QT_QPA_PLATFORM=xcb); elsewhere the refusal above is what is tested.
TEST_F(XBoardWindow, ADraggedScreenRegionBecomesAPictureOnTheBoard) {
    if (!TScreenRegionCapture::Available()) GTEST_SKIP() << "the screen cannot be read on this platform";
    dm.Folders.TempPath = temp.path() + "/";
    TActivePaintBox* board = Arrive(1);
    answer = ui::mrNo; // keep the window; then place the capture on this board
    window->Screenshot();
    QWidget* overlay = nullptr;
    // The capture overlay is the only other visible frameless top-level widget.
    ASSERT_TRUE(kovira::test::PumpEventsUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible() && top->windowFlags().testFlag(Qt::FramelessWindowHint))
                overlay = top;
        return overlay != nullptr;
    }));
    // The drag spans (10, 10) to (110, 70), a 100x60 region, which the picture must match within 2
    // px.
    boardtest::DragOver(*overlay, {{10, 10}, {50, 40}, {110, 70}});
    ASSERT_TRUE(kovira::test::PumpEventsUntil([&] { return board->ObjectsCount() == 1; }));
    const TPaintObject* picture = board->ObjectAtIndex(0);
    EXPECT_EQ(picture->Typ(), ptImg);
    EXPECT_NEAR(picture->X2() - picture->X(), 100, 2);
    EXPECT_NEAR(picture->Y2() - picture->Y(), 60, 2);
}

} // namespace
} // namespace kovira::whiteboard
