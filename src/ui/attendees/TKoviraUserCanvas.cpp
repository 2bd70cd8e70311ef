/*
 * Paints one attendee row and handles the mouse on it. paintEvent fills the background, writes the
 * name, then draws the user picture, the status marks at fixed distances from the right edge, and
 * the feedback picture with its hand number. A press selects the row, then tests the feedback,
 * camera and microphone areas in turn and reports the first hit through the list's events;
 * anything else opens the list's menu. Mouse moves pick the cursor and tooltip from the area under
 * the pointer.
 */
#include "TKoviraUserList.h"
#include "TUserNode.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace kovira {

namespace {

const QColor kSelectedBrush(0xE6, 0x8B, 0x15);
const QColor kAwayText(0xC0, 0xC0, 0xC0);
const QColor kHandNumberBack(0x80, 0x00, 0x00);

// Left and top edges inside, right and bottom edges outside.
bool Inside(const QPoint& p, int left, int top, int right, int bottom) {
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}

// Yes, smile, applause and no have their own pictures; any other index falls back to the raised
// hand.
TKoviraUserList::IconIndex MotionIcon(int motionImageIndex) {
    switch (motionImageIndex) {
    case kMotionYes: return TKoviraUserList::IconPositive;
    case kMotionSmile: return TKoviraUserList::IconSmile;
    case kMotionApplause: return TKoviraUserList::IconApplause;
    case kMotionNo: return TKoviraUserList::IconNegative;
    default: return TKoviraUserList::IconHandUp;
    }
}

} // namespace

TKoviraUserCanvas::TKoviraUserCanvas(TUserNode& node, TKoviraUserList& list, QWidget* parent)
    : QWidget(parent), FUserNode(node), FUserList(list) {
    setMouseTracking(true);
    setToolTip("Click for more options...");
}

void TKoviraUserCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int W = width();
    const int H = height();
    const bool selected = FUserNode.IsSelected();
    // Every status other than usOnline gets the away style: italic name in grey.
    const bool away = FUserNode.OnlineStatus() != usOnline;

    QFont font("Arial");
    font.setPixelSize(12);
    // Bold names mark every user type other than participant.
    font.setBold(FUserNode.UserType() != utParticipant);
    font.setItalic(away);
    painter.setFont(font);

    // The fill stops one pixel short of each edge, and its four corner pixels are set back to
    // white to round it off.
    painter.fillRect(QRect(QPoint(1, 1), QPoint(W - 2, H - 2)), selected ? kSelectedBrush : QColor(Qt::white));
    painter.setPen(Qt::white);
    for (const QPoint corner : {QPoint(1, 1), QPoint(W - 2, 1), QPoint(1, H - 2), QPoint(W - 2, H - 2)})
        painter.drawPoint(corner);

    // White on the orange selection, grey when away, black otherwise. The name box starts at x 40,
    // past the 28-pixel picture at x 4, and ends 106 pixels from the right, clear of the marks
    // that start at W - 104; for W = 300 it is 154 wide, and it never goes below 0 on narrow rows.
    painter.setPen(selected ? QColor(Qt::white) : away ? kAwayText : QColor(Qt::black));
    // Peer names are plain text: drawText never interprets markup.
    painter.drawText(QRect(40, 11, std::max(0, W - 40 - 106), 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     FUserNode.Name());

    // The user picture is drawn only when there is no feedback picture, since both occupy the spot
    // at 4, 4.
    if (FUserNode.MotionImageIndex() == kMotionNone) painter.drawPixmap(4, 4, FUserList.Icon(TKoviraUserList::IconUser));
    PaintMarks(painter);
    PaintMotion(painter);
}

