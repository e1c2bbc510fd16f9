#include "look/accessible_label.h"
#include "look/accessible_hiding.h"
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace quillet {

namespace {

// Keeps the unseen label beside its control, in whatever parent the control is given.
class BuddyKeeper : public QObject {
public:
    BuddyKeeper(QWidget* control, QLabel* label) : QObject(control), label_(label) {
        control->installEventFilter(this);
        follow(control);
    }
    ~BuddyKeeper() override {
        if (label_ && !label_->parent()) delete label_; // the control never got a parent
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) follow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void follow(QWidget* control) {
        if (!label_) return;
        label_->setParent(control->parentWidget());
        label_->hide();
    }
    QPointer<QLabel> label_;
};

} // namespace

void setAccessibleLabel(QWidget* control, const QString& text) {
    control->setAccessibleName(text);
    auto* label = new QLabel(text, control->parentWidget());
    label->hide();
    label->setBuddy(control);
    hideFromAccessibility(label); // the control speaks for it
    label->setObjectName(QStringLiteral("accessibleLabel"));
    new BuddyKeeper(control, label);
}

} // namespace quillet
