#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// Lays the page out as a column whose first row is the 48-pixel header of the outline pages; answers
// the header's row, for its controls, and the column, for the rest of the page.
QHBoxLayout *addOutlinePageHeader(QWidget *page, int leftMargin, QVBoxLayout **column);
