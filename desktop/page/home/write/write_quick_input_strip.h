#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;
class WritePageVm;

// The strip above the footer with the book's quick-input phrases: a tap puts the phrase at the
// caret; the add button asks for a new phrase.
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
    // Shown while the book has no phrase.
    QString hintText() const;

    // The add button's dialog, opened and left to the author.
    void openAddDialog();

private:
    QPointer<WritePageVm> _pageVm;
    QList<QPushButton *> _phrases;
    QToolButton *_add;
    QWidget *_hint = nullptr;
};
