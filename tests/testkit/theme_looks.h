#pragma once

#include <QAbstractItemView>
#include <QListWidget>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the widgets of a screen take from the theme, read from them rather than from a picture: each
// one's style sheet, the colours of its palette and those of its rows. A screen switched to a theme
// reads as the same screen made in it.
namespace testkit {

inline QString lookPlace(const QWidget *widget, const QWidget *root)
{
    QStringList names;
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        names.prepend(at->objectName().isEmpty()
                ? QString::fromLatin1(at->metaObject()->className())
                : QString::fromLatin1(at->metaObject()->className()) + QLatin1Char('#') + at->objectName());
        if (at == root)
            break;
    }
    return names.join(QLatin1Char('/'));
}

inline QString themeLook(const QWidget *widget)
{
    static const QPalette::ColorRole roles[]
        = {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
            QPalette::ButtonText, QPalette::Highlight, QPalette::PlaceholderText};
    QStringList parts;
    if (!widget->styleSheet().isEmpty())
        parts << QStringLiteral("sheet ") + widget->styleSheet();
    QStringList colours;
    for (const QPalette::ColorRole role : roles)
        colours << widget->palette().color(role).name(QColor::HexArgb);
    parts << QStringLiteral("palette ") + colours.join(QLatin1Char(' '));
    if (const auto *list = qobject_cast<const QListWidget *>(widget)) {
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            parts << QStringLiteral("row %1 %2 on %3")
                         .arg(row)
                         .arg(item->foreground().color().name(QColor::HexArgb),
                             item->background().style() == Qt::NoBrush
                                 ? QStringLiteral("none")
                                 : item->background().color().name(QColor::HexArgb));
        }
    }
    return parts.join(QStringLiteral("; "));
}

// "place: look" of the root and of every widget below it that shows, in the order they were made.
inline QStringList themeLooks(const QWidget *root)
{
    QStringList looks {lookPlace(root, root) + QStringLiteral(": ") + themeLook(root)};
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (widget->isVisibleTo(root))
            looks << lookPlace(widget, root) + QStringLiteral(": ") + themeLook(widget);
    }
    return looks;
}

// The looks of `switched` that differ from those of `made`, each beside the one it should be.
inline QStringList lookDifferences(const QStringList &made, const QStringList &switched)
{
    QStringList differences;
    if (made.size() != switched.size())
        differences << QStringLiteral("%1 widgets made, %2 switched").arg(made.size()).arg(switched.size());
    for (qsizetype i = 0; i < qMin(made.size(), switched.size()); ++i) {
        if (made.at(i) != switched.at(i))
            differences << QStringLiteral("switched: %1\n    made: %2").arg(switched.at(i), made.at(i));
    }
    return differences;
}

} // namespace testkit
