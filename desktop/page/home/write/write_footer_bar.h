#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AppClock;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTimer;

// The bar under the editor: the word counts of the book and the chapter (with the estimated fee),
// the footer shortcut row and the live clock.
class WriteFooterBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 48;

    // `onWordsClicked`: the word-count button was tapped.
    WriteFooterBar(bool hasBackground, std::function<void()> onWordsClicked, const AppClock *clock = nullptr,
        QWidget *parent = nullptr);

    void setWordsText(const QString &text);
    QString wordsText() const;
    QString clockText() const;
    // The footer toolbar, before the clock; replaces the one before (none: no toolbar).
    void setShortcutBar(QWidget *bar);
    QWidget *shortcutBar() const { return _shortcutBar; }
    // The bar's fill (the page's panel colour); its divider line is faint over a background picture.
    void setPanel(bool hasBackground, const QColor &colour);
    // The 1 px line before the clock, in the bar's coordinates; empty without shortcuts.
    QRect dividerLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    // Sizes the word-count button to its text.
    void fitWords();

    QPushButton *_words;
    QWidget *_shortcuts;
    QPointer<QWidget> _shortcutBar;
    QLabel *_clock;
    QTimer *_timer;
    const AppClock *_appClock;
    QSpacerItem *_lineSlot;
    bool _hasBackground;
    // The text last measured, every digit as 0, and whether the button's font draws all digits at one
    // width.
    QString _fittedShape;
    bool _evenDigits = false;
};
