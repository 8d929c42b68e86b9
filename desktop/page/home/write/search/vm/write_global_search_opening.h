#pragma once

#include "desktop/page/home/write/search/vm/write_global_search_data.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class WriterModel;

// How the writing page opens the whole-text search: for the chapter shown in the editor, once its
// pending save has ended, with that chapter's book and volume. With an outline shown the author is
// told "该功能不适用于大纲编辑", with nothing shown "编辑器未打开章节或大纲", and nothing opens.
class WriteGlobalSearchOpening
{
public:
    static QCoro::Task<std::optional<WriteGlobalSearchData>> prepare(QPointer<WriterModel> model);
};
