// The attendee list: where the marks are painted (checked on the rendered
// row with solid test pictures), which event each click raises, sorting,
// hand numbers and the feedback counters, and the picture button.
#include "ui/attendees/AttendeeIcons.h"
#include "ui/attendees/AttendeeNodeSync.h"
#include "ui/attendees/TKoviraImageButton.h"
#include "ui/attendees/TKoviraUserList.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages; it sits in Qt's namespace so lookup for a
// QString argument finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kovira {
namespace {

// Width of the list; every row is expected to span it, and mark positions are measured from its
// right edge.
constexpr int kWidth = 300;

// A square picture of one flat colour, so a single pixel sample tells which picture was painted.
QPixmap Solid(QColor colour, int size = 16) {
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return pixmap;
}

// Every picture a colour of its own: red 10, 20, ... by index.
QColor TestColour(int index) { return QColor(10 * (index + 1), 200, 100); }

// Fixture: a shown list whose pictures each have their own flat colour and whose row menu has one
// action, so pixel samples identify marks and menu visibility shows that a click fell through.
class AttendeeListTest : public ::testing::Test {
protected:
    AttendeeListTest() {
        list.resize(kWidth, 400);
        list.show();
        // Index i gets red 10*(i+1): picture 0 is (10,200,100), picture 2 is (30,200,100).
        for (int i = 0; i < TKoviraUserList::IconCount; ++i)
            list.SetIcon(static_cast<TKoviraUserList::IconIndex>(i), Solid(TestColour(i)));
        list.SetPopupMenu(&menu);
        menu.addAction("Send Private Message");
    }
    ~AttendeeListTest() override { menu.hide(); }

    QImage Row(TUserNode* node) { return node->Panel()->grab().toImage(); }
    static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    static QColor Of(TKoviraUserList::IconIndex index) { return TestColour(index); }

    // Sends a press straight to the row panel, with the button both as the cause and as held, so
    // no window-system input is needed.
    void Press(TUserNode* node, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, at, node->Panel()->mapToGlobal(at), button, button, {});
        QApplication::sendEvent(node->Panel(), &press);
    }
    // Moves the pointer over a point and reads the panel's tooltip, which the row is expected to
    // set from what lies under the pointer.
    QString HintAt(TUserNode* node, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, node->Panel()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(node->Panel(), &move);
        return node->Panel()->toolTip();
    }

    TKoviraUserList list;
    QMenu menu;
};

TEST_F(AttendeeListTest, MarksArePaintedAtTheirPlaces) {
    TUserNode* node = list.Add(5, "anna");
    ASSERT_EQ(node->Panel()->width(), kWidth);
    // Rows are 38 pixels high; the sorting tests rely on this for the y of each row.
    ASSERT_EQ(node->Panel()->height(), 38);
    const int W = kWidth;
    QImage row = Row(node);
    EXPECT_EQ(At(row, 6, 6), Of(TKoviraUserList::IconUser));
    // With no status set, each mark slot, stepping 20 pixels leftward from W-22, shows plain white
    // background.
    for (int x : {W - 22, W - 42, W - 62, W - 82, W - 102}) EXPECT_EQ(At(row, x, 12), QColor(Qt::white)) << x;

    node->SetMicrophoneStatus(msGranted);
    node->SetCameraStatus(csBroadcast);
    node->SetAppShareStatus(1);
    node->SetTypingStatus(1);
    node->SetReady(true);
    row = Row(node);
    EXPECT_EQ(At(row, W - 22, 12), Of(TKoviraUserList::IconMicAllowed));
    EXPECT_EQ(At(row, W - 42, 12), Of(TKoviraUserList::IconVideoOn));
    EXPECT_EQ(At(row, W - 62, 12), Of(TKoviraUserList::IconScreenSharing));
    EXPECT_EQ(At(row, W - 82, 12), Of(TKoviraUserList::IconTyping));
    EXPECT_EQ(At(row, W - 102, 12), Of(TKoviraUserList::IconReady));
    // A 16-pixel picture cornered at (W-24, 10) covers x W-24 to W-9 and y 10 to 25, which
    // contains the (W-22, 12) sample used for the microphone.
    EXPECT_EQ(At(row, W - 24, 10), Of(TKoviraUserList::IconMicAllowed)); // the pictures' top-left corners
    EXPECT_EQ(At(row, W - 25, 10), QColor(Qt::white));
    EXPECT_EQ(At(row, W - 24, 9), QColor(Qt::white));

    struct Case {
        uint8_t microphone;
        std::optional<TKoviraUserList::IconIndex> icon;
    };
    // None and requesting show no microphone mark; forbidden and speaking each have their own
    // picture.
    for (const Case c : {Case{msNone, {}}, Case{msRequesting, {}}, Case{msForbidden, TKoviraUserList::IconMicDisabled},
                         Case{msSpeaking, TKoviraUserList::IconMicActive}}) {
        node->SetMicrophoneStatus(c.microphone);
        EXPECT_EQ(At(Row(node), W - 22, 12), c.icon ? Of(*c.icon) : QColor(Qt::white)) << int(c.microphone);
    }
    // Share status 2 switches to the control picture, while camera granted and typing 0 show
    // nothing.
    node->SetAppShareStatus(2);
    node->SetCameraStatus(csGranted);
    node->SetTypingStatus(0);
    row = Row(node);
    EXPECT_EQ(At(row, W - 62, 12), Of(TKoviraUserList::IconScreenSharingControl));
    EXPECT_EQ(At(row, W - 42, 12), QColor(Qt::white));
    EXPECT_EQ(At(row, W - 82, 12), QColor(Qt::white));
}

