#pragma once

#include "entity/sync/document/document_client.h"
#include "module/sync/manager/unwatch.h"
#include "page/base_view_model.h"

#include <cstdint>
#include <optional>

struct BookPo;

// The summary of one book: cover, name, creation date, counts, the last written chapter and the
// introduction, reloaded while the book's document changes. A book that is gone closes it.
class BookInfoDialogVm : public SimpleViewModel
{
    Q_OBJECT

public:
    explicit BookInfoDialogVm(std::int64_t bookId, QObject *parent = nullptr);

    void initState() override;
    void refresh() override;
    void dispose() override;

    bool loaded() const { return _document.has_value(); }
    const QString &cover() const { return _cover; }
    const QString &name() const { return _name; }
    const QString &time() const { return _time; }
    const QString &info() const { return _info; }
    const QString &chapter() const { return _chapter; }
    const QString &intro() const { return _intro; }

    // The last written chapter's line, or the prompt to write one.
    QString getWriteChapter(const BookPo &book) const;

signals:
    void refreshed();

private:
    QCoro::Task<> load();

    std::int64_t _bookId;
    Unwatch _unwatch;
    std::optional<DocumentClient> _document;
    int _generation = 0;
    QString _cover;
    QString _name;
    QString _time;
    QString _info;
    QString _chapter;
    QString _intro;
};
