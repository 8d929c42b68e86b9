#pragma once

#include "widget/dialog/standard_dialog.h"

#include <QCoroTask>

#include <functional>

class QLineEdit;

// A one-line text entry; `onSubmit` checks and applies the text, and true closes the dialog. "确定" is
// enabled exactly while the field holds text, a text given or filled in when the dialog opens included.
class TextInputDialog : public StandardDialog
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        QString text;
        QString hint;
        int maxLength = 30;
        std::function<QCoro::Task<bool>(QString)> onSubmit;
    };

    explicit TextInputDialog(Content content, QWidget *parent = nullptr);
    // With captions of its own for the two buttons.
    TextInputDialog(Content content, StandardDialogOptions standard, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    void onConfirm() override;

protected:
    QWidget *createBody() override;
    bool initConfirm() override { return !_content.text.isEmpty(); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    Content _content;
    QLineEdit *_field = nullptr;
    bool _submitting = false;
};

// A pick-one list; a tap on a row closes the dialog with that row's text.
class ListDialog : public StandardDialog
{
    Q_OBJECT

public:
    ListDialog(QString title, QStringList items, int selectedIndex, StandardDialogOptions standard = {},
        QWidget *parent = nullptr);

    QList<QWidget *> rows() const { return _rows; }

protected:
    QWidget *createBody() override;

private:
    QString _title;
    QStringList _items;
    int _selectedIndex;
    QList<QWidget *> _rows;
};
