#pragma once

#include "entity/vo/bookshelf_vo.h"
#include "page/base_view_model.h"

#include <cstdint>
#include <memory>
#include <optional>

class BookshelfItemModel;
class DocStatusMonitor;
struct DocType;
class PageVisibleNotifier;

// The shelf of the bookshelf tab: its groups and ungrouped books in shelf order (an empty shelf
// holds the create-a-book item), kept current from the document changes of groups, books and
// chapter titles, word counts and trash marks; and what the shelf's items do.
class BookshelfDisplayViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    static inline const QString writePageRoute = QStringLiteral("/write_page");

    explicit BookshelfDisplayViewVm(PageVisibleNotifier &pageVisible, QObject *parent = nullptr);
    ~BookshelfDisplayViewVm() override;

    BookshelfItemModel *items() const { return _items; }
    // The items have been read at least once, or their first reading has failed.
    bool loaded() const { return _loaded; }

    void ready() override;
    void refresh() override;
    void dispose() override;

    // The group shown (0: the shelf itself).
    virtual std::int64_t groupId() const { return 0; }

    // Opens the book on the writing page at its last written chapter (-1: the page chooses); a
    // failure toast when the writing page cannot be opened.
    void openBook(std::int64_t bookId, std::optional<std::int64_t> writeChapterId);
    // Into the trash; a failure is shown as a failure toast.
    QCoro::Task<> trashBook(std::int64_t bookId);

signals:
    // The items were loaded anew.
    void itemsLoaded();
    // Reading them failed; the shelf keeps what it shows.
    void loadFailed();

protected:
    // The document changes that reload the items, and the items as loaded.
    virtual QList<DocType> watchedTypes() const;
    virtual QList<BookshelfVoPtr> loadItems() const;

private:
    PageVisibleNotifier &_pageVisible;
    BookshelfItemModel *_items;
    std::unique_ptr<DocStatusMonitor> _monitor;
    bool _loaded = false;
};
