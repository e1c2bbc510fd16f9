// The program's sounds through a real sound server: a PulseAudio with a null sink in a private
// runtime folder, its monitor recorded with parec. The server comes and goes between plays.
#include "model/settings.h"
#include "services/chime.h"
#include "test_support.h"
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

using namespace quillet;

namespace {

constexpr const char* sinkName = "quillet_test";
constexpr qsizetype samplesPerTenthSecond = 4410;
constexpr float silence = 1e-4f;

// One PulseAudio server with a null sink, and a recording of everything played into it.
class SoundServer {
public:
    explicit SoundServer(const QString& home) : home_(home) {}
    ~SoundServer() { stop(); }

    static bool installed() {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }
    static QString socket() {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
    }

    // Starts the server and the recorder; false when the server doesn't come up.
    bool start() {
        server_.setProcessEnvironment(environment());
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                       QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix"),
                       QStringLiteral("-L"),
                       QStringLiteral("module-null-sink sink_name=%1").arg(sinkName)});
        if (!test::waitUntil([] { return pactl({QStringLiteral("info")}); }, 10000)) return false;
        recorder_.setProcessEnvironment(environment());
        recorder_.setStandardErrorFile(QProcess::nullDevice());
        recorder_.setStandardErrorFile(QProcess::nullDevice());
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("-d"), QStringLiteral("%1.monitor").arg(sinkName),
                         QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                         QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                         QStringLiteral("--latency-msec=20")});
        reading_ = QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, &recorder_,
                                    [this] { recorded_ += recorder_.readAllStandardOutput(); });
        const qsizetype begin = mark();
        // The idle null sink renders in blocks of two seconds; once the recorder is attached,
        // suspending and resuming it makes it take the recorder's short latency at once.
        if (!test::waitUntil([] { return recording(); }, 5000)) return false;
        pactl({QStringLiteral("suspend-sink"), QLatin1String(sinkName), QStringLiteral("1")});
        pactl({QStringLiteral("suspend-sink"), QLatin1String(sinkName), QStringLiteral("0")});
        return test::waitUntil([&] { return mark() >= begin + samplesPerTenthSecond; }, 5000);
    }

    bool isRunning() const { return server_.state() == QProcess::Running; }

    void stop() {
        for (QProcess* p : {&recorder_, &server_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
        QObject::disconnect(reading_);
        QFile::remove(socket());
    }

    // Waits until the last tenth of a second recorded is silent (an earlier sound has ended).
    bool waitForQuiet() {
        return test::waitUntil(
            [this] {
                const qsizetype end = mark();
                return end >= samplesPerTenthSecond &&
                       peakSince(end - samplesPerTenthSecond) < silence;
            },
            5000);
    }

    qsizetype mark() const { return recorded_.size() / qsizetype(sizeof(float)); }

    // The loudest sample recorded since `from`.
    float peakSince(qsizetype from) const {
        const auto* samples = reinterpret_cast<const float*>(recorded_.constData());
        float peak = 0;
        for (qsizetype i = from; i < mark(); ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return peak;
    }

private:
    // Runs pactl; true when it succeeded (the server answered).
    static bool pactl(const QStringList& arguments, QByteArray* output = nullptr) {
        QProcess command;
        command.start(QStringLiteral("pactl"), arguments);
        const bool ok = command.waitForFinished(3000) &&
                        command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
        if (output) *output = command.readAllStandardOutput();
        return ok;
    }
    static bool recording() {
        QByteArray list;
        return pactl({QStringLiteral("list"), QStringLiteral("short"),
                      QStringLiteral("source-outputs")},
                     &list) &&
               !list.trimmed().isEmpty();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_);
        // Never the desktop's session bus or display: the server stays private.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    QString home_;
    QProcess server_;
    QProcess recorder_;
    QMetaObject::Connection reading_;
    QByteArray recorded_;
};

// What a sound reaches in the recording: a ding peaks near 0.19, the bloom higher.
constexpr float heard = 0.05f;
constexpr float dingPeak = 0.2f;

} // namespace

class SoundServerTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    std::unique_ptr<SoundServer> server;

    // Plays and waits until the sound is in the recording; returns its peak (0 when unheard).
    float playAndListen(bool bloom, int ms = 5000) {
        const qsizetype from = server->mark();
        Chime::shared().play(bloom);
        test::waitUntil([&] { return server->peakSince(from) > heard; }, ms);
        QTest::qWait(300); // the rest of the sound's loudest part
        return server->peakSince(from);
    }

private slots:
    void initTestCase() {
        if (!SoundServer::installed()) QSKIP("pulseaudio and its utilities are not installed");
        // The program finds the server as any client does; pin it to the private one, so an X
        // display's announced server is never used.
        qputenv("PULSE_SERVER", "unix:" + SoundServer::socket().toUtf8());
    }
    // One server for the whole run (each start costs about a second); a test that stops it
    // starts it again.
    void init() {
        Settings::shared().remove(QStringLiteral("soundOn"));
        if (!server) server = std::make_unique<SoundServer>(home.path());
        if (!server->isRunning()) QVERIFY(server->start());
        QVERIFY(server->waitForQuiet());
    }
    void cleanupTestCase() { server.reset(); }

    void playsWithTheServerPresent() {
        const float ding = playAndListen(false);
        QVERIFY2(ding > heard && ding < dingPeak, qPrintable(QString::number(ding)));
        const float bloom = playAndListen(true);
        QVERIFY2(bloom > dingPeak, qPrintable(QString::number(bloom)));
    }

    void playsAgainAfterTheServerRestarts() {
        QVERIFY(playAndListen(false) > heard);
        server->stop();
        QVERIFY(server->start());
        QVERIFY(playAndListen(false) > heard);
    }

    void playsOnceAServerAppearsAfterAFailedPlay() {
        server->stop();
        Chime::shared().play(true); // nobody there: dropped in silence
        QTest::qWait(200);
        const qsizetype from = server->mark();
        QVERIFY(server->start());
        QTest::qWait(300);
        QVERIFY(server->peakSince(from) < heard); // the failed one is not played late
        QVERIFY(playAndListen(false) > heard);
    }

    void silentWithSoundOff() {
        Settings::shared().setValue(QStringLiteral("soundOn"), false);
        QVERIFY(playAndListen(true, 1000) < silence);
    }
};

QUILLET_TEST_MAIN(SoundServerTest)
#include "test_sound_server.moc"
