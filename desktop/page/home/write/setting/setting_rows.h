#pragma once

#include <QString>

#include <optional>

class AppSetupContainer;
class QFrame;
class QWidget;

// Pieces the write-setting dialog, its tabs and its small dialogs share.
namespace setting_rows {

// A 1-pixel line in the dialog divider colour, across or upright.
QFrame *dividerLine(Qt::Orientation orientation, QWidget *parent = nullptr);
// A line across with `indent` pixels of space on both sides.
QWidget *indentedDivider(int indent, QWidget *parent = nullptr);
// A settings row: the label (and hint) at the left, the control after it, both centred in the row.
AppSetupContainer *settingRow(
    const QString &label, QWidget *control, std::optional<QString> hint = std::nullopt);

} // namespace setting_rows
