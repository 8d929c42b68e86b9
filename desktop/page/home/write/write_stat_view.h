#pragma once

#include "desktop/page/home/write/vm/write_stat_view_vm.h"
#include "widget/page/base_state.h"

#include <QPointer>

#include <functional>

class EditController;
class QLabel;
class WritePageVm;

// Today's words in the plug-in panel: empty until today's record is read, then the words of today
// (with their estimated fee when the book has one), following every typed word.
class WriteStatView : public StateOf<WriteStatViewVm>
{
    Q_OBJECT

public:
    WriteStatView(WritePageVm *writePageVm, EditController *controller, QWidget *parent = nullptr);

    // The book's fee in hundredths of a yuan per thousand characters (0: none).
    void setFeeSource(std::function<qint64()> fee) { _fee = std::move(fee); }
    QString text() const;
    // The width its column gives it: a new count then repaints the text alone, without laying the panel
    // out again (its height follows the number of lines).
    void pinWidth(int width);

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    void updateText();

    QPointer<WritePageVm> _writePageVm;
    QPointer<EditController> _controller;
    std::function<qint64()> _fee;
    QLabel *_label;
    int _lines = 0;
};