TEST_F(AttendeeListTest, MotionReplacesTheUserPictureAndHandsShowTheirNumber) {
    TUserNode* node = list.Add(5, "anna");
    struct Case {
        uint32_t mask;
        TKoviraUserList::IconIndex icon;
    };
    // Each single motion bit replaces the user picture at the left with its own; mask 0 brings the
    // user picture back.
    for (const Case c : {Case{1, TKoviraUserList::IconHandUp}, Case{2, TKoviraUserList::IconSmile},
                         Case{4, TKoviraUserList::IconApplause}, Case{8, TKoviraUserList::IconPositive},
                         Case{16, TKoviraUserList::IconNegative}, Case{0, TKoviraUserList::IconUser}}) {
        node->SetMotionMask(c.mask);
        node->SetMotionIndex(0);
        EXPECT_EQ(At(Row(node), 6, 16), Of(c.icon)) << c.mask;
    }
    // 1003 is kept as mask 1 (see the counter test), so the hand picture shows along with its
    // number box.
    node->SetMotionMask(1003);
    const QImage row = Row(node);
    EXPECT_EQ(At(row, 6, 16), Of(TKoviraUserList::IconHandUp));
    EXPECT_EQ(At(row, 32, 5), QColor(0x80, 0x00, 0x00)); // the number's box ends at x = 33
    EXPECT_NE(At(row, 34, 5), QColor(0x80, 0x00, 0x00));
}

TEST_F(AttendeeListTest, SelectionFillsTheRowAndKeepsTheCornersWhite) {
    TUserNode* anna = list.Add(5, "anna");
    TUserNode* bert = list.Add(6, "bert");
    list.Select(anna);
    list.Select(bert);
    EXPECT_FALSE(anna->IsSelected());
    EXPECT_EQ(At(Row(anna), kWidth / 2, 34), QColor(Qt::white));
    const QImage row = Row(bert);
    EXPECT_EQ(At(row, kWidth / 2, 34), QColor(0xE6, 0x8B, 0x15));
    // The fill colour reaches (2,2), but the outermost corner pixels stay white.
    EXPECT_EQ(At(row, 1, 1), QColor(Qt::white));
    EXPECT_EQ(At(row, kWidth - 2, 36), QColor(Qt::white));
    EXPECT_EQ(At(row, 2, 2), QColor(0xE6, 0x8B, 0x15));
}

