#include "desktop/page/home/write/write_search_view.h"

#include "tool/theme/themes.h"
#include "widget/editor/edit_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

void paintArrow(QToolButton *button, bool active)
{
    QPalette palette = button->palette();
    palette.setColor(
        QPalette::ButtonText, active ? themes::colorIconActivate() : themes::colorIconInactivate());
    button->setPalette(palette);
    button->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace

WriteSearchView::WriteSearchView(EditController *controller, std::function<void()> onClose,
    std::function<void(const QString &)> onError, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _vm(new WriteSearchViewVm(controller->createSearch(), std::move(onError), Scheduler::system(), this))
{
    setObjectName(QStringLiteral("Search"));
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 8, 0, 8);
    row->setSpacing(8);

    _find = new QLineEdit(this);
    _find->setPlaceholderText(QStringLiteral("输入要搜索的内容"));
    _find->setFixedWidth(148);
    _replace = new QLineEdit(this);
    _replace->setPlaceholderText(QStringLiteral("替换的内容"));
    _replace->setFixedWidth(148);
    _previous = new QToolButton(this);
    _previous->setText(QStringLiteral("↑"));
    _previous->setAutoRaise(true);
    _previous->setToolTip(QStringLiteral("上一个"));
    _previous->setAccessibleName(QStringLiteral("上一个"));
    _next = new QToolButton(this);
    _next->setText(QStringLiteral("↓"));
    _next->setAutoRaise(true);
    _next->setToolTip(QStringLiteral("下一个"));
    _next->setAccessibleName(QStringLiteral("下一个"));
    _position = new QLabel(this);
    _position->setMinimumWidth(60);
    _position->setAlignment(Qt::AlignCenter);
    _replaceOne = new QPushButton(QStringLiteral("替换"), this);
    _replaceOne->setFixedSize(48, 32);
    _replaceAll = new QPushButton(QStringLiteral("全部替换"), this);
    _replaceAll->setFixedSize(72, 32);
    _close = new QToolButton(this);
    _close->setText(QStringLiteral("×"));
    _close->setAutoRaise(true);
    _close->setToolTip(QStringLiteral("关闭"));
    _close->setAccessibleName(QStringLiteral("关闭"));
    _close->setFixedSize(30, 30);

    row->addWidget(_find);
    row->addWidget(_replace);
    row->addWidget(_previous);
    row->addWidget(_next);
    row->addWidget(_position);
    row->addWidget(_replaceOne);
    row->addWidget(_replaceAll);
    row->addSpacing(7);
    row->addWidget(_close);
    row->addSpacing(15);
    row->addStretch();

    connect(_find, &QLineEdit::textEdited, _vm, &WriteSearchViewVm::inputKeyword);
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (_vm->hasPrevious())
            _vm->moveLast();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (_vm->hasNext())
            _vm->moveNext();
    });
    connect(_replaceOne, &QPushButton::clicked, this, [this] { _vm->replace(_replace->text()); });
    connect(_replaceAll, &QPushButton::clicked, this, [this] { _vm->replaceAll(_replace->text()); });
    connect(_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    connect(_vm, &WriteSearchViewVm::infoChanged, this, &WriteSearchView::updateInfo);
    updateInfo();
}

WriteSearchView::~WriteSearchView()
{
    // The search object leaves the editor with the bar.
    delete _vm;
    if (_controller)
        _controller->destroySearch();
}

void WriteSearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, _find, [find = _find] { find->setFocus(Qt::OtherFocusReason); });
}

void WriteSearchView::updateInfo()
{
    paintArrow(_previous, _vm->hasPrevious());
    paintArrow(_next, _vm->hasNext());
    _position->setText(_vm->positionText());
    _replaceOne->setEnabled(_vm->canReplace());
    _replaceAll->setEnabled(_vm->canReplaceAll());
}
