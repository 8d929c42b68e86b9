#pragma once

#include "entity/vo/book_vo.h"
#include "entity/vo/bookshelf_vo.h"
#include "widget/dialog/standard_dialog.h"

#include <optional>

class AppInput;
class QLabel;
class QPlainTextEdit;
class StableBtn;

// Creates a book (no book given) or edits the name, cover and introduction of one. A new book
// starts with the first preset cover; the name may not be empty and holds at most 20 characters,
// the introduction 500.
class BookProfileDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int nameLimit = 20;
    static constexpr int introLimit = 500;
    static inline const QStringList presetCovers {QStringLiteral("book_cover1"),
        QStringLiteral("book_cover2"), QStringLiteral("book_cover3"), QStringLiteral("book_cover4")};

    explicit BookProfileDialog(std::optional<BookshelfBookVo> book, QWidget *parent = nullptr);

    bool isCreate() const { return !_book.has_value(); }
    AppInput *nameInput() const { return _name; }
    QPlainTextEdit *introInput() const { return _intro; }
    const QString &coverFile() const { return _coverFile; }
    // The preset thumbnail buttons, in the order of presetCovers.
    const QList<StableBtn *> &presetButtons() const { return _presets; }
    // Whether the preset (or, for -1, the custom-cover button) is framed as the current choice.
    bool isChosen(int preset) const;
    StableBtn *customCoverButton() const { return _custom; }

    void onConfirm() override;
    // Makes the preset the cover: a copy of the program's picture in the cache folder.
    void selectImage(const QString &name);

protected:
    QWidget *createBody() override;
    void ready() override;
    void applyTheme() override;

private:
    QCoro::Task<> save();
    void pickImage();
    QCoro::Task<> pickCover();
    void limitIntro();
    void redrawCovers();

    std::optional<BookshelfBookVo> _book;
    std::optional<BookInfoVo> _bookInfo;
    QString _coverFile;
    bool _saving = false;
    AppInput *_name = nullptr;
    QPlainTextEdit *_intro = nullptr;
    QWidget *_preview = nullptr;
    QWidget *_previewHolder = nullptr;
    StableBtn *_custom = nullptr;
    QList<StableBtn *> _presets;
    QList<QLabel *> _labels;
};
