/*
 * Keeps one notice, under `key`, in the bar in step with the followed context. A failed save posts
 * its reason and a successful one clears it, but both first check damage(), so once the store is
 * damaged its notice is never replaced or taken down by them.
 */
#include "shell/save_failure_notice.h"
#include "look/notice_bar.h"
#include "model/model_context.h"

namespace quillet {

const QString SaveFailureNotice::key = QStringLiteral("save");

SaveFailureNotice::SaveFailureNotice(NoticeBar* bar, ModelContext& context, QObject* parent)
    : QObject(parent), bar_(bar) {
    setContext(context);
}

void SaveFailureNotice::setContext(ModelContext& context) {
    // Dropping the old context's connections first keeps its late signals from touching the new
    // store's notice.
    disconnect(failed_);
    disconnect(saved_);
    disconnect(damaged_);
    // Takes down any notice left from the old store.
    if (bar_) bar_->clear(key);
    context_ = &context;
    failed_ = connect(&context, &ModelContext::saveFailed, this, [this](const QString& reason) {
        if (bar_ && context_->damage().isEmpty()) bar_->post(key, text(reason));
    });
    saved_ = connect(&context, &ModelContext::saved, this, [this] {
        if (bar_ && context_->damage().isEmpty()) bar_->clear(key);
    });
    // A damaged file stays damaged, whatever a later save manages to write.
    damaged_ = connect(&context, &ModelContext::damaged, this, [this](const QString& reason) {
        if (bar_) bar_->post(key, damageText(reason));
    });
    // A context that is already damaged when followed shows its notice at once.
    if (bar_ && !context.damage().isEmpty()) bar_->post(key, damageText(context.damage()));
}

QString SaveFailureNotice::damageText(const QString& reason) {
    QString why = reason.trimmed();
    // Trailing full stops go so the reason sits inside the sentence: "disk full." gives "(disk
    // full)".
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("The Quillet store is damaged (") + why +
           QStringLiteral("). What can't be saved in it is kept in a new backup when you quit.");
}

QString SaveFailureNotice::text(const QString& reason) {
    QString why = reason.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("Changes aren't being saved: ") + why +
           QStringLiteral(". Quillet keeps trying.");
}

} // namespace quillet
