/*
 * Declares a dialog that is made for one book id and shows that book's values without letting them
 * be edited. The base class obtains the view model through the overrides here, and the text
 * getters expose what is displayed.
 */
#pragma once

#include "desktop/page/home/bookshelf/vm/book_info_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <cstdint>

class ElidedLabel;
class QLabel;
class QTextBrowser;

// The read-only summary of one book, kept current while it is open.
class BookInfoDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit BookInfoDialog(std::int64_t bookId, QWidget *parent = nullptr);
    ~BookInfoDialog() override;

    BookInfoDialogVm *vm() const { return typedVm<BookInfoDialogVm>(); }
    QString nameText() const;
    QString timeText() const;
    QString infoText() const;
    QString chapterText() const;
    QString introText() const;

protected:
    // Reads _bookId, so it has to run after construction.
    BaseViewModel *createVM() override { return new BookInfoDialogVm(_bookId); }
    // Must name the same type that createVM makes and vm() casts to.
    std::type_index vmType() const override { return typeid(BookInfoDialogVm); }
    const char *vmTypeName() const override { return "BookInfoDialogVm"; }
    QWidget *createChild() override;
    void initState() override;
    void applyTheme() override;

private:
    void showValues();

    std::int64_t _bookId;
    QWidget *_body = nullptr;
    QWidget *_coverHolder = nullptr;
    // Null until the first refresh, and replaced when the cover file changes.
    QWidget *_cover = nullptr;
    // The path _cover was built from, compared on each refresh.
    QString _coverFile;
    QLabel *_name = nullptr;
    QLabel *_time = nullptr;
    QLabel *_info = nullptr;
    ElidedLabel *_chapter = nullptr;
    QTextBrowser *_intro = nullptr;
};
