// SPDX-License-Identifier: MIT
#pragma once

#include "engine/journal/TradeJournal.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korvel::tester {

// The small editor of a trade's note and tags: tags (setup names) as words separated by
// blanks, the note as free text. OK is refused, with the reason shown, while a text would
// be refused; Tab moves between the fields, Ctrl+Enter is OK and Escape cancels.
class TradeNoteDialog : public QDialog
{
    Q_OBJECT

public:
    TradeNoteDialog(std::int64_t ticket, const TradeNote &note, QWidget *parent = nullptr);

    // The note and tags as typed; nullopt with the reason when they cannot be taken.
    std::optional<TradeNote> edited(QString *problem = nullptr) const;
    QLineEdit *tagsField() const { return m_tags; }
    QPlainTextEdit *noteField() const { return m_note; }

    void accept() override;

private:
    QLineEdit *m_tags;
    QPlainTextEdit *m_note;
    QLabel *m_problem;
};

} // namespace korvel::tester
