#include "shell/first_frame.h"
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace quillet {

namespace {

// Waits on the window for its first expose; the frame is drawn while that event is handled, so
// the job is queued behind it.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWindow* window, std::function<void()> job)
        : QObject(window), job_(std::move(job)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    job_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> job_;
};

} // namespace

void afterFirstFrame(QWidget* window, std::function<void()> job) {
    window->winId(); // the native window, made if it is not there yet
    QWindow* handle = window->windowHandle();
    if (handle->isExposed()) { // on screen already: its first frame is behind it
        QMetaObject::invokeMethod(handle, std::move(job), Qt::QueuedConnection);
        return;
    }
    new FirstFrameWatch(handle, std::move(job));
}

} // namespace quillet
