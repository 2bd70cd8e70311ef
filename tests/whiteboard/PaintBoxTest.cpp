// The drawing surface driven the way a user drives it: mouse gestures per
// tool on an offscreen board, checking objects, events and the painted cache.
#include "whiteboard/ActivePaintBox.h"
#include "whiteboard/BoardCollection.h"
#include "whiteboard/LinkOpener.h"
#include "whiteboard/ToolCursors.h"
#include "whiteboard/wire/BoardWire.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kovira::whiteboard {
namespace {

// One callback report, captured from OnPaintObject or OnBeforeDeleteObject, so tests can check
// which board, object, mode and mouse action were reported.
struct Raised {
    int32_t board;
    TPaintObject* object;
    TMode mode;
    TMouseMode how;
};

// Records URLs instead of opening them, so link tests can see exactly what would have reached the
// desktop.
class RecordingOpener : public LinkOpener {
public:
    void Open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

class Surface : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // Board index 4, user 77 and a 400 × 300 size are the values the tests check in reports,
        // object owners and saved image sizes. The temporary folder path ends in a slash.
        board = std::make_unique<TActivePaintBox>(4, nullptr, 0, 77, 400, 300, "Board", temp.path() + "/", false, 0);
        board->BackMode = false;
        board->SetBoardLoaded(true);
        board->SetLinkOpener(&opener);
        board->OnPaintObject = [this](int32_t b, TPaintObject* o, TMode m, TMouseMode h) { painted.push_back({b, o, m, h}); };
        board->OnBeforeDeleteObject = [this](int32_t b, TPaintObject* o, TMode m, TMouseMode h) { deleted.push_back({b, o, m, h}); };
        board->show();
        board->SetPaintingOff(false);
        // A full redraw after showing the board gives CachedImage a painted background before any
        // test reads its pixels.
        board->RedrawBoard();
    }

    void Press(QPoint at, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(board.get(), Qt::LeftButton, mods, at); }
    void Release(QPoint at, Qt::KeyboardModifiers mods = {}) { QTest::mouseRelease(board.get(), Qt::LeftButton, mods, at); }
    // The move is built by hand so that it reports the left button as held, which the surface
    // needs in order to treat it as part of a drag.
    void Move(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), board->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(board.get(), &move);
    }
    // Two moves, first to the midpoint and then to the end, give a tool an intermediate position.
    // For (50, 60) to (150, 160) the midpoint is (100, 110).
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        Press(from, mods);
        Move((from + to) / 2, mods);
        Move(to, mods);
        Release(to, mods);
    }
    void Paint(TPaintTyp tool) {
        board->SetMode(tmPaint);
        board->SetToolType(tool);
    }
    TPaintObject* Add(TPaintTyp typ, QRect r) {
        auto object = std::make_unique<TPaintObject>(board.get(), 77, board->NewObjID());
        object->SetTyp(typ);
        object->SetPenWidth(3);
        object->SetBounds(r.left(), r.top(), r.right(), r.bottom());
        // The returned pointer is the object the board now holds, so tests can check it against
        // selection and index lookups.
        return board->AppendObject(std::move(object), true);
    }
    // Pixels are read from the board's cached image rather than the widget, and IsWhite allows
    // small deviations from pure white.
    QColor Cached(int x, int y) const { return board->CachedImage().pixelColor(x, y); }
    static bool IsWhite(QColor c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; }

    QTemporaryDir temp;
    RecordingOpener opener;
    std::unique_ptr<TActivePaintBox> board;
    std::vector<Raised> painted, deleted;
};

TEST_F(Surface, EveryShapeToolCreatesOneObjectFromTheDrag) {
    const TPaintTyp tools[] = {ptLine, ptRect, ptCirc, ptFillRect, ptFillCirc, ptCoordinateSystem, ptTriangle,
                               ptPentagone, ptHexagone, ptRhombus, ptParallelogram, ptTrapezium, ptCylinder, ptCone};
    for (TPaintTyp tool : tools) {
        // Clearing the board and the report list for each tool keeps object counts and report
        // counts per tool.
        board->ClearAll(false);
        painted.clear();
        Paint(tool);
        Drag({50, 60}, {150, 160});
        ASSERT_EQ(board->ObjectsCount(), 1) << int(tool);
        const TPaintObject* o = board->ObjectAtIndex(0);
        EXPECT_EQ(o->Typ(), tool);
        EXPECT_EQ(QRect(QPoint(o->X(), o->Y()), QPoint(o->X2(), o->Y2())), QRect(QPoint(50, 60), QPoint(150, 160))) << int(tool);
        ASSERT_EQ(painted.size(), 1u) << int(tool);
        EXPECT_EQ(painted[0].mode, tmPaint);
        EXPECT_EQ(painted[0].board, 4);
        EXPECT_EQ(o->UserID(), 77u);
    }
}

