#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A file the user picked.
struct PickedFile
{
    QString name; // with extension
    QString path;
    QString extension; // without the dot, as the picker reports it
};

class FileSelect
{
public:
    // Lets the user pick files with the given extensions ("txt", "docx"). Never fails: cancelling
    // shows "未选择", an empty result "选择失败", a picker failure its text (also logged); each answers
    // none.
    static QCoro::Task<std::optional<QList<PickedFile>>> pick(
        QStringList extensions, bool allowMultiple = false);

    // The toast text of a picker failure.
    static QString failureText(const QString &code, const QString &message);
};
