#pragma once

#include "desktop/page/home/write/vm/write_search_view_vm.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class EditController;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QToolButton;

// The find bar above the editor: find and replacement fields, the previous and next arrows, the
// position of the focused match, the two replace buttons and the close button. It is the editor's
// search view while it exists; the editor's search object goes with it.
class WriteSearchView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 48;

    // `colour`: the bar's fill (the page's panel colour); `onClose`: hides the bar through the page;
    // `onError`: the page's failure toast.
    WriteSearchView(const QColor &colour, EditController *controller, std::function<void()> onClose,
        std::function<void(const QString &)> onError, QWidget *parent = nullptr);
    ~WriteSearchView() override;

    void setBarColour(const QColor &colour);
    WriteSearchViewVm *vm() const { return _vm; }
    // The sideways scroll of the row, when the bar is narrower than the row.
    QScrollBar *sidewaysBar() const;
    QToolButton *closeButton() const { return _close; }
    QLineEdit *findField() const { return _find; }
    QLineEdit *replaceField() const { return _replace; }
    QLabel *positionLabel() const { return _position; }
    QPushButton *replaceButton() const { return _replaceOne; }
    QPushButton *replaceAllButton() const { return _replaceAll; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateInfo();

    QPointer<EditController> _controller;
    WriteSearchViewVm *_vm;
    QScrollArea *_scroll;
    QLineEdit *_find;
    QLineEdit *_replace;
    QToolButton *_previous;
    QToolButton *_next;
    QLabel *_position;
    QPushButton *_replaceOne;
    QPushButton *_replaceAll;
    QToolButton *_close;
};