TEST_F(Surface, ClickShiftAndCtrlShapeTheNewObject) {
    Paint(ptRect);
    // A click without movement still gives a 20 × 20 object: (30, 40) becomes (30, 40)-(50, 60).
    Press({30, 40});
    Release({30, 40});
    const TPaintObject* dot = board->ObjectAtIndex(0);
    EXPECT_EQ(QRect(QPoint(dot->X(), dot->Y()), QPoint(dot->X2(), dot->Y2())), QRect(QPoint(30, 40), QPoint(50, 60)));

    Drag({100, 100}, {180, 140}, Qt::ShiftModifier);
    const TPaintObject* square = board->ObjectAtIndex(1);
    EXPECT_EQ(square->X2() - square->X(), square->Y2() - square->Y());

    Paint(ptLine);
    Drag({10, 200}, {90, 260}, Qt::ShiftModifier);
    // Shift makes a line horizontal, so its end takes the start's y of 200; Ctrl below makes it
    // vertical, so the end takes the start's x of 10.
    EXPECT_EQ(board->ObjectAtIndex(2)->Y2(), 200); // horizontal
    Drag({10, 200}, {90, 260}, Qt::ControlModifier);
    EXPECT_EQ(board->ObjectAtIndex(3)->X2(), 10); // vertical
}

TEST_F(Surface, PencilStrokeKeepsItsPointsAndIsPaintedIntoTheCache) {
    Paint(ptFreeHand);
    board->FDefaultPenWidth = 4;
    board->FDefaultPenColor = Qt::red;
    Press({20, 20});
    // The moves run from x = 30 to 200 in steps of 10, which is 18 points; with the press that
    // makes the 19 expected. The last move, (200, 70), equals the release point.
    for (int x = 30; x <= 200; x += 10) Move({x, 20 + x / 4});
    Release({200, 70});
    ASSERT_EQ(board->ObjectsCount(), 1);
    const TPaintObject* stroke = board->ObjectAtIndex(0);
    EXPECT_EQ(stroke->Typ(), ptFreeHand);
    EXPECT_GE(stroke->HandPoints().size(), 19u);
    EXPECT_EQ(stroke->X(), 20);
    EXPECT_EQ(stroke->X2(), 200);
    // (100, 45) lies on the stroke, since x = 100 gives y = 20 + 100 / 4. The red pen must have
    // coloured it in the cache.
    const QColor mid = Cached(100, 45);
    EXPECT_GT(mid.red(), 200);
    EXPECT_LT(mid.green(), 80);

    // A click is a dot: two equal points.
    Press({300, 250});
    Release({300, 250});
    EXPECT_EQ(board->ObjectAtIndex(1)->HandPoints(), (std::vector<QPoint>{{300, 250}, {300, 250}}));
}

TEST_F(Surface, IncrementalPaintingMatchesAFullRedraw) {
    // A crowded board is redrawn in bands at once; objects crossing the
    // middle row, overlapping in z-order, must come out the same.
    for (int strokes : {5, 120}) {
        SCOPED_TRACE(strokes);
        board->ClearAll(false);
        Paint(ptFreeHand);
        for (int i = 0; i < strokes; ++i) Drag({10 + 3 * i, 10 + i % 7}, {60 + 2 * i, 200 + i % 50});
        Paint(ptFillCirc);
        Drag({100, 100}, {300, 250});
        Paint(ptFreeHand);
        Drag({5, 290}, {390, 5});
        for (int y : {140, 150}) {
            auto text = std::make_unique<TPaintObject>(board.get(), 77, board->NewObjID());
            text->SetTyp(ptText);
            text->SetBounds(20, y, 220, y + 30);
            text->SetText("Across the middle");
            board->AppendObject(std::move(text), true);
        }
        // The cache is copied before the full redraw so that the incremental result can be
        // compared with the redrawn one.
        const QImage incremental = board->CachedImage().copy();
        board->RedrawBoard();
        EXPECT_EQ(incremental, board->CachedImage());
    }
}

