#pragma once

#include "module/write/shortcut.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;
class WritePageAction;

// One feature toolbar of the writing page: a 36-wide button per slot, in slot order, each with the
// feature's name as tooltip. An activity feature draws its own icon and handles its own click; a
// feature that needs the page gets it first; every other click goes to `run`.
class WriteShortcutBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonWidth = 36;
    using Run = std::function<void(const WriteFeaturePtr &feature)>;

    WriteShortcutBar(QList<std::shared_ptr<Shortcut>> shortcuts, WritePageAction *page, Run run, int height,
        QWidget *parent = nullptr);

    const QList<std::shared_ptr<Shortcut>> &shortcuts() const { return _shortcuts; }
    const QList<QToolButton *> &buttons() const { return _buttons; }

private:
    QList<std::shared_ptr<Shortcut>> _shortcuts;
    QList<QToolButton *> _buttons;
};
