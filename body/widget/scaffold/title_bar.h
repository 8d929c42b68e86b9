#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The title bar that pages place at their top (not the window caption).
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        // Replaces the default title when given.
        std::function<QWidget *(const QString &)> titleBuilder;
        std::optional<uint> leadingIcon;
        // Default: go back one route.
        std::function<void()> leadingAction;
        std::optional<uint> trailingIcon;
        std::function<void()> trailingAction;
        std::function<QWidget *()> trailingBuilder;
        int height = 64;
        int titleTop = 0;
        bool bottomDivider = false;
    };

    explicit TitleBar(Options options, QWidget *parent = nullptr);
    QString title() const { return _options.title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Options _options;
    QWidget *_titleWidget = nullptr;
    QWidget *_leading = nullptr;
    QWidget *_trailing = nullptr;
};
