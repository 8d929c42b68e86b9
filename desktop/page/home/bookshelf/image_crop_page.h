#pragma once

#include "desktop/page/home/bookshelf/vm/image_crop_page_vm.h"
#include "widget/page/base_state.h"

#include <optional>

class ImageCropper;
class ModalBtn;
class OutlineBtn;
class QLabel;
class QStackedLayout;

// Cuts a picked picture to shape over the current screen: the picture in a crop frame, "使用" writes
// the crop and closes with its file; "取消" and the close button close without one.
class ImageCropPage : public StateOf<ImageCropPageVm>
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/imageCrop");

    explicit ImageCropPage(QWidget *parent = nullptr);
    ~ImageCropPage() override;

    // Opens the page on the root navigator; completes with the new file, or none when cancelled.
    static QCoro::Task<std::optional<QString>> goTo(ImageCropPageData data);

    ImageCropper *cropper() const { return _cropper; }
    QLabel *messageLabel() const { return _message; }
    ModalBtn *useButton() const { return _use; }
    // "处理中", shown in place of "使用" while the crop is written.
    ModalBtn *busyButton() const { return _busy; }
    OutlineBtn *cancelButton() const { return _cancel; }
    // "使用": crops once; a press while working does nothing.
    QCoro::Task<> useCrop();

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void applyTheme() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();

    QWidget *_panel = nullptr;
    QWidget *_area = nullptr;
    QStackedLayout *_areaStack = nullptr;
    QLabel *_title = nullptr;
    QLabel *_message = nullptr;
    ImageCropper *_cropper = nullptr;
    OutlineBtn *_cancel = nullptr;
    ModalBtn *_use = nullptr;
    ModalBtn *_busy = nullptr;
};