TEST_F(Surface, SelectAndMoveReportsThePositionChange) {
    TPaintObject* rect = Add(ptRect, QRect(QPoint(100, 100), QPoint(200, 150)));
    board->SetMode(tmBrowse);
    Press({150, 125});
    EXPECT_EQ(board->SelectedObj(), rect);
    Move({170, 135});
    Move({180, 145});
    Release({180, 145});
    // The drag moved the object by the press-to-release offset, (30, 20): (100, 100)-(200, 150)
    // becomes (130, 120)-(230, 170).
    EXPECT_EQ(QRect(QPoint(rect->X(), rect->Y()), QPoint(rect->X2(), rect->Y2())), QRect(QPoint(130, 120), QPoint(230, 170)));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].mode, tmBrowse);
    EXPECT_EQ(painted[0].how, mmPosit);
    // The full redraw moved the object in the cache.
    EXPECT_FALSE(IsWhite(Cached(230, 145)));
    EXPECT_TRUE(IsWhite(Cached(100, 110)));

    // Shift moves only horizontally.
    Press({180, 145}, Qt::ShiftModifier);
    Move({200, 185}, Qt::ShiftModifier);
    Release({200, 185}, Qt::ShiftModifier);
    // Shift keeps only the horizontal part of (20, 40), so X goes from 130 to 150 and Y stays at
    // 120.
    EXPECT_EQ(rect->X(), 150);
    EXPECT_EQ(rect->Y(), 120);
}

TEST_F(Surface, DraggingAHandleResizes) {
    TPaintObject* rect = Add(ptRect, QRect(QPoint(100, 100), QPoint(200, 150)));
    board->SetMode(tmBrowse);
    Press({150, 125}); // select first: handles belong to the selection
    Release({150, 125});
    painted.clear();
    // The bottom-right handle box is 6 × 6 and starts at (201, 151), so (203, 153) is inside it.
    Press({203, 153}); // bottom-right handle starts at (X2 + 1, Y2 + 1)
    Move({250, 190});
    Release({250, 190});
    // The dragged corner follows the release point.
    EXPECT_EQ(rect->X2(), 250);
    EXPECT_EQ(rect->Y2(), 190);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].how, mmSize);

    // Dragged past the opposite corner the bounds stay ordered.
    Press({253, 193});
    Move({50, 60});
    Release({50, 60});
    EXPECT_LE(rect->X(), rect->X2());
    EXPECT_LE(rect->Y(), rect->Y2());
}

TEST_F(Surface, ReorderMovesTheSelectionAndReportsIt) {
    TPaintObject* a = Add(ptFillRect, QRect(QPoint(50, 50), QPoint(150, 150)));
    TPaintObject* b = Add(ptFillRect, QRect(QPoint(100, 100), QPoint(200, 200)));
    a->SetBackColor(Qt::red);
    b->SetBackColor(Qt::blue);
    board->RedrawBoard();
    std::vector<int32_t> moves;
    // Only the target position of each reported move is recorded.
    board->ItemReordered = [&](uint32_t, int32_t, int32_t, int32_t to) { moves.push_back(to); };
    board->SetSelectedObj(a);
    board->SelBringToFront(true);
    // Bring to front moves the object to the last index, the one drawn on top, and is reported as
    // -1; send to back moves it to index 0 and is reported as 0.
    EXPECT_EQ(board->ObjectAtIndex(1), a);
    EXPECT_GT(Cached(125, 125).red(), 200); // red is on top where they overlap
    board->SelSendToBack(true);
    EXPECT_EQ(board->ObjectAtIndex(0), a);
    EXPECT_GT(Cached(125, 125).blue(), 200);
    EXPECT_EQ(moves, (std::vector<int32_t>{-1, 0}));
    // Position 5 lies outside a list of two, so the order stays as it is.
    board->ObjectReposition(a->ObjectID(), 5, 77, false); // outside the list: no change
    EXPECT_EQ(board->ObjectAtIndex(0), a);
}

TEST_F(Surface, EraserRemovesOnlyObjectsWhoseCentreItCrosses) {
    // The first rectangle is 100 × 100, so its centre zone is 150 ± 25 in each direction.
    Add(ptRect, QRect(QPoint(100, 100), QPoint(200, 200)));  // centre zone 125..175
    Add(ptRect, QRect(QPoint(100, 220), QPoint(380, 290)));  // centre 240 ± 70 across, 255 ± 17 down
    board->SetMode(tmMultipleEraser);
    Press({20, 150});
    Move({150, 150});
    // The erased path passes (150, 150) inside the first centre zone. The point (150, 230) lies
    // inside the second rectangle's bounds but outside its centre zone, which spans 170 to 310
    // across and 238 to 272 down.
    Move({150, 230}); // inside the second's bounds but above its centre zone
    Release({150, 230});
    ASSERT_EQ(board->ObjectsCount(), 1);
    EXPECT_EQ(board->ObjectAtIndex(0)->Y(), 220);
    ASSERT_EQ(deleted.size(), 1u);
    // (150, 100) was on the erased rectangle's top edge, so the cache must have been redrawn
    // without it.
    EXPECT_TRUE(IsWhite(Cached(150, 100)));
}

