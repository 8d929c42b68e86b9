#pragma once

#include <QString>

class QHBoxLayout;
class QWidget;

// The top of the sort and batch pages: 52 of space, then a 64 high bar with the hint at its left.
// Lays the page out in a column and answers the bar's row, for the buttons at its right.
QHBoxLayout *addHintBar(QWidget *page, const QString &hint);
