#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AppCheckboxText;
class QVBoxLayout;
class ShelfMenu;
class StableBtn;

// The write-setting dialog's "背景设置": what lies behind the editor's text — nothing, a plain
// colour, one of the built-in pictures or one of the author's own (at most eight; more than two for
// members above the free level) — and whether night mode keeps a pure black background. Every
// choice is stored at once and the open writing page is rebuilt.
class TabBackground : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxCustom = 8;
    static constexpr int freeCustom = 2;
    static inline const QString limitTitle = QStringLiteral("已达上限");
    static inline const QString limitText
        = QStringLiteral("普通会员仅支持设置2个自定义背景，请开通高级会员后增加背景");

    static const QStringList &colorRow1();
    static const QStringList &colorRow2();
    static const QStringList &builtInPictures();
    // The sample a built-in picture is shown by.
    static QString sampleOf(const QString &name);

    explicit TabBackground(QWidget *parent = nullptr);
    ~TabBackground() override;

    // Stores the background, rebuilds the tab and the open writing page.
    QCoro::Task<> selectBackground(QString value);
    // Picks a picture, crops it and adds it through the effect dialog.
    QCoro::Task<> pickImage();
    // The right-click "删除背景" of an own picture.
    QCoro::Task<> deleteBackground(QString path);

    // Built anew on each rebuild; the own pictures come once they are read.
    bool isLoaded() const { return _loaded; }
    const QStringList &customBackgrounds() const { return _custom; }
    AppCheckboxText *nightBox() const { return _night; }
    StableBtn *addTile() const { return _add; }
    // The tile or circle that chooses the value; none when the tab shows no such choice.
    StableBtn *choice(const QString &value) const;
    // The values carrying the check mark.
    QStringList checked() const;

signals:
    // The tab was built again and its own pictures are shown.
    void loaded();

private:
    void rebuild();
    QCoro::Task<> loadCustom(int generation);
    void fillCustom(const QStringList &files, const QList<QImage> &thumbnails);
    void onAdd();
    void showDeleteMenu(const QString &path, QPoint globalPosition);

    QVBoxLayout *_column = nullptr;
    QWidget *_content = nullptr;
    QWidget *_customGrid = nullptr;
    AppCheckboxText *_night = nullptr;
    StableBtn *_add = nullptr;
    QList<QPair<QString, StableBtn *>> _choices;
    QStringList _custom;
    QString _current;
    ShelfMenu *_menu = nullptr;
    int _generation = 0;
    bool _loaded = false;
    bool _picking = false;
};
