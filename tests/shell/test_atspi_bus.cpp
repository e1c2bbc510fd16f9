// The program seen from the Linux accessibility bus, as a screen reader sees it: the real
// program in a private X server and on a private session bus, read by a small AT-SPI client.
// Skips when an X server, a bus, the bus launcher or the client library is missing.
#include "model/daily_task.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "model/todo_task.h"
#include "platform/mirrored_container.h"
#include "test_support.h"
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace quillet;

namespace {

constexpr auto python = "/usr/bin/python3";
constexpr auto busLauncher = "/usr/libexec/at-spi-bus-launcher";

// Waits for the program on the accessibility bus, then prints what it finds as one JSON object:
// every push button, list and list item with its description, states and key binding, and the
// checked-state events heard while it presses the Week tile.
constexpr auto probe = R"(
import json, sys, time
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib

def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)

def describe(node):
    states = node.get_state_set()
    entry = {
        'role': node.get_role_name(),
        'name': node.get_name() or '',
        'description': node.get_description() or '',
        'states': [s.value_nick for s in Atspi.StateType.__enum_values__.values()
                   if states.contains(s)],
        'keys': '',
        'parent': (node.get_parent().get_name() or '') if node.get_parent() else '',
    }
    action = node.get_action_iface()
    if action is not None and action.get_n_actions() > 0:
        entry['keys'] = action.get_key_binding(0) or ''
    return entry

deadline = time.time() + 60
while time.time() < deadline:
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or not (app.get_name() or '').lower().startswith('quillet'):
            continue
        nodes = [n for n in walk(app)
                 if n.get_role_name() in ('push button', 'list', 'list item')]
        if not any(n.get_role_name() == 'list item' for n in nodes):
            continue
        found = [describe(n) for n in nodes]
        # Pressing the Week tile through the bus: the tiles' checked states change, and the
        # bus hears it.
        events = []
        loop = GLib.MainLoop()
        def heard(event):
            name = event.source.get_name() if event.source is not None else ''
            events.append({'type': event.type, 'name': name or '', 'detail1': event.detail1})
            if name == 'Week' and event.detail1 == 1:
                loop.quit()
        listener = Atspi.EventListener.new(heard)
        listener.register('object:state-changed:checked')
        week = [n for n in nodes if n.get_role_name() == 'push button' and n.get_name() == 'Week']
        def press():
            if week:
                week[0].get_action_iface().do_action(0)
            return False
        GLib.timeout_add(300, press)
        GLib.timeout_add_seconds(15, loop.quit)
        loop.run()
        print(json.dumps({'nodes': found, 'events': events}))
        sys.exit(0)
    time.sleep(0.3)
print('the program never showed its rows on the bus', file=sys.stderr)
sys.exit(2)
)";

// Waits for the program on the accessibility bus, presses its New Task tile there, and prints
// the quick-add panel's priority chips as a JSON list, once all ten are up.
constexpr auto chipsProbe = R"(
import json, sys, time
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)

def buttons(app):
    return [n for n in walk(app)
            if n.get_role_name() in ('push button', 'toggle button', 'check box')]

deadline = time.time() + 60
pressed = False
while time.time() < deadline:
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or not (app.get_name() or '').lower().startswith('quillet'):
            continue
        found = buttons(app)
        chips = [n for n in found if (n.get_name() or '').startswith('Priority ')]
        if len(chips) == 10:
            print(json.dumps([{
                'name': n.get_name(),
                'role': n.get_role_name(),
                'states': [s.value_nick for s in Atspi.StateType.__enum_values__.values()
                           if n.get_state_set().contains(s)],
            } for n in chips]))
            sys.exit(0)
        add = [n for n in found if n.get_name() == 'New Task']
        if add and not pressed:
            add[0].get_action_iface().do_action(0)
            pressed = True
    time.sleep(0.3)
print('the quick-add chips never showed on the bus', file=sys.stderr)
sys.exit(2)
)";

