/*
 * Shows one picture for cropping and hands the resulting file back to whoever awaits goTo(). The
 * view model loads the picture and does the cropping; its changed signal leads to redraw(), which
 * maps the model's state to the message, the cropper and the buttons. useCrop() passes the chosen
 * rectangle to the view model and closes the page with the file it gets.
 */
#include "image_crop_page.h"

#include "desktop/page/home/bookshelf/image_cropper.h"
#include "desktop/page/home/bookshelf/label_style.h"
#include "module/account/master.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

ImageCropPage::ImageCropPage(QWidget *parent)
    : StateOf<ImageCropPageVm>(parent)
{
    markAsPage();
}

ImageCropPage::~ImageCropPage()
{
    disposeState();
}

QCoro::Task<std::optional<QString>> ImageCropPage::goTo(ImageCropPageData data)
{
    auto routing = Routes::routeTo(route, QVariant::fromValue(data), false);
    const QVariant result = co_await std::move(routing);
    // An invalid QVariant converts to an empty string, so a close without a result and one with an
    // empty path both count as cancelled.
    if (result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

BaseViewModel *ImageCropPage::createVM()
{
    return new ImageCropPageVm(pageData().value<ImageCropPageData>());
}

void ImageCropPage::initState()
{
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    _panel = new QWidget;
    _panel->setFixedSize(372, 504);
    _panel->setAutoFillBackground(true);
    outer->addWidget(_panel, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 0, 0, 36);
    column->setSpacing(0);
    // The callbacks hold a guarded pointer instead of a bare this, so one that runs after the page
    // is gone does nothing.
    QPointer<ImageCropPage> self(this);
    auto close = [self] {
        if (self)
            self->backAsync();
    };
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *closeButton = new CloseBtn(close);
    closeButton->setFixedSize(36, 36);
    top->addWidget(closeButton);
    column->addLayout(top);
    column->addSpacing(20);
    _title = new QLabel(QStringLiteral("移动和缩放"));
    _title->setContentsMargins(36, 0, 36, 0);
    column->addWidget(_title);
    column->addSpacing(12);

    _area = new QWidget;
    _area->setFixedHeight(296);
    _area->setAutoFillBackground(true);
    QPalette black = _area->palette();
    black.setColor(QPalette::Window, Qt::black);
    _area->setPalette(black);
    _areaStack = new QStackedLayout(_area);
    _message = new QLabel(QStringLiteral("正在加载图片"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _areaStack->addWidget(_message);
    auto *areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(36, 0, 36, 0);
    areaRow->addWidget(_area);
    column->addLayout(areaRow);
    column->addSpacing(48);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(36, 0, 36, 0);
    buttons->setSpacing(12);
    buttons->addStretch();
    _cancel = new OutlineBtn(QStringLiteral("取消"), true, close);
    _cancel->setFixedSize(120, 36);
    buttons->addWidget(_cancel);
    _use = new ModalBtn(QStringLiteral("使用"), true, [self] {
        if (self)
            detachLogged(self->useCrop(), QStringLiteral("ImageCropPage.use"));
    });
    _use->setFixedSize(120, 36);
    buttons->addWidget(_use);
    // The empty callback makes a press on this button do nothing while the crop is being written.
    _busy = new ModalBtn(QStringLiteral("处理中"), true, [] {});
    _busy->setFixedSize(120, 36);
    buttons->addWidget(_busy);
    column->addLayout(buttons);
    column->addStretch();

    connect(vm(), &ImageCropPageVm::changed, this, &ImageCropPage::redraw);
    // Called once by hand, because the view model may have changed before the connection was made,
    // and because the buttons just added still need their initial visibility.
    redraw();
}

void ImageCropPage::redraw()
{
    const std::optional<QString> &message = vm()->loadMessage();
    // The message has three states: no value means still loading, an empty string means loaded,
    // and other text is shown in place of the picture.
    const bool loaded = message && message->isEmpty();
    if (!message)
        _message->setText(QStringLiteral("正在加载图片"));
    else if (!loaded)
        _message->setText(*message);
    // Built only once, on the first redraw with a loaded picture. Later changes keep the same
    // cropper, so the frame the user has placed survives the switch to the busy state and back.
    if (loaded && !_cropper) {
        _cropper = new ImageCropper(vm()->image(), vm()->data().aspectRatio, vm()->data().cropCircle);
        _areaStack->addWidget(_cropper);
    }
    // The cast gives both branches a common pointer type, which the conditional operator needs.
    _areaStack->setCurrentWidget(loaded ? static_cast<QWidget *>(_cropper) : _message);
    _use->setVisible(loaded && !vm()->working());
    _busy->setVisible(loaded && vm()->working());
}

void ImageCropPage::applyTheme()
{
    if (_panel) {
        QPalette palette = _panel->palette();
        palette.setColor(QPalette::Window, themes::colorDialogBackground());
        _panel->setPalette(palette);
    }
    styleLabel(_title, themes::headline6(), themes::colorText());
    styleLabel(_message, themes::bodyText1(), themes::colorLight());
}

void ImageCropPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 51 out of 255 dims what lies behind the page by a fifth.
    painter.fillRect(rect(), QColor(0, 0, 0, 51));
}

QCoro::Task<> ImageCropPage::useCrop()
{
    if (!_cropper || vm()->working())
        co_return;
    QPointer<ImageCropPage> self(this);
    auto cropping = vm()->cropImage(_cropper->cropRect(), Master::vipTypeValue());
    const std::optional<QString> file = co_await std::move(cropping);
    // The page may be closed during the wait, so the pointer is checked before it is used. When no
    // file comes back, the page stays open and the frame is kept, so the user can press again or
    // cancel.
    if (!self || !file)
        co_return;
    back(*file);
}
