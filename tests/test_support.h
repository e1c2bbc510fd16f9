#pragma once
// Shared test helpers: private user folders per test run, and a main() that sets them up
// before anything reads settings or paths.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace quillet::test {

// Points the user's config and data folders at a fresh temporary folder for this process.
inline QString isolateUserFolders() {
    static QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With no sound server in the private runtime folder, a sound must not start one.
    QDir().mkpath(home.path() + "/config/pulse");
    QFile clientConfig(home.path() + "/config/pulse/client.conf");
    if (clientConfig.open(QIODevice::WriteOnly)) clientConfig.write("autospawn = no\n");
    return home.path();
}

// Runs the event loop until `condition` holds or `ms` pass; returns whether it held.
template <typename F> bool waitUntil(F condition, int ms = 3000) {
    return QTest::qWaitFor(condition, ms);
}

// Records every log message (category, type, text) while it lives; messages still print.
class CapturedLog {
public:
    CapturedLog() {
        active() = this;
        previous_ = qInstallMessageHandler(&CapturedLog::handle);
    }
    ~CapturedLog() {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // How many messages of `category` and `type` contain `text`.
    int count(const char* category, QtMsgType type, const char* text) const {
        int n = 0;
        for (const Entry& e : entries_)
            n += e.category == category && e.type == type && e.text.contains(QLatin1String(text));
        return n;
    }

private:
    struct Entry {
        QByteArray category;
        QtMsgType type;
        QString text;
    };
    static CapturedLog*& active() {
        static CapturedLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (CapturedLog* log = active()) {
            log->entries_.push_back({QByteArray(context.category), type, text});
            if (log->previous_) log->previous_(type, context, text);
        }
    }
    std::vector<Entry> entries_;
    QtMessageHandler previous_ = nullptr;
};

// Lowers this process's file-size limit (ulimit -f) to `bytes` while it lives: a write that
// would make a file larger fails with EFBIG, SIGXFSZ ignored as the program ignores it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The size of the largest of the store's files at `path` (the store and its write-ahead
    // log): a limit of it lets no write of the store add a page.
    static qint64 largestStoreFile(const QString& path) {
        return std::max(QFileInfo(path).size(), QFileInfo(path + QStringLiteral("-wal")).size());
    }

private:
    void (*signal_)(int);
    rlimit previous_{};
};

// Whether `program` is on the PATH (tests that need it skip otherwise).
inline bool installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Ends a process of the test, politely first.
inline void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The environment of a child program of the test: its user folders under `home`, offscreen.
inline QProcessEnvironment environmentWith(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace quillet::test

// Like QTEST_MAIN, with isolated user folders, a fixed time zone and the en_US locale.
#define QUILLET_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        quillet::test::isolateUserFolders();                                                       \
        if (!qEnvironmentVariableIsSet("QUILLET_KEEP_TZ")) qputenv("TZ", "Europe/Berlin");         \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                     \
        QApplication app(argc, argv);                                                              \
        QApplication::setOrganizationName(QStringLiteral("Quillet"));                              \
        QApplication::setApplicationName(QStringLiteral("Quillet"));                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// The same for tests that need no widgets: a QCoreApplication, so creating a widget fails.
#define QUILLET_CORE_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char** argv) {                                                              \
        quillet::test::isolateUserFolders();                                                       \
        if (!qEnvironmentVariableIsSet("QUILLET_KEEP_TZ")) qputenv("TZ", "Europe/Berlin");         \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                     \
        QCoreApplication app(argc, argv);                                                          \
        QCoreApplication::setOrganizationName(QStringLiteral("Quillet"));                          \
        QCoreApplication::setApplicationName(QStringLiteral("Quillet"));                           \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
