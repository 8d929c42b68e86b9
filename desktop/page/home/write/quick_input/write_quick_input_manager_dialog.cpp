/*
 * Hosts the phrase manager in a right-aligned dialog panel. The view and the dialog are tied by
 * one callback: the view's close button calls it, and it dismisses the dialog.
 */
#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"

#include "desktop/page/home/write/quick_input/quick_input_manage_view.h"
#include "widget/scaffold/page_scaffold.h"

#include <QPointer>

namespace {

DialogOptions panelOptions()
{
    DialogOptions options = DialogOptions::ofWidth(WriteQuickInputManagerDialog::panelWidth);
    options.alignment = Qt::AlignRight | Qt::AlignVCenter;
    options.borderRadius = 0;
    options.barrierColor = QColor(Qt::transparent);
    return options;
}

} // namespace

WriteQuickInputManagerDialog::WriteQuickInputManagerDialog(std::int64_t bookId, QWidget *parent)
    : BaseDialog(panelOptions(), parent)
    , _bookId(bookId)
{ }

WriteQuickInputManagerDialog::~WriteQuickInputManagerDialog()
{
    disposeState();
}

// Until this has run, view() returns null.
QWidget *WriteQuickInputManagerDialog::createChild()
{
    // The view keeps the callback, so it checks that the dialog still exists before dismissing it.
    QPointer<WriteQuickInputManagerDialog> self(this);
    _view = new QuickInputManageView(_bookId, [self] {
        if (self)
            self->dismiss();
    });
    _view->start();
    PageScaffold::Options options;
    // The caption stays but without its buttons, since the view brings its own close button.
    options.showCaption = true;
    options.hideCaptionButtons = true;
    return new PageScaffold(_view, options);
}
