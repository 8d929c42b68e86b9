#pragma once

#include "entity/sync/document/document_attr.h"
#include "tool/storage/file_select.h"

#include <QCoroTask>
#include <QList>

class ProcessUi;

// The contents tree's "导入章节" before the volume choice: checks the picked files and has the
// worker parse each into one chapter's values (nothing is stored).
class ChapterImport
{
public:
    // Every file's extension (after the last ".") must be exactly "txt" or "docx"; the first other
    // one fails with "不支持导入该文件类型\n" and its name, and nothing is parsed.
    static void checkFiles(const QList<PickedFile> &files);
    // One list of chapter values per file, in file order; a parse failure fails.
    static QCoro::Task<QList<QList<DocumentAttrPtr>>> parse(QList<PickedFile> files, ProcessUi &process);
};