void TKoviraUserCanvas::PaintMarks(QPainter& painter) {
    const int W = width();
    // Every mark sits at y 10 in a 20-pixel slot counted from the right: microphone W - 24, camera
    // W - 44, screen sharing W - 64, typing W - 84, content received W - 104.
    const auto draw = [&](int x, TKoviraUserList::IconIndex icon) { painter.drawPixmap(x, 10, FUserList.Icon(icon)); };
    switch (FUserNode.MicrophoneStatus()) {
    case msGranted: draw(W - 24, TKoviraUserList::IconMicAllowed); break;
    case msForbidden: draw(W - 24, TKoviraUserList::IconMicDisabled); break;
    case msSpeaking: draw(W - 24, TKoviraUserList::IconMicActive); break;
    default: break;
    }
    if (FUserNode.CameraStatus() == csBroadcast) draw(W - 44, TKoviraUserList::IconVideoOn);
    // Sharing states 1 and 2 share one slot with different pictures.
    if (FUserNode.AppShareStatus() == 1) draw(W - 64, TKoviraUserList::IconScreenSharing);
    if (FUserNode.AppShareStatus() == 2) draw(W - 64, TKoviraUserList::IconScreenSharingControl);
    if (FUserNode.TypingStatus() == 1) draw(W - 84, TKoviraUserList::IconTyping);
    if (FUserNode.Ready()) draw(W - 104, TKoviraUserList::IconReady);
}

void TKoviraUserCanvas::PaintMotion(QPainter& painter) {
    // Any non-negative picture index draws its feedback picture over the user picture's spot.
    if (FUserNode.MotionImageIndex() >= 0) painter.drawPixmap(4, 4, FUserList.Icon(MotionIcon(FUserNode.MotionImageIndex())));
    // A hand number is shown only when it is above zero.
    if (FUserNode.MotionIndex() <= 0) return;
    QFont font("Arial");
    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    // The padding spaces widen the dark box; its right edge is fixed at x 33, so a longer number
    // grows the box leftward over the picture that spans 4 to 32.
    const QString text = " " + QString::number(FUserNode.MotionIndex()) + " ";
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    const QRect box(33 - textWidth, 4, textWidth, metrics.height());
    painter.fillRect(box, kHandNumberBack);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
}

void TKoviraUserCanvas::mousePressEvent(QMouseEvent* event) {
    // Selects first, so every press, including one on a mark, selects the row.
    FUserList.Select(&FUserNode);
    const QPoint p = event->position().toPoint();
    const int W = width();
    const bool left = event->button() == Qt::LeftButton;
    if (left && Inside(p, 4, 4, 34, 34) && FUserList.OnMotionImageClick) {
        FUserList.OnMotionImageClick(&FUserNode);
        return;
    }
    // The camera area W - 50 to W - 26 overlaps the microphone area W - 30 to W - 6; in that
    // 4-pixel strip the camera wins whenever the camera status is not csNone.
    if (left && Inside(p, W - 50, 4, W - 26, 20) && FUserList.OnCamImageClick && FUserNode.CameraStatus() != csNone) {
        FUserList.OnCamImageClick(&FUserNode);
        return;
    }
    if (left && Inside(p, W - 30, 4, W - 6, 20) && FUserList.OnMikeImageClick) {
        FUserList.OnMikeImageClick(&FUserNode);
        return;
    }
    // Right clicks and left clicks that hit no handled area open the row menu at the pointer, when
    // one is set.
    if (FUserList.UserMenu()) FUserList.UserMenu()->popup(mapToGlobal(p));
}

void TKoviraUserCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int W = width();
    const int H = height();
    Qt::CursorShape shape = Qt::ArrowCursor;
    QString hint = "Click for more options...";
    // The hover areas differ from the click areas: the feedback picture takes clicks from 4 to 34
    // but shows the hand only from 4 to 25.
    if (Inside(p, 4, 4, 25, 25)) shape = Qt::PointingHandCursor;
    if ((FUserNode.AppShareStatus() == 1 || FUserNode.AppShareStatus() == 2) && Inside(p, W - 64, 2, W - 44, H - 2)) {
        shape = Qt::PointingHandCursor;
        hint = "Screen Sharing";
    }
    if (FUserNode.MicrophoneStatus() != msNone && Inside(p, W - 24, 2, W - 2, H - 2)) {
        shape = Qt::PointingHandCursor;
        hint = "Microphone Control";
    }
    if (FUserNode.CameraStatus() == csBroadcast && Inside(p, W - 44, 2, W - 24, H - 2)) {
        shape = Qt::PointingHandCursor;
        hint = "Click to watch live video.";
    }
    // Later tests override earlier ones; the content-received area only changes the hint and keeps
    // the cursor chosen before.
    if (FUserNode.Ready() && Inside(p, W - 104, 2, W - 80, H - 2)) hint = "The content has reached the user.";
    setCursor(shape);
    setToolTip(hint);
}

} // namespace kovira
