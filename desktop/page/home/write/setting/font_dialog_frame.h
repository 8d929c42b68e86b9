#pragma once

#include "widget/dialog/base_dialog.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The frame the two font dialogs share.
namespace FontDialogFrame {

// A dialog exactly `width` wide.
DialogOptions options(int width);
// A vertically scrolling body of the height with a column of the side margin; the column to fill.
QScrollArea *scrollingBody(int height, int sideMargin, QVBoxLayout **column);

} // namespace FontDialogFrame