TEST_F(Surface, TextToolTypesCommitsAndCancels) {
    Paint(ptText);
    Press({60, 80});
    Release({60, 80});
    QLineEdit* typer = board->TextTyper();
    ASSERT_TRUE(typer->isVisible());
    EXPECT_EQ(typer->objectName(), "wbTextTyper");
    // Typing produces no report; only committing with Return does.
    EXPECT_TRUE(painted.empty()); // reported only once committed
    QTest::keyClicks(typer, "Hello board");
    QTest::keyClick(typer, Qt::Key_Return);
    EXPECT_FALSE(typer->isVisible());
    ASSERT_EQ(painted.size(), 1u);
    TPaintObject* text = painted[0].object;
    EXPECT_EQ(text->Text(), "Hello board");
    EXPECT_EQ(text->Typ(), ptText);
    EXPECT_GT(text->X2() - text->X(), 40); // fitted to the text
    QApplication::processEvents();       // the click below starts the next text
    ASSERT_TRUE(typer->isVisible());
    QTest::keyClicks(typer, "dropped");
    // Escape throws away the second text: no new object is added and no report is made.
    QTest::keyClick(typer, Qt::Key_Escape);
    EXPECT_EQ(board->ObjectsCount(), 1);
    EXPECT_EQ(painted.size(), 1u);
}

// Each tool shows its own pointer picture, so the user sees what a drag will make.
TEST_F(Surface, EachToolShowsItsCursor) {
    struct Case {
        TMode mode;
        TPaintTyp tool;
        int cursor; // 1 … 9 drawn, or one of the standard shapes
    };
    const Case cases[] = {
        {tmPaint, ptFreeHand, 1},    {tmPaint, ptLine, 4},     {tmPaint, ptRect, 7},
        {tmPaint, ptRoudRect, 7},    {tmPaint, ptCirc, 5},     {tmPaint, ptFillCirc, 6},
        {tmPaint, ptFillRect, 8},    {tmPaint, ptHighLite, 9}, {tmPaint, ptText, kTextBeamCursor},
        {tmPaint, ptImg, kCrossCursor}, {tmPaint, ptCoordinateSystem, kCrossCursor}, {tmPaint, ptCone, kCrossCursor},
        {tmPaint, ptNone, 1},        {tmMultipleEraser, ptLine, kEraserCursor},
    };
    for (const Case& c : cases) {
        board->SetMode(c.mode);
        board->SetToolType(c.tool);
        const QCursor expected = ToolCursor(c.cursor);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " tool " << int(c.tool));
        // Shapes are always compared; drawn cursors must also match in picture and hot spot.
        ASSERT_EQ(board->cursor().shape(), expected.shape());
        if (expected.shape() == Qt::BitmapCursor) {
            EXPECT_EQ(board->cursor().pixmap().toImage(), expected.pixmap().toImage());
            EXPECT_EQ(board->cursor().hotSpot(), expected.hotSpot());
        }
    }
    // The nine drawn cursors differ from one another and aim inside their picture.
    for (int a = 1; a <= 9; ++a) {
        const QCursor cursor = ToolCursor(a);
        EXPECT_TRUE(QRect(QPoint(0, 0), cursor.pixmap().size()).contains(cursor.hotSpot())) << a;
        for (int b = a + 1; b <= 9; ++b) EXPECT_NE(cursor.pixmap().toImage(), ToolCursor(b).pixmap().toImage()) << a << "," << b;
    }
}

