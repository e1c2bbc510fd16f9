// What a screen reader finds in the quick-add panel: a named title field and Day menu, and no
// stray glyph beside the field.
#include "look/accessible_hiding.h"
#include "shell/quick_add.h"
#include "test_support.h"
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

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
};

QUILLET_TEST_MAIN(QuickAddScreenReaderTest)
#include "test_quick_add_screen_reader.moc"
