/*
 * Builds the start-up failure message and shows it in one centred label. The text joins the error,
 * its origin and the log hint with blank lines between them.
 */
#include "pages/startup_failure_screen.h"

#include "tool/log/common_log.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

StartupFailureScreen::StartupFailureScreen(const QString &error, const QString &trace, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("墨岚创作"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text(error, trace), this);
    // Plain text keeps an error containing something like "<b>" literal instead of having it
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("failureText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(17);
    label->setFont(font);
    layout->addWidget(label);
}

QString StartupFailureScreen::text(const QString &error, const QString &trace)
{
    return QStringLiteral("非常抱歉，墨岚创作启动失败，请将以下信息反馈给开发者\n\n") + error
        + QStringLiteral("\n\n") + trace + QStringLiteral("\n\n") + logHint();
}

QString StartupFailureScreen::logHint()
{
    // The log file's path can be unavailable this early; catching the exception lets the error
    // itself still be displayed.
    try {
        return QStringLiteral("日志文件：") + QDir::toNativeSeparators(CommonLog::currentLogFile());
    } catch (const std::exception &) {
        return QStringLiteral("日志文件：数据文件夹尚未确定，日志未能写入");
    }
}
