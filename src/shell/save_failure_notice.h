#pragma once
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace quillet {

class ModelContext;
class NoticeBar;

// While the store's saves fail, a lasting notice in the window says that changes aren't being
// saved and why; the next save that works takes it down. Once the store's file is found
// damaged, the notice says so and stays.
class SaveFailureNotice : public QObject {
    Q_OBJECT
public:
    SaveFailureNotice(NoticeBar* bar, ModelContext& context, QObject* parent = nullptr);
    // Follows another context (a new store); what the old one failed to save is behind us.
    void setContext(ModelContext& context);

    // The notice for a save that failed with SQLite's `reason`.
    static QString text(const QString& reason);
    // The notice for a store SQLite found damaged, with its `reason`.
    static QString damageText(const QString& reason);
    static const QString key;

private:
    QPointer<NoticeBar> bar_;
    ModelContext* context_ = nullptr;
    QMetaObject::Connection failed_;
    QMetaObject::Connection saved_;
    QMetaObject::Connection damaged_;
};

} // namespace quillet
