// The update check against a local HTTP server: when an automatic check is due, what each
// answer shows from the menu and automatically, and the download offer.
#include "local_server_fixture.h"
#include "model/settings.h"
#include "services/updates.h"
#include "test_support.h"
#include <QSignalSpy>

using namespace quillet;

namespace {

// Records the alerts and answers them with `download`.
class RecordingPrompter : public UpdatePrompter {
public:
    // Records the alert and answers as if the user chose download when the flag is set.
    bool present(const UpdateAlert& alert) override {
        alerts.push_back(alert);
        return download;
    }
    void openUrl(const QUrl& url) override { opened.push_back(url); }

    bool download = false;
    std::vector<UpdateAlert> alerts;
    std::vector<QUrl> opened;
};

// Both keys are removed in init, so each test starts as if no check had ever run and no preference
// had been stored.
const QString lastCheckKey = SettingsKey::lastUpdateCheck;
const QString checkKey = SettingsKey::checkForUpdates;
const QDateTime fixedNow = QDateTime(QDate(2025, 1, 31), QTime(8, 30, 15), Qt::UTC);
// The same instant as fixedNow, in seconds since the Unix epoch; the stored last-check time is
// compared against this value.
constexpr double fixedNowSeconds = 1738312215.0;

} // namespace

class UpdatesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalHttpServer> server;
    RecordingPrompter prompter;

    // Every Updates gets the fixed clock and a running version of 1.2, build 42, so the due-time
    // and newer-build decisions are the same on each run.
    std::unique_ptr<Updates> makeUpdates(const QString& base) {
        auto updates = std::make_unique<Updates>(prompter, base);
        updates->setClock([] { return fixedNow; });
        updates->setRunningVersion([] { return RunningVersion{QStringLiteral("1.2"), 42}; });
        return updates;
    }
    std::unique_ptr<Updates> makeUpdates() { return makeUpdates(server->baseUrl()); }

    // Runs one check and waits until it has ended.
    void runCheck(Updates& updates, bool silent) {
        // The spy is created before check() so a finished signal emitted during the call is not
        // missed.
        QSignalSpy finished(&updates, &Updates::finished);
        updates.check(silent);
        QVERIFY(finished.wait(10000));
    }

