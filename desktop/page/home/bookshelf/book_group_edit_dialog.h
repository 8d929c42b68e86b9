#pragma once

#include "widget/dialog/standard_dialog.h"

#include <functional>

class AppInput;
class QLabel;

// The name dialog of a book group: "新建分组" makes a group at the end of the shelf, "重命名分组"
// renames one. The name is handed on without waiting and the dialog closes; the group's name rules
// are the store's, whose refusal of a rename is shown as a failure toast.
class BookGroupEditDialog : public StandardDialog
{
    Q_OBJECT

public:
    BookGroupEditDialog(QString title, std::function<void(QString)> callback, QWidget *parent = nullptr);

    // The dialog that makes a new group.
    static BookGroupEditDialog *create();
    // The dialog that renames the group.
    static BookGroupEditDialog *rename(std::int64_t groupId);

    AppInput *nameInput() const { return _name; }
    void onConfirm() override;

protected:
    QWidget *createBody() override;
    void ready() override;
    void applyTheme() override;

private:
    QString _title;
    std::function<void(QString)> _callback;
    QLabel *_titleLabel = nullptr;
    AppInput *_name = nullptr;
};
