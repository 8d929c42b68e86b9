#pragma once

#include "model/contents/write_words_info_model.h"
#include "page/base_view_model.h"

#include <QString>

// The word counts of the editor's text as it was when the dialog opened; later typing does not
// change them.
class WriteWordsInfoDialogVm : public ModelViewModel<WriteWordsInfoModel>
{
    Q_OBJECT

public:
    explicit WriteWordsInfoDialogVm(QString text, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override { return {new WriteWordsInfoModel}; }
    void initState() override;

    const WordCount &count() const { return _count; }

private:
    QString _text;
    WordCount _count;
};
