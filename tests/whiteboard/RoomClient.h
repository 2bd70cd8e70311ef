#pragma once

// One client in a room of the test server: started, logged in and entered,
// with the session's window messages kept for the test to wait on.

#include "session/StartupParameters.h"
#include "session/TDM.h"
#include "session/WindowMessage.h"
#include "support/DemoServer.h"
#include "support/LocalServices.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace kovira::whiteboard::boardtest {

// Receives the session's window messages and remembers them.
class MessageSink : public QObject {
public:
    bool event(QEvent* e) override {
        if (auto* message = dynamic_cast<WindowMessageEvent*>(e)) {
            ids.push_back(message->message());
            return true;
        }
        return QObject::event(e);
    }
    bool Has(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    std::vector<int> ids;
};

struct RoomClient {
    HeadlessSessionUi ui;
    MessageSink sink;
    TDM dm{ui};
    QTemporaryDir temp;
    std::optional<bool> started;

    RoomClient() { dm.SetMainWindow(&sink); }
    ~RoomClient() { dm.Shutdown(); }

    // Logs in and enters the room, with the rights the room gives.
    bool Enter(const StartInputs& inputs) {
        dm.StartSession(SessionInputsFrom(inputs), [this](bool ok) { started = ok; });
        if (!kovira::test::PumpEventsUntil([this] { return started.has_value(); }) || !*started) return false;
        if (!kovira::test::PumpEventsUntil([this] { return sink.Has(wm::RoomEntryFinished); })) return false;
        dm.RoomEntryFinished(0);
        dm.SetRoomProperties();
        return true;
    }
    uint32_t uid() const { return dm.ClientRec.UID; }
};

// The test server with a room and three join links for it.
class RoomWithThreeLinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(links_.size(), 3u); }

    kovira::test::DemoServer server_{KOVIRA_SERVER_PATH};
    const std::vector<StartInputs>& links_ = server_.Links();
};

// The left button pressed at the first point, dragged through the others and
// released at the last, as a user draws with whatever tool is chosen.
inline void DragOver(QWidget& surface, std::initializer_list<QPoint> points) {
    auto it = points.begin();
    QTest::mousePress(&surface, Qt::LeftButton, {}, *it);
    for (++it; it != points.end(); ++it) {
        QMouseEvent move(QEvent::MouseMove, QPointF(*it), surface.mapToGlobal(QPointF(*it)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&surface, &move);
    }
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, *std::prev(points.end()));
}

} // namespace kovira::whiteboard::boardtest
