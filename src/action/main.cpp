// quillet-action: the program's two system actions, one run each.
//   quillet-action toggle-task <Task ID>
//   quillet-action toggle-daily <Daily ID>
// Exit status 0 when the action ran; 1 with the error on standard error when it failed; 2 for
// a command line it does not understand.
#include "model/store_error.h"
#include "model/toggle_intents.h"
#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>

using namespace quillet;

namespace {

void print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

QString usage() {
    const QString task = ToggleTaskIntent().taskID.title;
    const QString daily = ToggleDailyIntent().dailyID.title;
    return QStringLiteral("Usage: quillet-action <action> <id>\n\nActions:\n"
                          "  toggle-task <%1>    %2\n"
                          "  toggle-daily <%3>  %4\n")
        .arg(task, ToggleTaskIntent::title(), daily, ToggleDailyIntent::title());
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit (ulimit -f) fails and is reported instead of killing the
    // action halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillet"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));

    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        print(stdout, usage());
        return 0;
    }
    const QString action = args.value(0);
    if (args.size() != 2 ||
        (action != QLatin1String("toggle-task") && action != QLatin1String("toggle-daily"))) {
        print(stderr, usage());
        return 2;
    }
    try {
        if (action == QLatin1String("toggle-task")) {
            ToggleTaskIntent intent;
            intent.taskID.value = args[1];
            intent.perform();
        } else {
            ToggleDailyIntent intent;
            intent.dailyID.value = args[1];
            intent.perform();
        }
    } catch (const ActionError& error) {
        print(stderr, error.message() + QLatin1Char('\n'));
        return 1;
    } catch (const StoreError& error) {
        print(stderr, error.message() + QLatin1Char('\n'));
        return 1;
    }
    return 0;
}
