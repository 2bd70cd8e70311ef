/*
 * Keeps the proxy password in the keyring through QtKeychain jobs that answer asynchronously. Load
 * and Save each start one job through Start, which counts it in pending_. The job's finished
 * signal runs Finished, which uncounts it and records whether the keyring answered, emitting
 * KeyringMissing on failure, before Loaded or Saved is emitted. WaitForJobs runs a local event
 * loop until that count drops to zero.
 */
#include "ProxyPasswordStore.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace kovira {

ProxyPasswordStore::ProxyPasswordStore(QString service, QString key, QObject* parent)
    : QObject(parent), service_(std::move(service)), key_(std::move(key)) {}

void ProxyPasswordStore::Load() {
    auto* job = new QKeychain::ReadPasswordJob(service_, this);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
        // A missing entry still loads, as an empty password; any other failure emits
        // KeyringMissing and no Loaded.
        if (!Finished(finished, true)) return;
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        emit Loaded(finished->error() == QKeychain::NoError ? read->textData() : QString());
    });
    Start(job);
}

void ProxyPasswordStore::Save(const QString& password) {
    QKeychain::Job* job = nullptr;
    if (password.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(service_, this);
    } else {
        auto* write = new QKeychain::WritePasswordJob(service_, this);
        write->setTextData(password);
        job = write;
    }
    connect(job, &QKeychain::Job::finished, this,
            [this, removing = password.isEmpty()](QKeychain::Job* finished) {
                if (Finished(finished, removing)) emit Saved();
            });
    Start(job);
}

void ProxyPasswordStore::Start(QKeychain::Job* job) {
    // Never the plain-text fallback: without a keyring nothing is stored.
    job->setInsecureFallback(false);
    // Jobs free themselves after finishing; they are also parented to the store.
    job->setAutoDelete(true);
    job->setKey(key_);
    ++pending_;
    job->start();
}

// True when the job reached the keyring; a missing entry counts as reached
// for reads and removals.
bool ProxyPasswordStore::Finished(QKeychain::Job* job, bool entryMayBeMissing) {
    --pending_;
    const QKeychain::Error error = job->error();
    // KeyringMissing follows every failure, while StateChanged fires only when the state actually
    // changes.
    if (error == QKeychain::NoError || (entryMayBeMissing && error == QKeychain::EntryNotFound)) {
        SetState(Keyring::Available);
        return true;
    }
    SetState(Keyring::Missing);
    emit KeyringMissing(job->errorString());
    return false;
}

void ProxyPasswordStore::SetState(Keyring state) {
    if (state_ == state) return;
    state_ = state;
    emit StateChanged(state);
}

bool ProxyPasswordStore::WaitForJobs(std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer tick;
    // A 10 ms tick checks the count and the deadline, so the loop ends about one tick after the
    // last job answers; meanwhile the loop delivers the jobs' finished signals.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (pending_ == 0 || deadline.hasExpired()) loop.quit();
    });
    tick.start(10);
    // With nothing pending no loop runs and the result is true at once.
    if (pending_ > 0) loop.exec();
    return pending_ == 0;
}

} // namespace kovira