bool runs(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A child process ended with the test, whatever happens.
struct Child {
    QProcess process;
    ~Child() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

// The first line a child prints on its standard output.
QString firstLine(QProcess& process) {
    for (int i = 0; i < 100 && !process.canReadLine(); ++i)
        process.waitForReadyRead(100);
    return QString::fromUtf8(process.readLine()).trimmed();
}

QJsonObject find(const QJsonArray& all, const QString& role, const QString& name) {
    for (const QJsonValue& v : all)
        if (v["role"].toString() == role && v["name"].toString() == name) return v.toObject();
    return {};
}

QStringList statesOf(const QJsonObject& entry) {
    QStringList out;
    for (const QJsonValue& v : entry["states"].toArray())
        out << v.toString();
    return out;
}

// The program in a private X server and on a private session bus, with its accessibility on,
// and an AT-SPI client run beside it.
struct ProgramOnTheBus {
    Child x;
    Child bus;
    Child app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    // Why the program can't be looked at over the bus here, or nothing when it can.
    static QString missing() {
        const QString binary = qEnvironmentVariable("QUILLET_BINARY");
        if (binary.isEmpty() || !QFile::exists(binary)) return "the program is not built";
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("dbus-daemon").isEmpty() || !QFile::exists(busLauncher))
            return "no X server, session bus or accessibility bus launcher";
        if (!runs(python, {"-c", "import gi; gi.require_version('Atspi', '2.0');"
                                 "from gi.repository import Atspi"}))
            return "no AT-SPI client library for Python";
        return {};
    }

    // Starts the server and the bus; why that failed, or nothing.
    QString start() {
        x.process.start(QStandardPaths::findExecutable("Xvfb"),
                        {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        const QString display = firstLine(x.process);
        if (display.isEmpty()) return "the X server did not start";
        bus.process.start(QStandardPaths::findExecutable("dbus-daemon"),
                          {"--session", "--nofork", "--print-address=1"});
        const QString address = firstLine(bus.process);
        if (address.isEmpty()) return "the session bus did not start";

        env.insert("DISPLAY", ":" + display);
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("QT_ACCESSIBILITY", "1");
        env.remove("NO_AT_BRIDGE");
        env.remove("AT_SPI_BUS_ADDRESS");

        return {};
    }

    // Starts the program there.
    bool launch() {
        app.process.setProcessEnvironment(env);
        app.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.process.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        return app.process.waitForStarted();
    }

    // Runs `script` as an AT-SPI client of the program: its exit code, output and errors.
    struct Answer {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        // The accessibility bus itself could not be started here.
        bool noBus() const { return exitCode != 0 && err.contains("org.a11y.Bus"); }
    };
    Answer probe(const char* script) {
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(python, {"-c", script});
        Answer answer;
        if (!client.waitForFinished(90000)) return answer;
        answer.exitCode = client.exitCode();
        answer.out = client.readAllStandardOutput();
        answer.err = client.readAllStandardError();
        return answer;
    }
};

} // namespace

class AtspiBusTest : public QObject {
    Q_OBJECT

private slots:
    void dockAndTodayListReachTheAccessibilityBus() {
        if (const QString why = ProgramOnTheBus::missing(); !why.isEmpty()) QSKIP(qPrintable(why));
        // What the window shows: dailies on with one still open today, one task today.
        {
            auto container = makeContainer(false);
            ModelContext& context = container->mainContext();
            const QDateTime today = QDate::currentDate().startOfDay();
            context.insert(std::make_shared<TodoTask>("Buy milk", 8, today));
            context.insert(std::make_shared<DailyTask>("Stretch", 0, today.addDays(-3)));
            context.save();
        }
        Settings::shared().setDailyEnabled(true);
        Settings::shared().setTab(0); // the Today tab

        ProgramOnTheBus program;
        if (const QString why = program.start(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY(program.launch());
        const ProgramOnTheBus::Answer answer = program.probe(probe);
        if (answer.noBus()) QSKIP("the accessibility bus could not be started here");
        QVERIFY2(answer.exitCode == 0, answer.err.constData());
        const QJsonObject heard = QJsonDocument::fromJson(answer.out).object();
        const QJsonArray found = heard["nodes"].toArray();
        QVERIFY(!found.isEmpty());

        // Dock tiles: the badge and the shortcut in the description, the key binding, and the
        // selected tab checked.
        const QString ctrl1 = QKeySequence(Qt::CTRL | Qt::Key_1).toString(QKeySequence::NativeText);
        const QJsonObject daily = find(found, "push button", "Daily");
        QCOMPARE(daily["description"].toString(),
                 QStringLiteral("1 left today, Daily (%1)").arg(ctrl1));
        QVERIFY2(!daily["keys"].toString().isEmpty(), qPrintable(daily["keys"].toString()));
        QVERIFY(!statesOf(daily).contains("checked"));
        const QJsonObject today = find(found, "push button", "Today");
        QVERIFY2(statesOf(today).contains("checked"), qPrintable(statesOf(today).join(',')));

        // The Today list and its row.
        const QJsonObject list = find(found, "list", "Today");
        QVERIFY(!list.isEmpty());
        const QJsonObject row = find(found, "list item", "Buy milk, not done");
        QVERIFY2(!row.isEmpty(), QJsonDocument(found).toJson().constData());
        QCOMPARE(row["description"].toString(), QStringLiteral("Priority 8"));
        QCOMPARE(row["parent"].toString(), QStringLiteral("Today"));
        QVERIFY(statesOf(row).contains("selectable"));

        // Pressing the Week tile over the bus selects it, and the change is announced there.
        bool weekChecked = false;
        for (const QJsonValue& e : heard["events"].toArray())
            if (e["name"].toString() == "Week" && e["detail1"].toInt() == 1) weekChecked = true;
        QVERIFY2(weekChecked, QJsonDocument(heard["events"].toArray()).toJson().constData());
    }

    // The quick-add panel opened over the bus: the chosen priority chip, and only it, is
    // checked.
    void chosenPriorityChipIsCheckedOnTheBus() {
        if (const QString why = ProgramOnTheBus::missing(); !why.isEmpty()) QSKIP(qPrintable(why));
        ProgramOnTheBus program;
        if (const QString why = program.start(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY(program.launch());
        const ProgramOnTheBus::Answer answer = program.probe(chipsProbe);
        if (answer.noBus()) QSKIP("the accessibility bus could not be started here");
        QVERIFY2(answer.exitCode == 0, answer.err.constData());
        const QJsonArray chips = QJsonDocument::fromJson(answer.out).array();
        QCOMPARE(chips.size(), 10);
        QStringList checked;
        for (const QJsonValue& chip : chips)
            if (statesOf(chip.toObject()).contains("checked")) checked << chip["name"].toString();
        QVERIFY2(checked == QStringList{QStringLiteral("Priority 5")},
                 QJsonDocument(chips).toJson().constData());
    }
};

QUILLET_TEST_MAIN(AtspiBusTest)
#include "test_atspi_bus.moc"