TEST_F(Surface, PointerFollowsThePressInBoardUnits) {
    // With scaling on and the widget at half the board's size, a press at (50, 40) is sent as (50
    // × 400 / 200, 40 × 300 / 150) = (100, 80) in board units.
    board->SetScale(true);
    board->resize(200, 150); // half size
    std::vector<QPoint> sent;
    board->OnPointer = [&](TActivePaintBox*, int32_t, int32_t x, int32_t y, bool show) {
        if (show) sent.emplace_back(x, y);
    };
    board->SetMode(tmPointer);
    Press({50, 40});
    Release({50, 40});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), QPoint(100, 80));
    EXPECT_EQ(board->BoardPointer.PointerStatus, 1);
    EXPECT_EQ(board->BoardPointer.LastPointerCoordinates, QPoint(38, 28));
    board->SetMode(tmBrowse);
    // Leaving pointer mode puts the pointer away.
    EXPECT_EQ(board->BoardPointer.PointerStatus, 0);
}

// Somebody else's pointer stays only until the board is drawn afresh, unless
// this user points too: a pointer put away elsewhere does not linger.
TEST_F(Surface, AnotherUsersPointerGoesAtTheNextFullRedraw) {
    struct Case {
        TMode mode;
        int statusAfterRedraw;
    };
    for (const Case& c : {Case{tmBrowse, 0}, Case{tmPaint, 0}, Case{tmPointer, 1}}) {
        board->SetMode(c.mode);
        board->ShowPointer(60, 40, 2, 1); // as a pointer command shows it
        EXPECT_EQ(board->BoardPointer.PointerStatus, 1);
        // An appended object is painted on top without a full redraw, so the shown pointer stays.
        Add(ptRect, QRect(QPoint(100, 100), QPoint(150, 150))); // appended: painted on top, no full redraw
        EXPECT_EQ(board->BoardPointer.PointerStatus, 1) << int(c.mode);
        // Deleting an object forces a full redraw, and only in pointer mode does the other user's
        // pointer survive it.
        board->DeleteObjectByUserIdLocalIndex(77, board->ObjectAtIndex(board->ObjectsCount() - 1)->ObjectID(), true);
        EXPECT_EQ(board->BoardPointer.PointerStatus, c.statusAfterRedraw) << int(c.mode);
    }
}

TEST_F(Surface, LinkTextsOpenOnlyWhenAllowedAndClicked) {
    auto addText = [&](const QString& text, int y) {
        TPaintObject* o = Add(ptText, QRect(QPoint(20, y), QPoint(200, y + 20)));
        o->SetText(text);
    };
    addText("https://example.org/a", 20);
    addText("ftp://example.org/b", 80);
    addText("plain words", 140);
    // With the board read-only, clicks on the three texts test only link opening: the https text
    // opens, while the ftp text and the plain words do not.
    board->SetReadonly(true);
    for (int y : {25, 85, 145}) {
        Press({30, y});
        Release({30, y});
    }
    Press({30, 25});
    // The press on the https text is followed by movement, so this click opens nothing and the
    // count stays at one.
    Move({40, 30}); // any movement cancels the click
    Release({40, 30});
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl("https://example.org/a"));
    EXPECT_FALSE(AllowedLinkUrl("javascript:alert(1)").isValid());
    // A bare www address gets http as its scheme.
    EXPECT_EQ(AllowedLinkUrl("www.example.org"), QUrl("http://www.example.org"));
}

// A peer writes the link: only web and mail addresses reach the desktop.
TEST(LinkText, OnlyWebAndMailAddressesAreHandedOn) {
    // The scheme and host are lowercased and the spaces trimmed, mailto passes through unchanged,
    // and www gets http. Every other scheme, a missing host or a space inside the host gives an
    // invalid URL, whose string is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"  HTTPS://Example.org/a?b=1  ", "https://example.org/a?b=1"},
        {"mailto:teacher@example.org", "mailto:teacher@example.org"},
        {"www.example.org/x", "http://www.example.org/x"},
        {"ftp://example.org/file", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<b>x</b>", ""},
        {"javascript:alert(1)", ""},
        {"http:///no-host", ""},
        {"http://exa mple.org", ""},
        {"sh -c 'rm -rf ~'", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AllowedLinkUrl(text).toString(), QString(expected)) << text;
}

TEST_F(Surface, HiddenMarkupShowsOnlyTheBackgroundInBrowseMode) {
    board->SetBackColor(Qt::white);
    Add(ptFillRect, QRect(QPoint(10, 10), QPoint(100, 100)))->SetBackColor(Qt::red);
    board->SetMode(tmBrowse);
    // With markup hidden, browse mode paints only the board's background, while paint mode below
    // still shows the objects.
    board->SetMarkupVisible(false);
    EXPECT_TRUE(IsWhite(Cached(50, 50)));
    board->SetMode(tmPaint);
    EXPECT_EQ(Cached(50, 50), QColor(Qt::red));
}

TEST_F(Surface, QuarterTurnsRotateTheBackgroundAndTheBoardSize) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixelColor(0, 0, Qt::red); // top-left
    board->SetBoardActive(true);
    board->SetBackgroundImage(picture);
    // 1 | (1 << 8) is 0x101.
    board->SetImageType(1 | (1 << 8)); // one quarter turn counter-clockwise
    EXPECT_EQ(board->ImageType(), 0x101);
    // A quarter turn swaps the sides of the 40 × 20 picture, so the board becomes 20 × 40.
    EXPECT_EQ(QSize(board->OriginalWidth, board->OriginalHeight), QSize(20, 40));
    const QImage turned = board->ExtractBGImage();
    // (x, y) goes to (y, width - 1 - x): the top-left corner ends bottom-left.
    EXPECT_EQ(turned.pixelColor(0, 39), QColor(Qt::red));
    board->SetImageType(1);
    // With type 1 the extracted picture is upright again, and the red pixel is back at (0, 0).
    EXPECT_EQ(board->ExtractBGImage().pixelColor(0, 0), QColor(Qt::red));

    TActivePaintBox plain(9, nullptr, 0, 0, 100, 100, "", temp.path() + "/", false, 0);
    plain.SetImageType(0x200); // no background: nothing changes, not even the type
    EXPECT_EQ(plain.ImageType(), 0);
}

