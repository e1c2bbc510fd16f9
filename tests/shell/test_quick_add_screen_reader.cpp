// What a screen reader finds in the quick-add panel: a named title field and Day menu, no stray
// glyph beside the field, and which priority chip is chosen.
#include "look/accessible_hiding.h"
#include "shell/priority_chip.h"
#include "shell/quick_add.h"
#include "test_support.h"
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>

namespace {

// The priorities whose chips report themselves checked, and whether every chip can be.
QList<int> checkedChips(const quillet::QuickAdd& panel, bool* allCheckable = nullptr) {
    QList<int> checked;
    if (allCheckable) *allCheckable = true;
    for (int n = 1; n <= 10; ++n) {
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(panel.chip(n))->state();
        if (state.checked) checked << n;
        if (allCheckable && !state.checkable) *allCheckable = false;
    }
    return checked;
}

} // namespace

using namespace quillet;

class QuickAddScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void fieldAndDayMenuAreNamedAndTheCircleIsHidden() {
        QWidget window;
        window.resize(800, 600);
        QuickAdd panel(
            QDate(2024, 3, 13).startOfDay(), 1, false, [](auto&&...) {}, [] {}, &window);
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(panel.titleField());
        QCOMPARE(field->role(), QAccessible::EditableText);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("New task"));
        // A combo box is named on Linux by the label that points at it.
        const auto labels =
            QAccessible::queryAccessibleInterface(panel.dayMenu())->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->text(QAccessible::Name), QStringLiteral("Day"));
        // Beside the field, nothing else: the open circle is a decoration.
        QLabel* circle = nullptr;
        for (QLabel* label : panel.card()->findChildren<QLabel*>())
            if (label->text() == QString(QChar(0x25CB))) circle = label;
        QVERIFY(circle);
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(circle->parentWidget());
        for (int i = 0; i < card->childCount(); ++i)
            QVERIFY(card->child(i)->object() != circle);
        QVERIFY(card->indexOfChild(field) >= 0);
    }

    void chosenChipReportsItselfChecked() {
        QWidget window;
        window.resize(800, 600);
        QuickAdd panel(
            QDate(2024, 3, 13).startOfDay(), 1, false, [](auto&&...) {}, [] {}, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool allCheckable = false;
        QCOMPARE(checkedChips(panel, &allCheckable), QList<int>{5});
        QVERIFY(allCheckable);
        QCOMPARE(QAccessible::queryAccessibleInterface(panel.chip(5))->text(QAccessible::Name),
                 QStringLiteral("Priority 5"));

        // Typed, with an arrow key, and clicked: the chosen one and only it.
        QTest::keyClicks(panel.titleField(), QStringLiteral("Pay rent !8"));
        QCOMPARE(checkedChips(panel), QList<int>{8});
        QTest::keyClick(panel.titleField(), Qt::Key_Up);
        QCOMPARE(checkedChips(panel), QList<int>{9});
        QTest::mouseClick(panel.chip(3), Qt::LeftButton);
        QCOMPARE(checkedChips(panel), QList<int>{3});
        // A second click on the chosen chip keeps it chosen.
        QTest::mouseClick(panel.chip(3), Qt::LeftButton);
        QCOMPARE(checkedChips(panel), QList<int>{3});
        QVERIFY(panel.chip(3)->isSelected());
    }
};

QUILLET_TEST_MAIN(QuickAddScreenReaderTest)
#include "test_quick_add_screen_reader.moc"
