#pragma once
// The real program in a private X server, under openbox when asked, with throw-away user
// folders and no session bus: xdotool drives it as a user would and its window's pixels are
// read back from the server. available() says whether the tools are installed.
#include "test_support.h"
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#ifdef QUILLET_TESTS_READ_X_PIXELS
#include <xcb/xcb.h>
#endif

namespace quillet::test {

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession() {
        stop(program_);
        stop(manager_);
        stop(server_);
    }

    // Whether Xvfb, xdotool and (for a managed session) openbox are installed, and pixels can
    // be read.
    static bool available(bool managed) {
#ifndef QUILLET_TESTS_READ_X_PIXELS
        return false;
#endif
        for (const char* tool : {"Xvfb", "xdotool", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
        return !managed || !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
    }

    // Starts the server (and openbox, running for good once it has said so on the root window).
    bool start(bool managed) {
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x900x24",
                                               "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(5000)) return false;
        if (!poll(
                [&] {
                    server_.waitForReadyRead(100);
                    return server_.canReadLine();
                },
                15000))
            return false;
        display_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine()).trimmed();
        if (!managed) return true;
        manager_.setProcessEnvironment(environment());
        manager_.start(QStringLiteral("openbox"), {"--sm-disable"});
        if (!manager_.waitForStarted(5000)) return false;
        return poll(
            [&] {
                return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                    .contains(QStringLiteral("window id"));
            },
            15000);
    }

    // Where the program keeps its store.
    QString storePath() const {
        return home_.filePath(QStringLiteral("data/Quillet/Quillet/Fernly.store"));
    }

    // Starts the program and waits for its window to be on screen.
    bool startProgram() {
        QDir().mkpath(QFileInfo(storePath()).path());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), home_.path());
        for (const char* folder : {"DATA", "CONFIG", "CACHE", "STATE"})
            env.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(folder)),
                       home_.filePath(QString::fromLatin1(folder).toLower()));
        const QString runtime = home_.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home_.filePath(QStringLiteral("no-bus")));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        if (!program_.waitForStarted(10000)) return false;
        return poll(
            [&] {
                window_ = xdotool({"search", "--onlyvisible", "--name", "^Quillet$"})
                              .split(QLatin1Char('\n'))
                              .value(0);
                return !window_.isEmpty();
            },
            30000);
    }

    QString window() const {
        return window_;
    }

    // Runs xdotool with these arguments on the display; its standard output.
    QString xdotool(const QStringList& args) const {
        return run(QStringLiteral("xdotool"), args);
    }

    // The window's pixels as the server shows them; null when it cannot be read (not viewable).
    QImage grab() const {
#ifdef QUILLET_TESTS_READ_X_PIXELS
        xcb_connection_t* connection = xcb_connect(display_.toLatin1().constData(), nullptr);
        QImage image;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t id = window_.toUInt();
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
            if (geometry) {
                xcb_get_image_reply_t* pixels =
                    xcb_get_image_reply(connection,
                                        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0,
                                                      0, geometry->width, geometry->height, ~0u),
                                        nullptr);
                if (pixels && xcb_get_image_data_length(pixels) ==
                                  int(geometry->width) * geometry->height * 4)
                    image = QImage(xcb_get_image_data(pixels), geometry->width, geometry->height,
                                   geometry->width * 4, QImage::Format_RGB32)
                                .copy();
                free(pixels);
                free(geometry);
            }
        }
        xcb_disconnect(connection);
        return image;
#else
        return QImage();
#endif
    }

    // Waits for `condition`, asking again every 20 ms, for at most `ms`.
    template <typename F> static bool poll(F condition, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms) return false;
            QThread::msleep(20);
        }
        return true;
    }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }
    QString run(const QString& tool, const QStringList& args) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(tool, args);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir home_;
    QProcess server_;
    QProcess manager_;
    QProcess program_;
    QString display_;
    QString window_;
};

} // namespace quillet::test
