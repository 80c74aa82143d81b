// SPDX-License-Identifier: MIT
#include "window/KeysDialog.h"

#include "window/TesterDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iostream>

namespace korvel::tester {

KeyRecorder::KeyRecorder(QWidget *parent)
    : QLineEdit(parent)
{
    // Typing cannot edit the text; it is written by the key handling below and cleared by the
    // dialog.
    setReadOnly(true);
    setPlaceholderText(tr("click here, then press the key"));
}

bool KeyRecorder::event(QEvent *event)
{
    // Every key is the field's own while it has the focus: no shortcut, no focus move.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut bound to it.
        event->accept();
        return true;
    }
    // Presses are taken here rather than in keyPressEvent, because QWidget's event() uses Tab and
    // Backtab to move the focus before that handler would see them.
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::event(event);
    const auto *press = static_cast<QKeyEvent *>(event);
    const int key = press->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_unknown)
        return true; // a modifier alone: wait for the key it goes with
    // Only a plain Esc leaves the field; with a modifier, as in Shift+Esc, it is recorded like
    // other keys. Returning true also keeps the press from reaching the dialog, which would close
    // on it.
    if (key == Qt::Key_Escape && press->modifiers() == Qt::NoModifier) {
        clearFocus();
        return true;
    }
    // The keypad's digits and signs are the same keys as the others.
    const Qt::KeyboardModifiers modifiers = press->modifiers() & ~Qt::KeypadModifier;
    // With the keypad flag removed, Ctrl and the keypad's 5 give the same sequence as Ctrl+5 on
    // the main row.
    const QKeySequence sequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
    setText(sequence.toString(QKeySequence::NativeText));
    // The text is set before the signal, because the dialog's slot clears the field when it
    // refuses the key. In the other order the refused key would stay in sight.
    emit recorded(sequence);
    return true;
}

// The dialog edits its own copy of the bindings, so Cancel has nothing to undo; the caller reads
// the result through bindings().
KeysDialog::KeysDialog(const HotkeyBindings &bindings, std::vector<TakenKey> taken, QWidget *parent)
    : QDialog(parent)
    , m_bindings(bindings)
    , m_taken(std::move(taken))
{
    setWindowTitle(tr("Keys"));
    // Row n stands for entry n of hotkeyActions(). Recording, clearing and showing keys all find
    // the action by row number, so the rows must keep that order.
    m_table = new QTableWidget(int(hotkeyActions().size()), 2, this);
    m_table->setHorizontalHeaderLabels({ tr("Action"), tr("Key") });
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int row = 0; row < m_table->rowCount(); ++row)
        m_table->setItem(row, 0, new QTableWidgetItem(hotkeyTitle(hotkeyActions()[std::size_t(row)].action)));

    m_recorder = new KeyRecorder(this);
    m_clear = new QPushButton(tr("&Clear key"), this);
    m_reset = new QPushButton(tr("&Reset to defaults"), this);
    auto *keyLabel = new QLabel(tr("New &key:"), this);
    keyLabel->setBuddy(m_recorder);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(m_recorder, 1);
    keyRow->addWidget(m_clear);
    keyRow->addWidget(m_reset);

    m_lots = new QDoubleSpinBox(this);
    m_lots->setDecimals(2);
    // The range comes before the value, since a spin box clamps what it is given: under its
    // default maximum of 99.99, a stored 100 would become 99.99.
    m_lots->setRange(0.01, 100);
    m_lots->setSingleStep(0.01);
    m_lots->setValue(m_bindings.lots());
    m_confirm = new QCheckBox(tr("C&onfirm each order before it goes out"), this);
    m_confirm->setChecked(m_bindings.confirmOrders());
    auto *options = new QFormLayout;
    options->addRow(tr("&Lots of an order by key:"), m_lots);
    options->addRow(m_confirm);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *help = new QLabel(tr("Pick an action, then press its new key in the field below. The pending orders open "
                               "at the horizontal line under the mouse, else at the pending line (PD)."),
        this);
    help->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(m_table, 1);
    layout->addLayout(keyRow);
    layout->addLayout(options);
    layout->addWidget(buttons);
    resize(500, 530); // every action in sight

    connect(m_recorder, &KeyRecorder::recorded, this, &KeysDialog::record);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // The current row is -1 when no cell is current, and then no key is cleared.
        if (const int row = m_table->currentRow(); row >= 0)
            m_bindings.clearKey(hotkeyActions()[std::size_t(row)].action);
        showKeys();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_bindings.resetKeys();
        showKeys();
    });
    // A key left in the field belongs to the action picked before, so moving to another cell
    // empties it.
    connect(m_table, &QTableWidget::currentCellChanged, m_recorder, [this] { m_recorder->clear(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showKeys();
    // Starting on the first action means a key can be recorded at once; without a current row,
    // record() would ignore it.
    m_table->setCurrentCell(0, 0);
}

HotkeyBindings KeysDialog::bindings() const
{
    // Key changes are already in the member, but the lots and the confirmation live in their
    // widgets until asked for, so they are merged into a copy here.
    HotkeyBindings bindings = m_bindings;
    bindings.setLots(m_lots->value());
    bindings.setConfirmOrders(m_confirm->isChecked());
    return bindings;
}

// Rewrites the key column for all the rows, as a reset can change more than one. The table owns
// its items and deletes the one each new item replaces.
void KeysDialog::showKeys()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QKeySequence key = m_bindings.key(hotkeyActions()[std::size_t(row)].action);
        auto *item = new QTableWidgetItem(key.isEmpty() ? tr("none") : key.toString(QKeySequence::NativeText));
        m_table->setItem(row, 1, item);
    }
}

void KeysDialog::record(const QKeySequence &key)
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    // A returned text is the reason for refusing the key. It goes to standard output and to a
    // message, and the table is not refilled.
    if (const auto refusal = m_bindings.setKey(hotkeyActions()[std::size_t(row)].action, key, m_taken)) {
        std::cout << "keys: refused: " << refusal->toStdString() << std::endl;
        TesterDialogs::warn(this, tr("Keys"), *refusal);
        // Cleared after the message is shown, so the refused key stays in the field until then.
        m_recorder->clear();
        return;
    }
    showKeys();
}

} // namespace korvel::tester