TEST_F(Surface, SavesBmpJpegAndPngAtTheBoardSize) {
    Add(ptFillRect, QRect(QPoint(10, 10), QPoint(100, 100)))->SetBackColor(Qt::green);
    for (auto [type, name] : {std::pair{sitBitmap, "b.bmp"}, std::pair{sitJpeg, "b.jpg"}, std::pair{sitPng, "b.png"}}) {
        const QString file = temp.filePath(name);
        ASSERT_TRUE(board->SaveToFile(file, type)) << name;
        const QImage saved(file);
        // Every format is saved at the board's own 400 × 300, and the green fill shows at (50,
        // 50).
        EXPECT_EQ(saved.size(), QSize(400, 300)) << name;
        EXPECT_GT(saved.pixelColor(50, 50).green(), 200) << name;
    }
    // Type 7 is none of the three known formats, so the save fails.
    EXPECT_FALSE(board->SaveToFile(temp.filePath("x.gif"), 7));
}

TEST_F(Surface, ReceivedObjectsRaiseTheLocalCounterAndKeepTheHeaderIdentity) {
    TPaintObject sender(nullptr, 5, 41);
    sender.SetTyp(ptRect);
    sender.SetBounds(10, 10, 50, 50);
    MemoryStream stream;
    sender.SaveToStream(stream, true);
    MemoryStream in(stream.Bytes());
    // The stream was written by user 5, but the header values passed here, user 12 and object 41,
    // decide the stored object's identity.
    board->ProcessObjectFromStream(&in, 12, 41, true); // the header says user 12
    ASSERT_EQ(board->ObjectsCount(), 1);
    EXPECT_EQ(board->ObjectAtIndex(0)->UserID(), 12u);
    // Receiving object 41 pushed the local id counter past it, so ids created here cannot collide
    // with it.
    EXPECT_EQ(board->NewObjID(), 43);
    MemoryStream changed(stream.Bytes());
    // The same user and object id again changes the existing object instead of adding a second
    // one.
    board->ProcessObjectFromStream(&changed, 12, 41, true);
    EXPECT_EQ(board->ObjectsCount(), 1); // the same object, changed
    // User 5 is the creator written in the stream, not the stored header's 12, so nothing is
    // deleted.
    board->DeleteObjectByUserIdLocalIndex(5, 41, true); // another creator: not this one
    EXPECT_EQ(board->ObjectsCount(), 1);
}

