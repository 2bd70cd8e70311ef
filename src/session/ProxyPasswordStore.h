#pragma once

// The proxy password in the desktop's keyring (the Secret Service, through
// QtKeychain). It never goes into the settings file or a log: where no
// keyring answers, the password lasts only while the program runs, and the
// settings window says so.

#include <QObject>
#include <QString>
#include <chrono>

namespace QKeychain {
class Job;
}

namespace kovira {

class ProxyPasswordStore : public QObject {
    Q_OBJECT

  public:
    enum class Keyring { Unknown, Available, Missing };

    explicit ProxyPasswordStore(QString service = QStringLiteral("Kovira Live 8.2"),
                                QString key = QStringLiteral("ProxyPassword"), QObject* parent = nullptr);

    // Reads the password; Loaded follows (with "" when none is stored).
    void Load();
    // Stores the password (an empty one removes the entry); Saved follows.
    void Save(const QString& password);
    // Lets the event loop run until every started job has answered or
    // `limit` passes; false on time-out. For the start and the end of the
    // program, where the password must be there or be written.
    bool WaitForJobs(std::chrono::milliseconds limit);

    Keyring State() const { return state_; }
    bool Busy() const { return pending_ > 0; }

  signals:
    void Loaded(const QString& password);
    void Saved();
    // The keyring did not answer or refused: nothing was read or stored.
    void KeyringMissing(const QString& reason);
    void StateChanged(kovira::ProxyPasswordStore::Keyring state);

  private:
    void Start(QKeychain::Job* job);
    bool Finished(QKeychain::Job* job, bool entryMayBeMissing);
    void SetState(Keyring state);

    QString service_;
    QString key_;
    Keyring state_ = Keyring::Unknown;
    int pending_ = 0;
};

} // namespace kovira
