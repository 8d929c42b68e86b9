#pragma once

#include "page/base_view_model.h"

#include <QStringList>

#include <functional>

// "关于墨岚": today's log exported by the save dialog, the application information and the debug
// tools behind it. The actions run behind the waiting indicator; their failures are failure toasts.
class AboutUsViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The debug tools' actions; the program's own unless replaced (tests watch them).
    struct Actions
    {
        std::function<QCoro::Task<>()> optimizeCloudSpace;
        std::function<QCoro::Task<>(qint64 sequence)> uploadAllowOverwrite;
        std::function<QCoro::Task<>()> cleanUnEntity;
        std::function<QCoro::Task<>()> swipeWriteData;
        // The save-as export of a file (false: cancelled).
        std::function<QCoro::Task<bool>(QString title, QString path)> share;
        static Actions standard();
    };

    static inline const QString optimizeName = QStringLiteral("优化云空间");
    static inline const QString overwriteName = QStringLiteral("解决同步异常：多端并发上传");
    static inline const QString cleanName = QStringLiteral("解决同步错误：查询的文档数目不一致");
    static inline const QString debugOnName = QStringLiteral("开启调试模式");
    static inline const QString debugOffName = QStringLiteral("关闭调试模式");
    static inline const QString wipeName = QStringLiteral("清空创作数据（危险操作）");

    explicit AboutUsViewVm(QObject *parent = nullptr);
    explicit AboutUsViewVm(Actions actions, QObject *parent = nullptr);

    // The version name shown in the page.
    static QString versionName();
    // The text of the application information dialog.
    static QString appInfoText();
    // The debug tools' rows in order; the switch row follows this run's debug flag.
    static QStringList toolNames(bool debug);
    // The sequence input as a number; anything that is not a whole number counts as 0.
    static qint64 parseSequence(const QString &text);

    QCoro::Task<> exportLog();
    // Runs the chosen tool (after the confirmation). Answers false for the sequence input when it
    // is not a number of 1 or more ("无效同步序列"), so that its dialog stays open.
    QCoro::Task<bool> runTool(QString name, QString sequenceText = {});

private:
    Actions _actions;
};
