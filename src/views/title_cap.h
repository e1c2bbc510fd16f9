#pragma once
#include "model/title_limit.h"
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace quillet {

// A title field (a QTextEdit or a QPlainTextEdit) that takes at most titleMaxLength characters:
// typing, pasting, dropping and input methods insert only what fits, as a line edit with a
// maximum length does. A longer text set by the program (a title stored earlier) stays whole,
// and shortening it works as ever.
template <class Edit> class TitleLengthCap : public Edit {
public:
    using Edit::Edit;

protected:
    // How many characters may still go in place of the selection.
    qsizetype room() const {
        const QTextCursor cursor = this->textCursor();
        const qsizetype length = this->document()->characterCount() - 1;
        return titleMaxLength - (length - (cursor.selectionEnd() - cursor.selectionStart()));
    }

    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText()) return; // a title is plain text
        const QString text = fittingText(source->text(), room());
        if (!text.isEmpty()) this->insertPlainText(text);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && room() < typed.size()) {
            const QString fits = fittingText(typed, room());
            if (!fits.isEmpty()) this->insertPlainText(fits);
            event->accept();
            return;
        }
        Edit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString commit = event->commitString();
        if (commit.size() <= room()) {
            Edit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent fitted(event->preeditString(), event->attributes());
        fitted.setCommitString(fittingText(commit, room()), event->replacementStart(),
                               event->replacementLength());
        Edit::inputMethodEvent(&fitted);
    }
};

} // namespace quillet
