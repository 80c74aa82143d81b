// SPDX-License-Identifier: MIT
#include "window/TradeNoteDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace korvel::tester {

// The widgets are made without a parent; the layouts give them to the dialog, which then deletes
// them. Tags are shown joined by spaces and split at spaces again in edited().
TradeNoteDialog::TradeNoteDialog(std::int64_t ticket, const TradeNote &note, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Note and tags on #%1").arg(ticket));
    QStringList tags;
    for (const std::string &tag : note.tags)
        tags << QString::fromStdString(tag);
    m_tags = new QLineEdit(tags.join(' '));
    m_tags->setPlaceholderText(tr("setup names, e.g. breakout pullback"));
    // Room for the most tags at full length, each with a space: limits of 20 characters and 8 tags
    // would give 21 * 8 = 168.
    m_tags->setMaxLength(int((TradeJournal::maxTagLength + 1) * TradeJournal::maxTags));
    m_note = new QPlainTextEdit(QString::fromStdString(note.text));
    m_note->setTabChangesFocus(true);
    m_note->setPlaceholderText(tr("why you took it, what you saw, what you learned"));
    m_problem = new QLabel;
    m_problem->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_problem->setWordWrap(true);
    m_problem->hide();

    auto *form = new QFormLayout;
    form->addRow(tr("&Tags:"), m_tags);
    form->addRow(tr("&Note:"), m_note);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TradeNoteDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TradeNoteDialog::reject);
    // Plain Enter starts a new line in the note, so Ctrl+Enter accepts from there. Return and the
    // keypad's Enter are different keys to Qt.
    for (const QKeySequence &keys : { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) })
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TradeNoteDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    resize(420, 220);
    m_tags->setFocus();
}

// Returns the cleaned note, or nothing if a rule is broken; the first problem found is the one
// reported. The pointer may be null, and on success it receives an empty text.
std::optional<TradeNote> TradeNoteDialog::edited(QString *problem) const
{
    TradeNote note;
    note.text = TradeJournal::cleanNote(m_note->toPlainText().toStdString());
    std::string reason = TradeJournal::noteProblem(note.text);
    for (const QString &word : m_tags->text().split(' ', Qt::SkipEmptyParts)) {
        const std::string tag = word.toStdString();
        if (reason.empty())
            reason = TradeJournal::tagProblem(tag);
        // Repeated tags are dropped before the count is checked: "breakout pullback breakout"
        // counts as two.
        if (std::find(note.tags.begin(), note.tags.end(), tag) == note.tags.end())
            note.tags.push_back(tag);
    }
    if (reason.empty() && note.tags.size() > TradeJournal::maxTags)
        reason = "a trade holds at most " + std::to_string(TradeJournal::maxTags) + " tags";
    if (problem)
        *problem = QString::fromStdString(reason);
    return reason.empty() ? std::optional<TradeNote>(note) : std::nullopt;
}

// QDialog::accept() is what emits accepted, so whoever listens for it finds input that has passed
// edited(). With a problem the dialog stays open and the text is kept.
void TradeNoteDialog::accept()
{
    QString problem;
    if (!edited(&problem)) {
        m_problem->setText(problem);
        m_problem->show();
        return;
    }
    QDialog::accept();
}

} // namespace korvel::tester