TEST_F(Surface, PicturesArePlacedFromFilesAndBadFilesSaySo) {
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0));
    const QString file = temp.filePath("red.png");
    ASSERT_TRUE(picture.save(file));
    ASSERT_TRUE(board->PlaceImageFile(file, 100, 100, 50, 50, true));
    ASSERT_EQ(board->ObjectsCount(), 1);
    const TPaintObject* placed = board->ObjectAtIndex(0);
    EXPECT_EQ(placed->Typ(), ptImg);
    // The placed object keeps the file's 30 × 20 size rather than the 50 × 50 passed in; (115,
    // 110) lies inside it.
    EXPECT_EQ(QSize(placed->X2() - placed->X(), placed->Y2() - placed->Y()), QSize(30, 20)); // its own size
    EXPECT_EQ(board->SelectedObj(), placed);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].mode, tmPaint);
    EXPECT_EQ(Cached(115, 110), QColor(Qt::red));

    std::vector<QString> messages;
    board->ShowMessage = [&](const QString& text) { messages.push_back(text); };
    const QString broken = temp.filePath("broken.png");
    // An empty file named .png cannot be decoded as a picture.
    QFile(broken).open(QIODevice::WriteOnly);
    EXPECT_FALSE(board->PlaceImageFile(broken, 0, 0, 10, 10, false));
    EXPECT_EQ(board->ObjectsCount(), 1);
    ASSERT_EQ(messages.size(), 1u);
    // Exactly one message names the failing path, and no object is added.
    EXPECT_EQ(messages[0], "Error loading the file " + broken + ".");
}

TEST_F(Surface, PasteMakesAWrappedTextAndArrowsMoveTheSelection) {
    QApplication::clipboard()->setText("pasted words that wrap inside sixty percent of the board width");
    board->SetMode(tmBrowse);
    QTest::keyClick(board.get(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(board->ObjectsCount(), 1);
    TPaintObject* text = board->ObjectAtIndex(0);
    EXPECT_TRUE(text->MultiLine());
    // The wrapped text may be at most 240 wide, 60 % of the board's 400.
    EXPECT_LE(text->X2(), 240); // at most 60 % of 400 wide
    EXPECT_EQ(board->SelectedObj(), text);
    ASSERT_EQ(painted.size(), 1u);
    painted.clear();
    QTest::keyClick(board.get(), Qt::Key_Right);
    QTest::keyClick(board.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(text->X(), 10);
    EXPECT_EQ(text->Y(), 1);
    // Each key move is reported once, and moves are reported as position changes.
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].how, mmPosit);
    QTest::keyClick(board.get(), Qt::Key_Delete);
    EXPECT_EQ(board->ObjectsCount(), 0);
    // The Delete key removes the selection and raises one before-delete report.
    EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(Surface, TouchDoesNotDrawWhenTheSettingSaysSo) {
    QPointingDevice finger("finger", 99, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
                           QInputDevice::Capability::Position, 10, 0);
    auto touchStroke = [&] {
        for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, QPoint(10, 10)}, std::pair{QEvent::MouseMove, QPoint(60, 60)},
                                std::pair{QEvent::MouseButtonRelease, QPoint(60, 60)}}) {
            // Each event names the touch device as its source; a move carries no button of its
            // own, while press and move report the left button as held.
            QMouseEvent e(type, QPointF(at), board->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier, &finger);
            QApplication::sendEvent(board.get(), &e);
        }
    };
    Paint(ptFreeHand);
    board->DisableTouchInput = true;
    touchStroke();
    EXPECT_EQ(board->ObjectsCount(), 0);
    // Mouse events come from no touch device, so they still draw while touch input is disabled.
    Drag({10, 10}, {60, 60}); // the pen (a mouse here) still draws
    EXPECT_EQ(board->ObjectsCount(), 1);
    board->DisableTouchInput = false;
    touchStroke();
    EXPECT_EQ(board->ObjectsCount(), 2);
}

TEST_F(Surface, RightClickNamesTheObjectInTheItemMenu) {
    QMenu menu;
    menu.addAction("first");
    board->ItemPopupMenu = &menu;
    TPaintObject* rect = Add(ptRect, QRect(QPoint(10, 10), QPoint(90, 90)));
    QTest::mousePress(board.get(), Qt::RightButton, {}, QPoint(50, 50));
    QTest::mouseRelease(board.get(), Qt::RightButton, {}, QPoint(50, 50));
    // The menu's first action is renamed after the object under the right click, with its id and
    // its owner, user 77.
    EXPECT_EQ(menu.actions().front()->text(), QString("ObjectId: %1, UID: 77").arg(rect->ObjectID()));
    menu.hide();
}

