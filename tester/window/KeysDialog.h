// SPDX-License-Identifier: MIT
#pragma once

#include "window/TradingHotkeysBindings.h"

#include <QDialog>
#include <QLineEdit>

#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

namespace korvel::tester {

// A field that records the next key pressed in it, with its modifiers: Tab, Space and
// Enter included, so that every key can be named (and refused with its reason). Esc gives
// the field up.
class KeyRecorder : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeyRecorder(QWidget *parent = nullptr);

signals:
    void recorded(const QKeySequence &key);

protected:
    bool event(QEvent *event) override;
};

// The Keys dialog: every trading action with its key. A row's key is set by pressing it in
// the "New key" field, or cleared; "Reset to defaults" brings the default keys back. A key
// already used is refused with a message saying by what. It also holds the lots an order
// by key opens and whether each order is confirmed before it goes out.
class KeysDialog : public QDialog
{
    Q_OBJECT

public:
    KeysDialog(const HotkeyBindings &bindings, std::vector<TakenKey> taken, QWidget *parent = nullptr);

    // What the dialog holds now (taken by OK).
    HotkeyBindings bindings() const;

    QTableWidget *table() const { return m_table; }
    KeyRecorder *recorder() const { return m_recorder; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *resetButton() const { return m_reset; }
    QCheckBox *confirmBox() const { return m_confirm; }
    QDoubleSpinBox *lotsField() const { return m_lots; }

private:
    void showKeys();
    void record(const QKeySequence &key);

    HotkeyBindings m_bindings;
    std::vector<TakenKey> m_taken;
    QTableWidget *m_table;
    KeyRecorder *m_recorder;
    QPushButton *m_clear;
    QPushButton *m_reset;
    QCheckBox *m_confirm;
    QDoubleSpinBox *m_lots;
};

} // namespace korvel::tester
