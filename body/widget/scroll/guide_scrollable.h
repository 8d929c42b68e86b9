#pragma once

class QAbstractAnimation;
class QAbstractScrollArea;

// Shows that a panel can be scrolled: its vertical scroll bar moves linearly over 700 ms to the
// smaller of 200 and its maximum, then back to 0 over the next 700 ms. The animation belongs to
// the scroll bar, so it ends when the view goes away; it deletes itself when it has run.
QAbstractAnimation *guideScrollable(QAbstractScrollArea *area);
