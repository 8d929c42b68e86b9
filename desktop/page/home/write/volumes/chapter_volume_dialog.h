#pragma once

#include "desktop/page/home/write/volumes/vm/chapter_move_volume_dialog_vm.h"
#include "entity/vo/chapter_vo.h"
#include "widget/dialog/standard_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <optional>

class AppInputBar;
class BaseViewModel;
class ProcessUi;
class QLabel;
class QListWidget;

// "移至卷" for chosen chapters, or "导入至卷" for parsed chapter files: pick a target ("书籍目录" or a
// volume; the book's top level until a row is tapped), optionally make a new volume on the spot,
// then confirm. Closes with true once the chapters are moved or imported; a failure keeps it open.
class ChapterVolumeDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 33;

    // Move mode.
    ChapterVolumeDialog(std::int64_t bookId, QList<ChapterVo> chapters, QWidget *parent = nullptr);
    // Import mode.
    ChapterVolumeDialog(
        std::int64_t bookId, QList<QList<DocumentAttrPtr>> imported, QWidget *parent = nullptr);
    ~ChapterVolumeDialog() override;

    // The contents tree's "导入章节": pick .txt and .docx files, parse them behind the host's waiting
    // indicator ("正在解析章节"), then choose the volume. Answers whether chapters were imported.
    static QCoro::Task<bool> startChapterImport(
        std::int64_t bookId, QPointer<BaseViewModel> host, ProcessUi *process = nullptr);

    ChapterMoveVolumeDialogVm *vm() const { return typedVm<ChapterMoveVolumeDialogVm>(); }
    const QString &title() const { return _title; }
    std::int64_t selectedVolumeId() const { return _selected; }
    void choose(std::int64_t volumeId);
    QListWidget *targetList() const { return _list; }
    QLabel *emptyLabel() const { return _empty; }
    AppInputBar *newVolumeBar() const { return _newVolume; }

    // "创建": makes the volume, reloads, clears the bar and, 200 ms later, shows the list's end.
    QCoro::Task<> createNewVolume(QString name);
    void onConfirm() override;

protected:
    BaseViewModel *createVM() override { return new ChapterMoveVolumeDialogVm(_bookId); }
    std::type_index vmType() const override { return typeid(ChapterMoveVolumeDialogVm); }
    const char *vmTypeName() const override { return "ChapterMoveVolumeDialogVm"; }
    QWidget *createBody() override;
    void initState() override;
    void applyTheme() override;

private:
    QCoro::Task<> confirm();
    void redrawTargets();

    std::int64_t _bookId;
    std::optional<QList<ChapterVo>> _moving;
    std::optional<QList<QList<DocumentAttrPtr>>> _imported;
    QString _title;
    std::int64_t _selected = 0;
    bool _confirming = false;
    QLabel *_caption = nullptr;
    QLabel *_newCaption = nullptr;
    QListWidget *_list = nullptr;
    QLabel *_empty = nullptr;
    AppInputBar *_newVolume = nullptr;
};
