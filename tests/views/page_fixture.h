#pragma once
#include "look/sheet_host.h"
#include "store_fixture.h"
#include "views/tab_page.h"
#include <QTest>
#include <QVBoxLayout>

namespace quillet::test {

inline QDateTime day(const char* isoDate) {
    return QDate::fromString(QString::fromLatin1(isoDate), Qt::ISODate).startOfDay();
}

// A window holding one page over a real store, with the window's sheet host. The page gets the
// store's tasks and a pinned today after every change of the store, as the root view hands them
// down; render() does it at once.
template <typename Page> class PageFixture {
public:
    void open(const QDateTime& today) {
        store_.open();
        today_ = today;
        window_ = std::make_unique<QWidget>();
        window_->resize(900, 700);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = new Page(window_.get());
        layout->addWidget(page_);
        host_ = new SheetHost(window_.get());
        QObject::connect(&store_.context(), &ModelContext::changed, page_, [this] { render(); });
        render();
    }
    void close() {
        window_.reset();
        store_.close();
    }
    // The window goes (as when the user closes it) while the store stays.
    void closeWindow() { window_.reset(); }
    // Shows the window and waits until it is active (keys reach its focus widget).
    bool show() {
        window_->show();
        window_->activateWindow();
        return QTest::qWaitForWindowActive(window_.get());
    }

    void render() {
        ShellState state;
        state.tasks = store_.context().tasks();
        state.today = today_;
        state.weekStart = weekStart_;
        page_->setState(state, store_.context());
    }
    // The planning day the page is given (1 Sunday … 7 Saturday; Sunday unless set).
    void setWeekStart(int weekStart) {
        weekStart_ = weekStart;
        render();
    }
    void setToday(const QDateTime& today) {
        today_ = today;
        render();
    }

    // A task inserted into the store (and shown at once).
    TaskPtr add(const QString& title, qint64 priority, const std::optional<QDateTime>& on) {
        auto task = std::make_shared<TodoTask>(title, priority, on);
        store_.context().insert(task);
        render();
        return task;
    }
    TaskPtr addDone(const QString& title, qint64 priority, const QDateTime& on) {
        auto task = std::make_shared<TodoTask>(title, priority, on);
        task->setCompletedAt(on.addSecs(3600));
        store_.context().insert(task);
        render();
        return task;
    }

    ModelContext& context() { return store_.context(); }
    const QString& storePath() const { return store_.path(); }
    Page* page() const { return page_; }
    QWidget* window() const { return window_.get(); }
    SheetHost* host() const { return host_; }
    QDateTime today() const { return today_; }

private:
    StoreFixture store_;
    std::unique_ptr<QWidget> window_;
    Page* page_ = nullptr;
    SheetHost* host_ = nullptr;
    QDateTime today_;
    int weekStart_ = 1;
};

} // namespace quillet::test