TEST_F(AttendeeListTest, ClicksRaiseTheEventOfTheMarkUnderThem) {
    TUserNode* node = list.Add(5, "anna");
    node->SetMicrophoneStatus(msGranted);
    std::vector<std::string> raised;
    // Handlers record the event name and the UID, so both the event raised and the row it came
    // from are checked.
    list.OnMotionImageClick = [&](TUserNode* n) { raised.push_back("motion " + std::to_string(n->UID())); };
    list.OnCamImageClick = [&](TUserNode* n) { raised.push_back("cam " + std::to_string(n->UID())); };
    list.OnMikeImageClick = [&](TUserNode* n) { raised.push_back("mike " + std::to_string(n->UID())); };
    const int W = kWidth;
    struct Case {
        uint8_t camera;
        QPoint at;
        const char* expected; // nullptr: the row menu opens
    };
    // The cases fix the hit areas' edges: the left picture answers at (4,4) and (33,33) but not at
    // x 34; on the right, W-28 hits the camera only while a camera mark shows and otherwise the
    // microphone; (W-7,19) still hits the microphone, but (W-6,10) and (W-10,20) open the menu.
    const Case cases[] = {
        {csNone, {4, 4}, "motion 5"},     {csNone, {33, 33}, "motion 5"},   {csNone, {34, 10}, nullptr},
        {csBroadcast, {W - 28, 10}, "cam 5"}, {csNone, {W - 28, 10}, "mike 5"}, {csRequesting, {W - 50, 4}, "cam 5"},
        {csBroadcast, {W - 26, 10}, "mike 5"}, {csNone, {W - 7, 19}, "mike 5"}, {csNone, {W - 6, 10}, nullptr},
        {csNone, {W - 10, 20}, nullptr},   {csNone, {150, 20}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
        node->SetCameraStatus(c.camera);
        raised.clear();
        // The menu is hidden before each press, so its visibility afterwards shows that this press
        // opened it.
        menu.hide();
        Press(node, c.at);
        if (c.expected) {
            ASSERT_EQ(raised.size(), 1u);
            EXPECT_EQ(raised[0], c.expected);
            EXPECT_FALSE(menu.isVisible());
        } else {
            EXPECT_TRUE(raised.empty());
            EXPECT_TRUE(menu.isVisible());
        }
    }
    // A right click anywhere selects the row and opens the menu.
    menu.hide();
    // Clearing the selection first means the check below shows that the right click itself
    // selected the row.
    list.Select(nullptr);
    raised.clear();
    Press(node, {10, 10}, Qt::RightButton);
    EXPECT_EQ(list.Selected, node);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(menu.isVisible());
    // Without a handler the click falls through to the menu.
    menu.hide();
    list.OnMotionImageClick = nullptr;
    Press(node, {10, 10});
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(AttendeeListTest, HintsFollowThePointer) {
    TUserNode* node = list.Add(5, "anna");
    const int W = kWidth;
    EXPECT_EQ(HintAt(node, {W - 10, 20}), "Click for more options...");
    node->SetMicrophoneStatus(msGranted);
    node->SetCameraStatus(csBroadcast);
    node->SetAppShareStatus(2);
    node->SetReady(true);
    EXPECT_EQ(HintAt(node, {W - 10, 20}), "Microphone Control");
    // The microphone and the left picture set a pointing-hand cursor, and the ready mark sets an
    // arrow.
    EXPECT_EQ(node->Panel()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(HintAt(node, {W - 30, 20}), "Click to watch live video.");
    EXPECT_EQ(HintAt(node, {W - 50, 20}), "Screen Sharing");
    EXPECT_EQ(HintAt(node, {W - 90, 20}), "The content has reached the user.");
    EXPECT_EQ(node->Panel()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(HintAt(node, {10, 10}), "Click for more options...");
    EXPECT_EQ(node->Panel()->cursor().shape(), Qt::PointingHandCursor);
}

std::vector<QString> Names(const std::vector<TUserNode*>& nodes) {
    std::vector<QString> names;
    for (const TUserNode* node : nodes) names.push_back(node->Name());
    return names;
}

TEST_F(AttendeeListTest, SortingOrdersTheRowsFromTheTop) {
    TUserNode* dora = list.Add(1, "dora");
    TUserNode* bert = list.Add(2, "bert");
    TUserNode* cleo = list.Add(3, "cleo");
    TUserNode* anna = list.Add(4, "anna");
    cleo->SetUserType(utModerator);
    dora->SetUserType(utSuperModerator);
    bert->SetMicrophoneStatus(msSpeaking);
    anna->SetMicrophoneStatus(msGranted);
    cleo->SetMicrophoneStatus(msGranted);
    bert->SetMotionIndex(2);
    dora->SetMotionIndex(1);

    using Names_ = std::vector<QString>;
    // No row has a camera status, so this sort leaves the rows as they were added: dora, bert,
    // cleo, anna.
    list.SortList(esCamStatus);
    EXPECT_EQ(Names(list.RowsInOrder()), (Names_{"dora", "bert", "cleo", "anna"}));
    list.SortList(esFullName);
    EXPECT_EQ(Names(list.RowsInOrder()), (Names_{"anna", "bert", "cleo", "dora"}));
    list.SortList(esCamStatus); // keeps the order it finds
    EXPECT_EQ(Names(list.RowsInOrder()), (Names_{"anna", "bert", "cleo", "dora"}));
    // Speaking ranks above granted; anna and cleo (granted) and dora (none) keep their
    // alphabetical order from before.
    list.SortList(esMikeStatus);
    EXPECT_EQ(Names(list.RowsInOrder()), (Names_{"bert", "anna", "cleo", "dora"}));
    list.SortList(esUserType);
    EXPECT_EQ(Names(list.RowsInOrder()), (Names_{"dora", "cleo", "anna", "bert"}));
    // Rows with hand numbers (dora 1, bert 2) come ahead of those without.
    list.SortList(esHands);
    EXPECT_EQ(Names(list.RowsInOrder()), (Names_{"dora", "bert", "anna", "cleo"}));
    // Sorting also moves the panels: row i sits at y = 38*i.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.RowsInOrder()[static_cast<size_t>(i)]->Panel()->y(), i * 38);
    EXPECT_EQ(list.GetItem(0), dora);

    // MoveToTop puts anna at y 0 and shifts dora, the former first row, down by one row height.
    anna->MoveToTop();
    EXPECT_EQ(anna->Panel()->y(), 0);
    EXPECT_EQ(dora->Panel()->y(), 38);
}

TEST_F(AttendeeListTest, HandNumbersAndCountersFollowTheMasks) {
    TUserNode* a = list.Add(1, "anna");
    TUserNode* b = list.Add(2, "bert");
    TUserNode* c = list.Add(3, "cleo");
    TUserNode* d = list.Add(4, "dora");
    // Raising a hand numbers it by arrival: a, b and c get 1, 2 and 3.
    for (TUserNode* node : {a, b, c}) node->SetMotionMask(1);
    EXPECT_EQ((std::vector<int>{a->MotionIndex(), b->MotionIndex(), c->MotionIndex()}), (std::vector<int>{1, 2, 3}));
    b->SetMotionMask(0);
    // After b lowers its hand, renumbering closes the gap: c drops from 3 to 2 and b goes to 0.
    list.UpdateHandNumbers();
    EXPECT_EQ((std::vector<int>{a->MotionIndex(), b->MotionIndex(), c->MotionIndex()}), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(list.HandsCount(), 2);
    EXPECT_EQ(a->Panel()->y(), 0); // renumbering moves no row
    EXPECT_EQ(c->Panel()->y(), 76);

    // 1003 is stored as mask 1, and the hand takes the next number, 3, after a and c.
    d->SetMotionMask(1003);
    EXPECT_EQ(d->MotionIndex(), 3);
    EXPECT_EQ(d->MotionMask(), 1u);
    EXPECT_EQ(list.HandsCount(), 3);
    // Mask 8 counts as positive and 16 as negative; moving b from 8 to 16 moves it from one
    // counter to the other.
    b->SetMotionMask(8);
    EXPECT_EQ(list.PositiveCount(), 1);
    b->SetMotionMask(16);
    EXPECT_EQ(list.PositiveCount(), 0);
    EXPECT_EQ(list.NegativeCount(), 1);

    // A combined mask shows the user picture but still counts each of its bits.
    b->SetMotionMask(1 | 8);
    EXPECT_EQ(b->MotionImageIndex(), kMotionNone);
    EXPECT_EQ(list.HandsCount(), 4);
    EXPECT_EQ(list.PositiveCount(), 1);
    EXPECT_EQ(list.NegativeCount(), 0);
    b->SetMotionMask(0);
    EXPECT_EQ(list.HandsCount(), 3);
    EXPECT_EQ(list.PositiveCount(), 0);

    // Removing the selected row clears the selection and takes its raised hand out of the count.
    list.Select(a);
    list.Remove(a->UID());
    EXPECT_EQ(list.Selected, nullptr);
    EXPECT_EQ(list.HandsCount(), 2);
    list.Remove(99); // unknown: nothing happens
    list.ClearItems();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.HandsCount() + list.PositiveCount() + list.NegativeCount(), 0);
}

TEST_F(AttendeeListTest, AttendeesOfTheSessionBecomeRows) {
    AttendeeList attendees;
    TClientInfo info{};
    info.UID = 7;
    // User type ID 1000 is expected to come out as a moderator row.
    info.UserTypeID = 1000;
    info.FullName.SetText("<b>x</b>");
    Attendee& teacher = attendees.Add(info, false);
    teacher.typingStatus = 1;
    teacher.motionMask = 8;
    info.UID = 8;
    info.UserTypeID = 0;
    info.FullName.SetText("pupil");
    attendees.Add(info, false);
    // A row with no matching attendee, expected to be dropped by ShowAttendees.
    list.Add(99, "gone");

    // Attendee 8 is passed as the local user, so its row becomes list.Me.
    ShowAttendees(list, attendees, 8);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.ItemByUID(99), nullptr);
    TUserNode* node = list.ItemByUID(7);
    EXPECT_EQ(node->Name(), "<b>x</b>");
    EXPECT_EQ(node->UserType(), utModerator);
    EXPECT_EQ(node->TypingStatus(), 1);
    EXPECT_EQ(list.PositiveCount(), 1);
    // The row's data points at the attendee's own info, not a copy.
    EXPECT_EQ(list.DataByUID(7), &teacher.info);
    EXPECT_EQ(list.Me, list.ItemByUID(8));
    // A second pass over the same attendees must not count the teacher's positive mark twice.
    ShowAttendees(list, attendees, 8); // again: the counters stay right
    EXPECT_EQ(list.PositiveCount(), 1);
}

TEST(AttendeeIcons, EveryPictureIsDrawnAtItsSize) {
    // Icons up to Applause are motion pictures of kMotionIconSize; the rest are marks of
    // kMarkIconSize.
    for (int i = 0; i <= static_cast<int>(AttendeeIcon::Ready); ++i) {
        const QImage image = DrawAttendeeIcon(static_cast<AttendeeIcon>(i)).toImage();
        const int size = i <= static_cast<int>(AttendeeIcon::Applause) ? kMotionIconSize : kMarkIconSize;
        EXPECT_EQ(image.size(), QSize(size, size)) << i;
        int drawn = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) drawn += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        // More mostly opaque pixels than the picture's width shows that something was drawn, not
        // left transparent.
        EXPECT_GT(drawn, size) << i;
    }
}

TEST(ImageButton, ShowsThePictureOfItsStateAndStillReportsClicks) {
    TKoviraImageButton button;
    button.SetPictureSelected(Solid(Qt::red, 48));
    button.SetPictureUnSelected(Solid(Qt::green, 48));
    button.SetPictureDisabled(Solid(Qt::gray, 48));
    EXPECT_EQ(button.size(), QSize(48, 48));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    const auto shown = [&] { return button.grab().toImage().pixelColor(10, 10); };
    EXPECT_EQ(shown(), QColor(Qt::green));
    button.SetSelected(true);
    EXPECT_EQ(shown(), QColor(Qt::red));
    // Disabled overrides selection: the grey picture stays until disabling ends, and then the
    // unselected picture returns.
    button.SetDisabled(true);
    EXPECT_EQ(shown(), QColor(Qt::gray));
    button.SetSelected(false);
    EXPECT_EQ(shown(), QColor(Qt::gray));
    button.SetDisabled(false);
    EXPECT_EQ(shown(), QColor(Qt::green));

    // Even while disabled, a left release on the button emits clicked once.
    button.SetDisabled(true);
    int clicks = 0;
    QObject::connect(&button, &TKoviraImageButton::clicked, [&] { ++clicks; });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(&button, &release);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace kovira
