#pragma once

#include "module/hotkey/hot_key.h"

#include <QObject>

#include <optional>

// Records key combinations while it lives: every key press of the program that makes a combination
// is reported and kept from anything else (a shortcut it would trigger, the widget with the focus).
// A combination needs Ctrl, Alt or the Windows key, or a function key (F1 to F12): a plain letter
// or Shift with a letter would be caught in every text typed once it is grabbed system-wide. Lone
// modifier presses, key repeats and other keys (Escape alone closes the dialog) pass on.
class HotKeyRecorder : public QObject
{
    Q_OBJECT

public:
    explicit HotKeyRecorder(QObject *parent = nullptr);
    ~HotKeyRecorder() override;

    // The combination a press records, or none.
    static std::optional<HotKey> recordable(Qt::Key key, Qt::KeyboardModifiers modifiers);

signals:
    void recorded(const HotKey &hotKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