// A press whose release went elsewhere (the item menu, a window opened
// meanwhile) must not leave the board deaf to the next click.
TEST_F(Surface, TheClickAfterALostReleaseStillSelects) {
    QMenu menu;
    menu.addAction("first");
    board->ItemPopupMenu = &menu;
    TPaintObject* left = Add(ptRect, QRect(QPoint(10, 10), QPoint(90, 90)));
    TPaintObject* right = Add(ptRect, QRect(QPoint(200, 10), QPoint(280, 90)));
    const Qt::MouseButton lost[] = {Qt::RightButton, Qt::LeftButton};
    // Sent by hand: the events carry the buttons really held, which the test helpers would remember.
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), board->mapToGlobal(QPointF(at)), button, held, {});
        QApplication::sendEvent(board.get(), &event);
    };
    for (Qt::MouseButton button : lost) {
        SCOPED_TRACE(button == Qt::RightButton ? "after the item menu" : "after a lost left release");
        board->SetMode(tmBrowse);
        // The press reports its own button as held, and no release is ever sent for it.
        send(QEvent::MouseButtonPress, {50, 50}, button, button); // its release never arrives
        menu.hide();
        // The lost press still selected the object under it.
        EXPECT_EQ(board->SelectedObj(), left);
        send(QEvent::MouseButtonPress, {240, 50}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {240, 50}, Qt::LeftButton, Qt::NoButton);
        // The next full click must select the other object, so the missing release has not left
        // the board stuck in a press.
        EXPECT_EQ(board->SelectedObj(), right);
    }
}

// Sizes come from the board description a peer wrote.
TEST(BoardCollection, AnnouncedBoardSizesAreClamped) {
    QTemporaryDir temp;
    QWidget holder;
    TXKoviraWhiteBoards boards(0, 0, &holder, temp.path() + "/", 3);
    const std::pair<int32_t, int32_t> cases[] = {
        {INT32_MIN, 1}, {-5, 1}, {0, 1}, {640, 640}, {kMaxBoardSide + 1, kMaxBoardSide}, {INT32_MAX, kMaxBoardSide}};
    int32_t index = 1;
    for (const auto& [announced, kept] : cases) {
        AddBoardArgs args;
        // Each case uses a new index, so each call adds a new board instead of reusing one.
        args.index = index++;
        args.width = announced;
        args.height = announced;
        bool created = false;
        const TActivePaintBox* board = boards.AddBoard(args, created);
        EXPECT_EQ(board->OriginalWidth, kept) << announced;
        EXPECT_EQ(board->OriginalHeight, kept) << announced;
    }
}

TEST(BoardCollection, SavedBoardsAreNamedByPositionAndCleanedTitleInsideTheFolder) {
    QTemporaryDir temp;
    const QString folder = temp.filePath("saved");
    ASSERT_TRUE(QDir().mkpath(folder));
    QWidget holder;
    TXKoviraWhiteBoards boards(0, 0, &holder, temp.path() + "/", 3);
    bool created = false;
    // Three-byte characters past the byte limit, and one outside the basic plane that must stay whole.
    const QString wide = QString::fromUtf8("\xF0\x9F\x93\x90") + QString(90, QChar(0x6F22));
    for (auto [index, title] :
         {std::pair{1, QString("../../escape.me")}, std::pair{2, QString("a/b\\c\nd")}, std::pair{3, wide}}) {
        AddBoardArgs args;
        args.index = index;
        args.text = title;
        args.width = 64;
        args.height = 48;
        args.boardLoaded = true;
        boards.AddBoard(args, created);
    }
    // Board 2 is made active before saving, so the test can check that saving leaves the active
    // board unchanged.
    boards.SetActiveBoard(boards.GetBoardIndex(2));
    const QStringList files = boards.SaveAllBoards(folder, sitPng);
    ASSERT_EQ(files.size(), 3);
    // Names start with the zero-based position. In "../../escape.me" each dot and slash becomes an
    // underscore, giving six underscores and escape_me; in "a/b\\c\nd" the slash and backslash
    // become underscores and the newline is dropped.
    EXPECT_EQ(files.mid(0, 2), (QStringList{folder + "/0 ______escape_me.png", folder + "/1 a_b_cd.png"}));
    const QString wideName = QFileInfo(files[2]).fileName();
    // The shortened name keeps its first two UTF-16 units, the character outside the basic plane,
    // whole.
    EXPECT_TRUE(wideName.startsWith(QString("2 ") + wide.left(2))) << wideName.toStdString();
    EXPECT_LE(wideName.toUtf8().size(), 255);
    // Exactly three files are written, all inside the folder, so no title escaped it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QImage(files.value(0)).size(), QSize(64, 48));
    EXPECT_EQ(boards.ActiveBoard(), boards.GetBoardIndex(2)); // saving changes no board's state
    EXPECT_FALSE(boards.GetBoardIndex(1)->BoardActive());
}

} // namespace
} // namespace kovira::whiteboard
