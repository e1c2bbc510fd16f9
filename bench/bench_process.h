#pragma once
// What the benches that run the program from outside share: a clock, starting and stopping
// processes, a private X server, and a throw-away home holding a copy of a store.
#include "five_year_store.h"
#include "model/model_container.h"
#include "model/planning.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quillet::bench {

inline double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline void sleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(ms * 1000)));
}

[[noreturn]] inline void fail(const char* bench, const QString& why) {
    std::fprintf(stderr, "%s: %s\n", bench, qPrintable(why));
    std::exit(1);
}

inline std::vector<QByteArray> currentEnvironment() {
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

inline pid_t spawn(const std::vector<QByteArray>& args, const std::vector<QByteArray>& env) {
    std::vector<char*> argv, envp;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    for (const QByteArray& e : env)
        envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Ends a process we started: SIGTERM (the program saves and quits), then SIGKILL.
inline void stop(pid_t pid, double timeoutMs = 10000) {
    kill(pid, SIGTERM);
    const double until = nowMs() + timeoutMs;
    while (nowMs() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        sleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Starts Xvfb on a free display of its choosing; returns its pid and sets `display` (":N").
inline pid_t startXvfb(const char* bench, const char* geometry, QByteArray& display) {
    int fds[2];
    if (pipe(fds) != 0) fail(bench, QStringLiteral("no pipe"));
    // -displayfd: the server takes a free display number and writes it to the pipe.
    const pid_t pid = spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0",
                             geometry, "-nolisten", "tcp", "-noreset"},
                            currentEnvironment());
    close(fds[1]);
    if (pid < 0) fail(bench, QStringLiteral("can't start Xvfb (apt-get install -y xvfb)"));
    QByteArray number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.isEmpty()) fail(bench, QStringLiteral("Xvfb gave no display number"));
    display = ":" + number;
    return pid;
}

// A fresh HOME with XDG folders of its own, holding a copy of `store` (none: no store file)
// where the program looks first, and settings that say the update check ran a moment ago (as
// on most launches: no network at start-up). Gone with the object.
class ThrowawayHome {
public:
    // With `syncFolder`, a copy of that folder is the run's sync folder, and sync is on.
    ThrowawayHome(const char* bench, const QString& store, const QString& syncFolder = {}) {
        for (const QString& dir : {data(), config(), path(QStringLiteral("cache")),
                                   path(QStringLiteral("state")), runtime()})
            QDir().mkpath(dir);
        chmod(runtime().toLocal8Bit().constData(), 0700);
        // The app-group folder.
        const QString group = data() + QStringLiteral("/group.app.quillet");
        QDir().mkpath(group);
        if (!store.isEmpty() && !QFile::copy(store, group + QStringLiteral("/Fernly.store")))
            fail(bench, QStringLiteral("can't copy the store"));
        QDir().mkpath(config() + QStringLiteral("/Quillet"));
        QFile settings(config() + QStringLiteral("/Quillet/Quillet.conf"));
        if (!settings.open(QIODevice::WriteOnly))
            fail(bench, QStringLiteral("can't write the settings"));
        QTextStream out(&settings);
        out << "[General]\nlastUpdateCheck=" << QDateTime::currentSecsSinceEpoch() << "\n";
        if (!syncFolder.isEmpty()) {
            const QString sync = path(QStringLiteral("sync"));
            QDirIterator it(syncFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString from = it.next();
                const QString to =
                    sync + QLatin1Char('/') + QDir(syncFolder).relativeFilePath(from);
                QDir().mkpath(QFileInfo(to).absolutePath());
                if (!QFile::copy(from, to))
                    fail(bench, QStringLiteral("can't copy the sync folder"));
            }
            QDir().mkpath(sync);
            out << "iCloudSync=true\nsyncFolder=" << sync << "\n";
        }
    }

    // The current environment pointed at this home and at `display`, without a session bus
    // (nothing outside the run is reached).
    std::vector<QByteArray> environment(const QByteArray& display) const {
        std::vector<QByteArray> env;
        for (const QByteArray& e : currentEnvironment()) {
            const QByteArray name = e.left(e.indexOf('='));
            if (name == "DISPLAY" || name == "HOME" || name.startsWith("XDG_") ||
                name.startsWith("QT_") || name == "DBUS_SESSION_BUS_ADDRESS" ||
                name == "WAYLAND_DISPLAY")
                continue;
            env.push_back(e);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("HOME=" + home_.path().toLocal8Bit());
        env.push_back("XDG_DATA_HOME=" + data().toLocal8Bit());
        env.push_back("XDG_CONFIG_HOME=" + config().toLocal8Bit());
        env.push_back("XDG_CACHE_HOME=" + path(QStringLiteral("cache")).toLocal8Bit());
        env.push_back("XDG_STATE_HOME=" + path(QStringLiteral("state")).toLocal8Bit());
        env.push_back("XDG_RUNTIME_DIR=" + runtime().toLocal8Bit());
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                      path(QStringLiteral("no-bus")).toLocal8Bit());
        return env;
    }

private:
    QString path(const QString& name) const { return home_.filePath(name); }
    QString data() const { return path(QStringLiteral("data")); }
    QString config() const { return path(QStringLiteral("config")); }
    QString runtime() const { return path(QStringLiteral("runtime")); }

    QTemporaryDir home_;
};

// Makes a store file in `folder`: empty, or with the history of `size`. With `noLeftovers`
// the open tasks of earlier weeks are moved to today, so the launch review doesn't come up.
inline QString makeStore(const QString& folder, const HistorySize* size, bool noLeftovers = false) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(size ? size->name : "empty") +
                         (noLeftovers ? QStringLiteral("-kept") : QString()) +
                         QStringLiteral(".store");
    auto container = std::make_unique<ModelContainer>(path);
    ModelContext& context = container->mainContext();
    context.setAutosaveDelay(0);
    if (size) fillHistory(context, *size);
    if (noLeftovers) {
        const QDateTime today = QDate::currentDate().startOfDay();
        for (const TaskPtr& task : leftovers(context.tasks(), today, benchWeekStart))
            task->setDay(today);
        context.save();
    }
    return path;
}

} // namespace quillet::bench
