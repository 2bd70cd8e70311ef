#pragma once

// The attendee list's pictures, drawn at run time: the user and feedback
// pictures are 28 x 28 (the row's motion area), the status marks 18 x 18.

#include <QPixmap>

namespace kovira {

enum class AttendeeIcon {
    User, Positive, Negative, Smile, HandUp, Applause,
    MicAllowed, MicDisabled, MicActive,
    ScreenSharing, Typing, VideoOn, ScreenSharingControl, Ready,
};

constexpr int kMotionIconSize = 28;
constexpr int kMarkIconSize = 18;

QPixmap DrawAttendeeIcon(AttendeeIcon icon);

} // namespace kovira
