#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;
class WritePageVm;
class WriteQuickInputManagerDialog;

// The strip above the footer, in the panel colour under a top line, with the book's quick-input
// phrases in a row that scrolls sideways by dragging: a tap puts the phrase at the caret; the add
// button asks for a new phrase; the manage button opens the quick-input manager.
class WriteQuickInputStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stripHeight = 41;

    // `insert`: puts a phrase at the editor's caret.
    WriteQuickInputStrip(WritePageVm *pageVm, bool hasBackground, std::function<void(const QString &)> insert,
        QWidget *parent = nullptr);

    QList<QPushButton *> phraseButtons() const { return _phrases; }
    QToolButton *addButton() const { return _add; }
    QToolButton *manageButton() const { return _manage; }
    // The phrases' font size the strip was built with.
    int fontSize() const { return _fontSize; }
    // Shown while the book has no phrase.
    QString hintText() const;

    // The add button's dialog, opened and left to the author.
    void openAddDialog();
    // The quick-input manager for the page's book; the page is rebuilt once it has closed.
    WriteQuickInputManagerDialog *openManager();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<WritePageVm> _pageVm;
    QList<QPushButton *> _phrases;
    QToolButton *_add;
    QToolButton *_manage;
    int _fontSize;
    bool _hasBackground;
    QWidget *_hint = nullptr;
    QWidget *_separator;
};