private slots:
    // A fresh server per test answers with exactly the running version and build, so a check is up
    // to date unless a test sets another answer.
    void init() {
        server = std::make_unique<test::LocalHttpServer>();
        QVERIFY(server->isListening());
        server->answer(200, R"({"version":"1.2","build":42})");
        // The prompter is a member, so it is reset here to clear alerts and opened addresses left
        // by the previous test.
        prompter = RecordingPrompter();
        Settings::shared().remove(lastCheckKey);
        Settings::shared().remove(checkKey);
    }

    void automaticCheckIsDueOnlyAfterMoreThanADay_data() {
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<bool>("due");
        QTest::newRow("exactly a day") << 86400.0 << false;
        QTest::newRow("a day and a second") << 86401.0 << true;
        QTest::newRow("an hour") << 3600.0 << false;
        // Here secondsAgo equals fixedNowSeconds, so last becomes 0 and nothing is stored: the row
        // tests a key that was never written.
        QTest::newRow("never checked") << fixedNowSeconds << true;
    }
    void automaticCheckIsDueOnlyAfterMoreThanADay() {
        QFETCH(double, secondsAgo);
        QFETCH(bool, due);
        const double last = fixedNowSeconds - secondsAgo;
        if (last > 0) Settings::shared().setValue(lastCheckKey, last);
        std::optional<double> storedWhenAsked;
        // Captures the stored time at the moment the request reaches the server, to show that it
        // was written before the question was asked.
        server->onRequest = [&](const test::LocalHttpServer::Request&) {
            storedWhenAsked = Settings::shared().value(lastCheckKey).toDouble();
        };
        auto updates = makeUpdates();
        QSignalSpy finished(updates.get(), &Updates::finished);
        updates->checkIfDue();
        // When due, the time is checked right after checkIfDue returns, before waiting for the
        // answer.
        if (due) {
            // The time is stored before the question is asked.
            QCOMPARE(Settings::shared().value(lastCheckKey).toDouble(), fixedNowSeconds);
            QVERIFY(finished.wait(10000));
            QCOMPARE(server->requests().size(), 1);
            QCOMPARE(storedWhenAsked, std::optional<double>(fixedNowSeconds));
        } else {
            // Not due: 300 ms without a finished signal, no request and an unchanged stored time
            // show that nothing started.
            QVERIFY(!finished.wait(300));
            QCOMPARE(server->requests().size(), 0);
            QCOMPARE(Settings::shared().value(lastCheckKey).toDouble(), last);
        }
        QVERIFY(prompter.alerts.empty()); // up to date: an automatic check says nothing
    }

    void onlyAStoredFalseTurnsAutomaticChecksOff_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("runs");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        // Numbers 0 and 1 and the text "no" all leave checks on; only a stored boolean false
        // counts as off.
        QTest::newRow("number 0") << QVariant(0) << true;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("no")) << true;
    }
    void onlyAStoredFalseTurnsAutomaticChecksOff() {
        QFETCH(QVariant, stored);
        QFETCH(bool, runs);
        if (stored.isValid()) Settings::shared().setValue(checkKey, stored);
        auto updates = makeUpdates();
        QSignalSpy finished(updates.get(), &Updates::finished);
        updates->checkIfDue();
        // On the runs rows the wait must succeed; on the others, 300 ms without a signal stands
        // for no check.
        QCOMPARE(finished.wait(runs ? 10000 : 300), runs);
        QCOMPARE(server->requests().size(), runs ? 1 : 0);
        // The last-check time is written only when an automatic check actually runs.
        QCOMPARE(Settings::shared().contains(lastCheckKey), runs);
    }

    void menuChecksEvenWithAutomaticChecksOff() {
        Settings::shared().setValue(checkKey, false);
        auto updates = makeUpdates();
        runCheck(*updates, false);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(prompter.alerts.size(), size_t(1));
        QCOMPARE(prompter.alerts[0].message, QStringLiteral("Quillet is up to date"));
        // The menu check is not silent, so even an up-to-date answer gives exactly one alert.
        QVERIFY(!Settings::shared().contains(lastCheckKey)); // a menu check never moves it
    }

    // Checks the first line of the request head only; the path comes from the base plus
    // version.json.
    void requestIsAPlainGetOfTheVersionFile() {
        auto updates = makeUpdates();
        runCheck(*updates, true);
        QCOMPARE(server->requests().size(), 1);
        QVERIFY2(server->requests()[0].head.startsWith("GET /releases/version.json HTTP/1.1\r\n"),
                 server->requests()[0].head.constData());
    }

    void answerDecidesTheAlert_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        // An empty message means the row expects no alert at all; an empty informative means any
        // non-empty text is accepted.
        QTest::addColumn<QString>("message");     // empty: no alert
        QTest::addColumn<QString>("informative"); // empty: any text

        const QString newer = QStringLiteral("Quillet 1.3 (43) is available");
        const QString newerText = QStringLiteral(
            "You have 1.2 (42). Download it and install it to replace this version. Your tasks "
            "stay as they are.");
        const QString upToDate = QStringLiteral("Quillet is up to date");
        const QString failed = QStringLiteral("Couldn't check for updates");
        const QByteArray v43 = R"({"version":"1.3","build":43})";

        QTest::newRow("newer, from the menu") << 200 << v43 << false << newer << newerText;
        QTest::newRow("newer, automatic") << 200 << v43 << true << newer << newerText;
        QTest::newRow("newer, other keys ignored")
            << 200 << QByteArray(R"({"notes":"x","build":43,"version":"1.3"})") << true << newer
            << newerText;
        // A 500 status with a valid newer body still offers the update, so the body alone decides.
        QTest::newRow("newer behind an error status") << 500 << v43 << true << newer << newerText;
        QTest::newRow("same build, other version, from the menu")
            << 200 << QByteArray(R"({"version":"1.2.1","build":42})") << false << upToDate
            << QStringLiteral("You have the latest version, 1.2 (42).");
        QTest::newRow("same build, automatic")
            << 200 << QByteArray(R"({"version":"1.2.1","build":42})") << true << QString()
            << QString();
        QTest::newRow("older build, from the menu")
            << 200 << QByteArray(R"({"version":"1.1","build":41})") << false << upToDate
            << QString();
        // Silent checks show nothing for failures or for an up-to-date answer; only a newer build
        // is shown automatically.
        QTest::newRow("html page, from the menu")
            << 404 << QByteArray("<html><body>Not found</body></html>") << false << failed
            << QStringLiteral("The answer isn't a version file.");
        QTest::newRow("html page, automatic")
            << 404 << QByteArray("<html><body>Not found</body></html>") << true << QString()
            << QString();
        QTest::newRow("build as a string, from the menu")
            << 200 << QByteArray(R"({"version":"1.3","build":"43"})") << false << failed
            << QStringLiteral("The version file's \"build\" is not a whole number.");
        QTest::newRow("build as a string, automatic")
            << 200 << QByteArray(R"({"version":"1.3","build":"43"})") << true << QString()
            << QString();
        QTest::newRow("build with a fraction")
            << 200 << QByteArray(R"({"version":"1.3","build":43.5})") << false << failed
            << QString();
        QTest::newRow("version missing")
            << 200 << QByteArray(R"({"build":43})") << false << failed
            << QStringLiteral("The version file has no \"version\" text.");
        QTest::newRow("version as a number")
            << 200 << QByteArray(R"({"version":1.3,"build":43})") << false << failed << QString();
        QTest::newRow("an array") << 200 << QByteArray(R"([1.3, 43])") << false << failed
                                  << QString();
        QTest::newRow("empty body") << 200 << QByteArray() << false << failed << QString();
        // A valid version file preceded by 102400 spaces is still rejected, so only the size of
        // the answer can cause this failure.
        QTest::newRow("far too long")
            << 200 << QByteArray(100 * 1024, ' ') + v43 << false << failed
            << QStringLiteral("The answer is too large to be a version file.");
    }
    void answerDecidesTheAlert() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(QString, message);
        QFETCH(QString, informative);
        server->answer(status, body);
        auto updates = makeUpdates();
        runCheck(*updates, silent);
        // An empty message means no alert at all, not even a failure.
        if (message.isEmpty()) {
            QVERIFY(prompter.alerts.empty());
            return;
        }
        QCOMPARE(prompter.alerts.size(), size_t(1));
        QCOMPARE(prompter.alerts[0].message, message);
        if (!informative.isEmpty()) QCOMPARE(prompter.alerts[0].informative, informative);
        // Whatever the row, a shown alert always carries explanatory text.
        QVERIFY(!prompter.alerts[0].informative.isEmpty());
        QVERIFY(prompter.opened.empty()); // nothing was chosen
    }

    // One Updates runs a silent check and then a menu check against the same dropping server; only
    // the second produces an alert.
    void droppedConnectionIsShownOnlyFromTheMenu() {
        server->dropConnections();
        auto updates = makeUpdates();
        runCheck(*updates, true);
        QVERIFY(prompter.alerts.empty());
        runCheck(*updates, false);
        QCOMPARE(prompter.alerts.size(), size_t(1));
        QCOMPARE(prompter.alerts[0].kind, UpdateAlert::Kind::failed);
        QCOMPARE(prompter.alerts[0].message, QStringLiteral("Couldn't check for updates"));
        QVERIFY(!prompter.alerts[0].informative.isEmpty());
    }

    // An automatic check that fails still stores the time, so a second checkIfDue at the same
    // clock reading is not due.
    void offlineAutomaticCheckWaitsADay() {
        server->dropConnections();
        auto updates = makeUpdates();
        QSignalSpy finished(updates.get(), &Updates::finished);
        updates->checkIfDue();
        QVERIFY(finished.wait(10000));
        const qsizetype asked = server->requests().size();
        // The clock is fixed, so no time has passed since the failed check.
        updates->checkIfDue(); // the same moment: the failed check counts
        QVERIFY(!finished.wait(300));
        QCOMPARE(server->requests().size(), asked);
        QCOMPARE(Settings::shared().value(lastCheckKey).toDouble(), fixedNowSeconds);
    }

    // The same Updates is checked twice; only the answer that chooses download opens anything.
    void downloadOpensTheDownloadAddressOnlyWhenChosen() {
        server->answer(200, R"({"version":"1.3","build":43})");
        auto updates = makeUpdates();
        prompter.download = false; // "Later"
        runCheck(*updates, false);
        QVERIFY(prompter.opened.empty());
        prompter.download = true;
        runCheck(*updates, false);
        QCOMPARE(prompter.opened.size(), size_t(1));
        // The download address is the base followed by download/, opened exactly once.
        QCOMPARE(prompter.opened[0], QUrl(server->baseUrl() + QStringLiteral("download/")));
    }

    // Built directly with an explicit download path instead of the local server, to check the URL
    // formation alone.
    void addressesAreFormedFromTheBase() {
        Updates updates(prompter, QStringLiteral("https://example.org/releases/"),
                        QStringLiteral("download/"));
        QVERIFY(updates.isAvailable());
        QCOMPARE(updates.versionUrl(),
                 QUrl(QStringLiteral("https://example.org/releases/version.json")));
        QCOMPARE(updates.downloadUrl(),
                 QUrl(QStringLiteral("https://example.org/releases/download/")));
    }

    // Empty, relative, non-http(s) and host-less bases all make isAvailable false.
    void unusableBaseSwitchesChecksOffQuietly_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("releases/");
        QTest::newRow("other scheme") << QStringLiteral("ftp://example.org/releases/");
        QTest::newRow("no host") << QStringLiteral("https:///releases/");
    }
    void unusableBaseSwitchesChecksOffQuietly() {
        QFETCH(QString, base);
        auto updates = makeUpdates(base);
        QVERIFY(!updates->isAvailable());
        updates->checkIfDue();
        // An unusable base also skips storing the time, and the following menu check below sends
        // nothing and shows no alert.
        QVERIFY(!Settings::shared().contains(lastCheckKey));
        runCheck(*updates, false);
        QVERIFY(prompter.alerts.empty());
        QCOMPARE(server->requests().size(), 0);
    }

    // A 0 result marks rejected text; each row with 0 is one way the text fails to be a plain
    // ASCII decimal integer.
    void buildNumberMustBeADecimalInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("build");
        QTest::newRow("plain") << "42" << qint64(42);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("minus") << "-3" << qint64(-3);
        QTest::newRow("leading zeros") << "0042" << qint64(42);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        // One past the largest qint64 overflows and is rejected rather than wrapped or clamped.
        QTest::newRow("too large") << "9223372036854775808" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("dotted") << "1.2" << qint64(0);
        QTest::newRow("letters") << "42a" << qint64(0);
        QTest::newRow("space") << " 42" << qint64(0);
        QTest::newRow("sign only") << "+" << qint64(0);
        // Non-ASCII digits are rejected, even though they are decimal digits in their own script.
        QTest::newRow("other digits") << QStringLiteral("\u0664\u0662") << qint64(0);
    }
    void buildNumberMustBeADecimalInteger() {
        QFETCH(QString, text);
        QFETCH(qint64, build);
        QCOMPARE(parseBuildNumber(text), build);
    }
};

QUILLET_TEST_MAIN(UpdatesTest)
#include "test_updates.moc"
