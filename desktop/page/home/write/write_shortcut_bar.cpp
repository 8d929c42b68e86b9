/*
 * Builds a row of icon buttons once, in the constructor, from a list of shortcuts, and wires each
 * click by the kind of its feature. An activity feature supplies its icon widget and a task to run
 * on click; other features get a glyph icon and go to the run callback. The buttons are appended
 * in the order of the shortcuts, so both lists share their indexes.
 */
#include "write_shortcut_bar.h"

#include "desktop/page/home/write/feature/feature_icon.h"
#include "tool/tasks/detach_logged.h"

#include <QHBoxLayout>
#include <QToolButton>

WriteShortcutBar::WriteShortcutBar(
    QList<std::shared_ptr<Shortcut>> shortcuts, WritePageAction *page, Run run, int height, QWidget *parent)
    : QWidget(parent)
    , _shortcuts(std::move(shortcuts))
{
    setObjectName(QStringLiteral("WriteShortcutBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const std::shared_ptr<Shortcut> &shortcut : std::as_const(_shortcuts)) {
        const WriteFeaturePtr &feature = shortcut->feature;
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFixedSize(buttonWidth, height);
        button->setToolTip(feature->name);
        button->setAccessibleName(feature->name);
        button->setCursor(Qt::PointingHandCursor);
        // The activity is a raw pointer into shortcut->feature, so the click handler also captures
        // the shortcut, which has to go on holding that same feature.
        if (auto *activity = dynamic_cast<WriteFeatureActivity *>(feature.get())) {
            auto *icon = new QHBoxLayout(button);
            icon->setContentsMargins(0, 0, 0, 0);
            icon->addWidget(activity->build(shortcut, button));
            connect(button, &QToolButton::clicked, this, [activity, shortcut] {
                detachLogged(activity->onClick(shortcut),
                    QStringLiteral("WriteShortcutBar.onClick ") + shortcut->feature->id);
            });
        } else {
            // The page is stored on the feature itself, not on the button, and before any click
            // can run the feature.
            if (auto *stateful = dynamic_cast<ScriptStateful *>(feature.get()))
                stateful->state = page;
            auto *icon = new QHBoxLayout(button);
            icon->setContentsMargins(0, 0, 0, 0);
            icon->addWidget(new FeatureIcon(feature->glyph, button));
            // Both are captured as copies, because the constructor's parameter and the loop's
            // reference end before a click comes; with an empty run the click does nothing.
            connect(button, &QToolButton::clicked, this, [run, feature] {
                if (run)
                    run(feature);
            });
        }
        row->addWidget(button);
        _buttons.append(button);
    }
}
