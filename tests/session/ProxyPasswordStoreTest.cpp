#include "session/ProxyPasswordStore.h"
#include "session/TDM.h"

#include "support/LocalServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/prctl.h>

namespace kovira {
namespace {

using namespace std::chrono_literals;

// Children of the test die with it, even when it ends abruptly.
void DieWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A message bus of the test's own, without service activation, so nothing
// reaches the desktop's real keyring and no keyring starts by itself. It
// lives as long as the test process: the keyring client ends its process
// when its bus goes away. Empty when no bus could be started.
QString PrivateBusAddress() {
    static QTemporaryDir folder;
    static const QString address = [] {
        const QString socket = folder.filePath("bus");
        const QString config = folder.filePath("bus.conf");
        QFile file(config);
        if (!test::HaveProgram("dbus-daemon") || !file.open(QIODevice::WriteOnly)) return QString();
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(socket)
                       .toUtf8());
        file.close();
        auto* daemon = new QProcess; // never stopped here: it goes with the process
        DieWithTheTest(*daemon);
        daemon->start("dbus-daemon", {"--nofork", "--config-file=" + config});
        if (!daemon->waitForStarted(5000) ||
            !test::PumpEventsUntil([&] { return QFile::exists(socket); }, 5s))
            return QString();
        return "unix:path=" + socket;
    }();
    return address;
}

// A Secret Service with a fresh, unlocked keyring in `folder`.
class TestKeyring {
  public:
    TestKeyring(const QString& folder, const QString& busAddress) {
        QDir(folder).mkpath("run");
        QFile::setPermissions(folder + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        env.insert("HOME", folder);
        env.insert("XDG_DATA_HOME", folder + "/data");
        env.insert("XDG_CONFIG_HOME", folder + "/config");
        env.insert("XDG_RUNTIME_DIR", folder + "/run");
        daemon_.setProcessEnvironment(env);
        DieWithTheTest(daemon_);
        daemon_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        if (!daemon_.waitForStarted(5000)) return;
        daemon_.write("kovira-test-keyring");
        daemon_.closeWriteChannel();
    }
    ~TestKeyring() { Stop(daemon_); }

  private:
    QProcess daemon_;
};

struct Outcome {
    std::optional<QString> loaded;
    bool saved = false;
    bool missing = false;
};

// Runs one job and collects what it reported.
Outcome RunJob(ProxyPasswordStore& store, const std::function<void()>& start) {
    Outcome outcome;
    QObject context;
    QObject::connect(&store, &ProxyPasswordStore::Loaded, &context,
                     [&](const QString& p) { outcome.loaded = p; });
    QObject::connect(&store, &ProxyPasswordStore::Saved, &context, [&] { outcome.saved = true; });
    QObject::connect(&store, &ProxyPasswordStore::KeyringMissing, &context, [&] { outcome.missing = true; });
    start();
    EXPECT_TRUE(store.WaitForJobs(20s));
    return outcome;
}

// One test, because the keyring client keeps its bus connection for the
// whole process: first with nobody answering, then with a keyring started.
TEST(ProxyPasswordStore, UsesTheKeyringWhenOneAnswersAndStoresNothingOtherwise) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bus = PrivateBusAddress();
    const QString address = bus.isEmpty() ? "unix:path=" + folder.path() + "/no-bus" : bus;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);

    ProxyPasswordStore store(QStringLiteral("Kovira Live 8.2 test"));
    EXPECT_EQ(store.State(), ProxyPasswordStore::Keyring::Unknown);
    Outcome outcome = RunJob(store, [&] { store.Save("s3cret"); });
    EXPECT_TRUE(outcome.missing);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(store.State(), ProxyPasswordStore::Keyring::Missing);
    outcome = RunJob(store, [&] { store.Load(); });
    EXPECT_TRUE(outcome.missing);
    EXPECT_FALSE(outcome.loaded.has_value());

    if (bus.isEmpty() || !test::HaveProgram("gnome-keyring-daemon"))
        GTEST_SKIP() << "no dbus-daemon or gnome-keyring-daemon: the keyring half is not run";
    TestKeyring keyring(folder.path(), address);
    // The keyring takes a moment to own its name on the bus.
    bool saved = false;
    for (int attempt = 0; attempt < 100 && !saved; ++attempt) {
        saved = RunJob(store, [&] { store.Save("pässword with spaces"); }).saved;
        if (!saved) QThread::msleep(100);
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(store.State(), ProxyPasswordStore::Keyring::Available);
    EXPECT_EQ(RunJob(store, [&] { store.Load(); }).loaded, QString("pässword with spaces"));

    // The program reads the product's entry at the start, and only when the proxy asks for a login.
    ProxyPasswordStore product;
    ASSERT_TRUE(RunJob(product, [&] { product.Save("from the keyring"); }).saved);
    HeadlessSessionUi ui;
    TDM dm{ui};
    dm.Settings.Proxy.useProxy = true;
    dm.LoadProxyPassword();
    EXPECT_EQ(dm.Settings.Proxy.password, "");
    dm.Settings.Proxy.authenticate = true;
    dm.LoadProxyPassword();
    EXPECT_EQ(dm.Settings.Proxy.password, "from the keyring");
    EXPECT_TRUE(RunJob(product, [&] { product.Save(""); }).saved);

    // An empty password removes the entry; reading then finds none.
    EXPECT_TRUE(RunJob(store, [&] { store.Save(""); }).saved);
    outcome = RunJob(store, [&] { store.Load(); });
    EXPECT_EQ(outcome.loaded, QString());
    EXPECT_FALSE(outcome.missing);
}

} // namespace
} // namespace kovira
