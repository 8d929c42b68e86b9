#pragma once

#include "model/contents/book_preview_model.h"
#include "page/base_view_model.h"

#include <QMetaType>

#include <cstdint>
#include <optional>

// What the preview opens: the book, at the chapter (none: its first chapter).
struct BookPreviewData
{
    std::int64_t bookId = 0;
    std::optional<std::int64_t> chapterId;
};

Q_DECLARE_METATYPE(BookPreviewData)

// The preview page: its one model holds the book's chapters and table of contents, loaded once.
class BookPreviewPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit BookPreviewPageVm(BookPreviewData data, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;
    void ready() override;
    BookPreviewModel *preview() const { return model<BookPreviewModel>(); }

private:
    BookPreviewData _data;
};
