/*
 * Keeps an XDG autostart entry for the reminder helper in step with the morning and evening
 * reminder settings. It also starts the helper when no helper holds its name on the session bus.
 * The constructor ties update to changes of either setting. update removes the entry when both are
 * off; otherwise it rewrites the entry only when its bytes differ and then calls startHelper.
 * desktopExecArgument quotes the helper's path for the entry's Exec line.
 */
#include "platform/reminder_autostart.h"
#include "model/settings.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

Q_LOGGING_CATEGORY(lcAutostart, "quillet.reminders")

namespace quillet {

const QString reminderHelperBusName = QStringLiteral("app.quillet.Reminders");

namespace {
const QString helperName = QStringLiteral("quillet-reminders");
} // namespace

QString reminderAutostartFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + helperName + QStringLiteral(".desktop");
}

QString desktopExecArgument(const QString& argument) {
    // Any of these in the argument makes it quoted; otherwise it goes out unquoted after the
    // percent doubling. E.g. "/opt/My Apps/x" has a space and becomes "/opt/My Apps/x" in double
    // quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Inside the double quotes only these four characters take a backslash.
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%")); // not a field code
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); }))
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        // E.g. a$b becomes "a\$b" here, and "a\\$b" in the file after the entry-level escaping
        // below.
        if (escapedInQuotes.contains(c)) quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The value is a string of the entry file, whose own escapes apply first when read.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Newlines and tabs are written as escapes, so the Exec value stays on one line of the entry
    // file.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    quoted.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return quoted;
}

QString reminderAutostartEntry(const QString& helper) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillet Reminders\n"
                          "Comment=Shows Quillet's reminders at their time\n"
                          "Exec=%1\n"
                          "Icon=quillet\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopExecArgument(helper));
}

ReminderAutostart::ReminderAutostart(const QString& helper, QObject* parent)
    : QObject(parent), helper_(helper) {
    // Either reminder time changing reruns update. The constructor itself never calls update, so
    // the first alignment is the caller's.
    Settings& settings = Settings::shared();
    connect(&settings, &Settings::morningMinutesChanged, this, &ReminderAutostart::update);
    connect(&settings, &Settings::eveningMinutesChanged, this, &ReminderAutostart::update);
}

QString ReminderAutostart::helperBesideProgram() {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(helperName);
}

void ReminderAutostart::update() {
    const Settings& settings = Settings::shared();
    const QString file = reminderAutostartFile();
    // A negative minute count means that reminder is off. Either one at zero or more keeps the
    // entry.
    if (settings.morningMinutes() < 0 && settings.eveningMinutes() < 0) {
        if (QFile::exists(file) && !QFile::remove(file))
            qCWarning(lcAutostart) << "Could not remove" << file;
        return; // the helper sees the settings and ends by itself
    }
    const QByteArray entry = reminderAutostartEntry(helper_).toUtf8();
    QFile current(file);
    // A missing or unreadable entry, or one differing by any byte, is rewritten. An identical one
    // is not touched.
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != entry) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(entry) < 0 || !out.commit())
            qCWarning(lcAutostart) << "Could not write" << file << ":" << out.errorString();
    }
    // Runs even when the entry was already right, so a helper that ended is started again. A
    // failed write still tries the start.
    startHelper();
}

void ReminderAutostart::startHelper() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return; // no session: nothing could show them
    // A running helper that already holds the bus name is left alone. This asks the bus
    // synchronously.
    if (bus.interface()->isServiceRegistered(reminderHelperBusName).value()) return;
    // A session of its own (which the detached start gives it) with nothing of the window's
    // open: whatever reads the window's output sees its end when the window ends, not when the
    // helper does.
    QProcess process;
    // startDetached uses the program and the null-device redirections set on this object. The
    // child keeps running after this object is destroyed.
    process.setProgram(helper_);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        qCWarning(lcAutostart) << "Could not start the reminder helper" << helper_;
}

} // namespace quillet
