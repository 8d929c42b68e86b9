/*
 * Builds cover widgets with a built-in fallback, and runs the export and import of books as
 * coroutines that report to a view model. The worker may take longer than the view model lives, so
 * both coroutines hold it in a QPointer and check that after waiting, before they touch it again.
 */
#include "widget/helper/book_helper.h"

#include "module/book/import/facade/book_im_export.h"
#include "page/base_view_model.h"
#include "tool/storage/file_share.h"
#include "widget/display/app_image.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The picture of a cover file that falls back to the built-in cover when the file cannot be shown.
class BookCover : public QWidget
{
public:
    BookCover(const QString &file, AppImage::Box box, QWidget *parent)
        : QWidget(parent)
        , _box(box)
    {
        // The box must have both width and height set, as bookCover() does.
        setFixedSize(qCeil(*box.width), qCeil(*box.height));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *picture = AppImage::file(file, box, {}, this);
        layout->addWidget(picture);
        // The picture can have failed before the connection below exists, and that change would
        // never be signalled here.
        if (picture->state() == AppImage::State::failed) {
            showDefault(picture);
            return;
        }
        connect(picture, &AppImage::stateChanged, this, [this, picture](AppImage::State state) {
            if (state == AppImage::State::failed)
                showDefault(picture);
        });
    }

private:
    void showDefault(AppImage *failed)
    {
        failed->hide();
        // This can run inside the picture's own stateChanged signal, so deletion waits for the
        // event loop.
        failed->deleteLater();
        layout()->addWidget(AppImage::asset(BookHelper::defaultCover, _box, this));
    }

    AppImage::Box _box;
};

} // namespace

QWidget *BookHelper::bookCover(
    const QString &file, double radius, double height, double width, QWidget *parent)
{
    const AppImage::Box box {.width = width, .height = height, .borderRadius = radius};
    if (file.isEmpty())
        return AppImage::asset(defaultCover, box, parent);
    return new BookCover(file, box, parent);
}

// The name is copied into the coroutine, but process is only referenced and must outlive it.
QCoro::Task<> BookHelper::exportBook(BaseViewModel &vm, qint64 bookId, QString bookName, ProcessUi &process)
{
    QPointer<BaseViewModel> model(&vm);
    auto shown = vm.showWaiting(QStringLiteral("正在导出"));
    QString path;
    std::optional<QString> failure;
    try {
        BookImExport imExport(process);
        auto exporting = imExport.exportBookToTxt(bookId, bookName);
        path = co_await std::move(exporting);
    } catch (...) {
        // Kept as text because co_await is not allowed inside a catch block; the failure is
        // handled after it.
        failure = BaseViewModel::errorText(std::current_exception());
    }
    // Without a view model the coroutine ends here, and the exported file is not offered.
    if (!model)
        co_return;
    if (failure) {
        model->showFail(*failure);
        model->hideWaiting();
        co_await shown;
        co_return;
    }
    model->hideWaiting();
    co_await shown;
    const QString title = QStringLiteral("导出书籍《") + bookName + QStringLiteral("》");
    co_await FileShare::share(title, path);
}

QCoro::Task<> BookHelper::importBook(BaseViewModel &vm, QStringList paths, ProcessUi &process)
{
    QPointer<BaseViewModel> model(&vm);
    BookImExport imExport(process);
    auto importing = imExport.importBook(std::move(paths));
    const QStringList names = co_await std::move(importing);
    if (model)
        model->showInfo(createdMessage(names));
}

QString BookHelper::createdMessage(const QStringList &names)
{
    QString message = QStringLiteral("创建书籍");
    for (const QString &name : names)
        message += QStringLiteral("\n《") + name + QStringLiteral("》");
    return message;
}
