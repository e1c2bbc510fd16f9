#pragma once
#include "model/todo_task.h"
#include <QDialog>

namespace quillet {

// The window-modal sheet over the main window that holds the review of leftovers. It cannot be
// closed by hand (Escape, the close button, reject()); the root view closes it when no leftover
// is left.
class ReviewSheet : public QDialog {
    Q_OBJECT
public:
    explicit ReviewSheet(QWidget* parent);

    // Shows the sheet with these leftovers, or closes it when there are none.
    void present(const TaskList& leftovers, const QDateTime& today);
    // The widget the sheet shows; replaced as the leftovers change.
    QWidget* content() const { return content_; }
    // Builds the sheet's content for the leftovers; the default lists their titles.
    std::function<QWidget*(const TaskList&, const QDateTime&, QWidget*)> makeContent;
    // Called with new leftovers while the content stays; the default rebuilds the content.
    std::function<void(QWidget*, const TaskList&, const QDateTime&)> updateContent;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* content_ = nullptr;
    bool closingByItself_ = false;
};

} // namespace quillet
