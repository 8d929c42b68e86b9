#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// Small pieces the write-room dialogs share.
namespace RoomParts {

QLabel *text(const QString &content, qreal size, std::optional<QColor> color = std::nullopt,
    bool bold = false, QWidget *parent = nullptr);
QWidget *divider(QWidget *parent = nullptr);

} // namespace RoomParts
