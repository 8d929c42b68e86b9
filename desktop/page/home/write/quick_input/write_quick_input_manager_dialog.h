#pragma once

#include "widget/dialog/base_dialog.h"

#include <cstdint>

class QuickInputManageView;

// The quick-input manager as a panel at the right edge of the window (440 wide, square corners,
// transparent barrier) for one book.
class WriteQuickInputManagerDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 440;

    explicit WriteQuickInputManagerDialog(std::int64_t bookId, QWidget *parent = nullptr);
    ~WriteQuickInputManagerDialog() override;

    std::int64_t bookId() const { return _bookId; }
    QuickInputManageView *view() const { return _view; }

protected:
    QWidget *createChild() override;

private:
    std::int64_t _bookId;
    QuickInputManageView *_view = nullptr;
};
