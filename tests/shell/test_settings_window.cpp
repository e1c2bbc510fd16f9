// The settings window closes from the keyboard, wherever its focus is, as preferences windows do;
// a control that uses Escape itself (an open list) keeps it.
#include "look/toggle_switch.h"
#include "shell/settings_form.h"
#include "shell/settings_view.h"
#include "shell/settings_window.h"
#include "test_support.h"
#include <QAbstractItemView>
#include <QComboBox>

using namespace quillet;

// Registers QKeyCombination as a metatype so QTest::addColumn and QFETCH can carry a key with its
// modifiers as one data column.
Q_DECLARE_METATYPE(QKeyCombination)

class SettingsWindowTest : public QObject {
    Q_OBJECT

    static QWidget* focusTarget(SettingsWindow& window, const QString& where) {
        // Maps a row's label to a control in the window's view; any other label, such as "window",
        // gives the window itself.
        SettingsView* view = window.view();
        if (where == "week picker") return view->weekPicker();
        if (where == "switch") return view->soundSwitch();
        if (where == "button") return view->backUpNowButton();
        return &window;
    }

private slots:
    void escapeAndCloseKeysCloseIt_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("where");
        // Each of the four focus places gets two rows, Escape and Ctrl+W, so the test runs eight
        // times.
        for (const char* where : {"window", "week picker", "switch", "button"}) {
            QTest::addRow("Escape, %s", where)
                << QKeyCombination(Qt::Key_Escape) << QString::fromLatin1(where);
            QTest::addRow("Ctrl+W, %s", where)
                << QKeyCombination(Qt::CTRL | Qt::Key_W) << QString::fromLatin1(where);
        }
    }
    void escapeAndCloseKeysCloseIt() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, where);
        SettingsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* target = focusTarget(window, where);
        target->setFocus(Qt::TabFocusReason);
        // keyClick takes the key and its modifiers apart, so the combination is split; the event
        // goes to the focused control, not the window.
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QVERIFY(!window.isVisible());
    }

    void otherKeysLeaveItOpen() {
        SettingsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A plain W without Ctrl, and Escape with Shift, must both leave the window open: only the
        // exact combinations close it.
        QTest::keyClick(&window, Qt::Key_W);
        QTest::keyClick(&window, Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(window.isVisible());
    }

    void escapeInAnOpenListClosesOnlyTheList() {
        SettingsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QComboBox* picker = window.view()->weekPicker();
        picker->setFocus();
        picker->showPopup();
        QWidget* list = picker->view();
        // The popup appears asynchronously, so the test polls until the list is visible before
        // sending it Escape.
        QVERIFY(test::waitUntil([&] { return list->isVisible(); }));
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return !list->isVisible(); }));
        QVERIFY(window.isVisible());
        // With the list closed, Escape now reaches the picker and is no longer used by it, so this
        // second Escape closes the whole window.
        QTest::keyClick(picker, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

QUILLET_TEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
