/*
 * Runs a function on the thread that owns an internal QObject and blocks the caller until it has
 * run. Run posts a CallEvent to that object, whose thread runs the work in event(), marks the call
 * Done and wakes the waiters. Cancel, also called by the destructor, makes waiting Run calls
 * return false, makes pending calls skip their work and makes later Run calls refuse at once.
 */
#include "SyncHandOver.h"

#include <QCoreApplication>
#include <QEvent>

#include <condition_variable>
#include <mutex>

namespace kovira {

// Each Call holds this through shared_ptr, so an event delivered after SyncHandOver is gone still
// finds a live mutex and flag.
struct SyncHandOver::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
};

namespace {

enum class CallStage { Pending, Running, Done };

struct Call {
    std::function<void()> work;
    std::shared_ptr<SyncHandOver::State> state;
    CallStage stage = CallStage::Pending; // guarded by state->mutex
};

class CallEvent : public QEvent {
public:
    explicit CallEvent(std::shared_ptr<Call> call) : QEvent(Type()), call_(std::move(call)) {}
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void Execute() {
        auto& state = *call_->state;
        {
            std::lock_guard lock(state.mutex);
            if (state.cancelled) return;
            call_->stage = CallStage::Running;
        }
        try {
            // The work runs without the lock held, so Cancel and other Run calls are not held up
            // by it.
            call_->work();
        } catch (...) {
            // A failing handler loses its own command and nothing else.
        }
        {
            std::lock_guard lock(state.mutex);
            call_->stage = CallStage::Done;
        }
        state.changed.notify_all();
    }

private:
    std::shared_ptr<Call> call_;
};

class CallTarget : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != CallEvent::Type()) return QObject::event(event);
        static_cast<CallEvent*>(event)->Execute();
        return true;
    }
};

} // namespace

// target_ is created here, so it belongs to the constructing thread, and that thread's event loop
// runs the work.
SyncHandOver::SyncHandOver() : state_(std::make_shared<State>()), target_(std::make_unique<CallTarget>()) {}

SyncHandOver::~SyncHandOver() { Cancel(); }

bool SyncHandOver::Run(std::function<void()> work) {
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    call->state = state_;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled) return false;
    }
    QCoreApplication::postEvent(target_.get(), new CallEvent(call));
    std::unique_lock lock(state_->mutex);
    // On the target's own thread this wait ends only through Cancel, since the event cannot be
    // delivered while that thread is blocked here.
    state_->changed.wait(lock, [&] { return call->stage == CallStage::Done || state_->cancelled; });
    // If Cancel comes while the work runs, Run returns false although the work still finishes.
    return call->stage == CallStage::Done;
}

void SyncHandOver::Cancel() {
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
    state_->changed.notify_all();
}

} // namespace kovira
