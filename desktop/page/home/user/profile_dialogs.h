#pragma once

#include "desktop/page/home/user/vm/birth_date_choice.h"
#include "widget/dialog/standard_dialog.h"

#include <QDate>

#include <optional>

class AppInput;
class QComboBox;

// "修改昵称": the nickname, at most 10 characters; control characters are dropped.
class ModifyNameDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int maxLength = 10;

    explicit ModifyNameDialog(QString name, QWidget *parent = nullptr);

    // The entered name, "" when closed without one.
    QCoro::Task<QString> showName();
    // The name the field holds, without control characters.
    static QString cleaned(const QString &text);

    AppInput *input() const { return _input; }
    void onConfirm() override;

protected:
    QWidget *createBody() override;

private:
    QString _name;
    AppInput *_input = nullptr;
};

// "选择生日": year, month and day menus.
class PickBirthDateDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit PickBirthDateDialog(std::optional<QDate> preset, QWidget *parent = nullptr);

    QCoro::Task<std::optional<QDate>> showDate();
    const BirthDateChoice &choice() const { return _choice; }
    QComboBox *yearMenu() const { return _year; }
    QComboBox *monthMenu() const { return _month; }
    QComboBox *dayMenu() const { return _day; }
    void onConfirm() override;

protected:
    QWidget *createBody() override;

private:
    void fillDays();

    BirthDateChoice _choice;
    QComboBox *_year = nullptr;
    QComboBox *_month = nullptr;
    QComboBox *_day = nullptr;
};

// "选择性别": "男" or "女".
class PickSexDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit PickSexDialog(QString current, QWidget *parent = nullptr);

    // The choice, or the text it was opened with when closed without one.
    QCoro::Task<QString> showSafe();
    QComboBox *menu() const { return _menu; }
    void onConfirm() override;

protected:
    QWidget *createBody() override;

private:
    QString _given;
    QString _current;
    QComboBox *_menu = nullptr;
};
