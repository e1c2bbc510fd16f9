#pragma once
#include "model/todo_task.h"
#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QWidget;

namespace quillet {

// The review of leftovers as a sheet of its window (on the window's sheet host): up while
// leftovers exist, closed by itself when none is left, and never closable by hand (Escape and
// clicks on the scrim do nothing). Each time it comes up it is a new review.
class ReviewSheet : public QObject {
    Q_OBJECT
public:
    // The sheet's size in a window large enough for it.
    static constexpr QSize size{480, 640};

    // `window` is any widget of the window whose sheet host shows the review.
    explicit ReviewSheet(QWidget* window);

    // Brings the sheet up with these leftovers or updates it in place, or takes it down when
    // there are none. Does nothing while the window has no sheet host.
    void present(const TaskList& leftovers, const QDateTime& today);
    // Whether the sheet is up.
    bool isShown() const { return !sheet_.isNull(); }
    // The sheet's card while it is up, else null.
    QWidget* sheet() const { return sheet_; }
    // The widget the sheet shows while it is up, else null.
    QWidget* content() const { return content_; }

    // Builds the sheet's content for the leftovers; the default lists their titles.
    std::function<QWidget*(const TaskList&, const QDateTime&, QWidget*)> makeContent;
    // Called with new leftovers while the sheet stays up; the default rebuilds the content.
    std::function<void(QWidget*, const TaskList&, const QDateTime&)> updateContent;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> sheet_;
    QPointer<QWidget> content_;
};

} // namespace quillet
