#pragma once
// Shared test helpers: private user folders per test run, and a main() that sets them up
// before anything reads settings or paths.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cstdlib>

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
