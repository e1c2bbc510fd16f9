#pragma once
#include "platform/cloud_mirror.h"
#include <QObject>
#include <QPointer>

namespace quillet {

class NoticeBar;
class SettingsView;

// While the sync folder can't be used, a lasting notice in the window says that changes wait
// for it, naming it, and the sync section of Settings says so in place of claiming that the
// tasks are being shared; both go once it works again.
class SyncWaitNotice : public QObject {
    Q_OBJECT
public:
    explicit SyncWaitNotice(QObject* parent = nullptr);

    // Follows `mirror` (none: sync is off); the window's bar and the open Settings, when there.
    void setMirror(CloudMirror* mirror);
    void setBar(NoticeBar* bar);
    void setSettings(SettingsView* settings);

    // What the window's notice and the Settings footer say while `folder` can't be used.
    static QString text(const QString& folder, CloudMirror::Obstacle obstacle);
    static QString footer(CloudMirror::Obstacle obstacle);
    static const QString key;

private:
    void update();

    QPointer<CloudMirror> mirror_;
    QPointer<NoticeBar> bar_;
    QPointer<SettingsView> settings_;
    QMetaObject::Connection changed_;
};

} // namespace quillet
