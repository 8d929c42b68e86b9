#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QToolButton>
#include <QVariant>

#include <functional>

// A chooser of the header: a small box showing the current choice and a down arrow; a tap opens a
// menu of the options with the current one marked, and choosing one shows the label it returns.
// The options are read when the menu opens, at once or, for a list read elsewhere, when it comes.
class WriteSelectBox : public QToolButton
{
    Q_OBJECT

public:
    struct Items
    {
        QVariantList options;
        int current = -1;
    };

    using Loader = std::function<Items()>;
    using LaterLoader = std::function<QCoro::Task<Items>()>;

    WriteSelectBox(bool bordered, int width, Loader loader,
        std::function<QString(const QVariant &)> onSelected, const QString &label,
        std::function<QString(const QVariant &)> formatter = {}, QWidget *parent = nullptr);
    // The menu opens once the options arrived; a tap while they are read waits for the same read.
    WriteSelectBox(bool bordered, int width, LaterLoader loader,
        std::function<QString(const QVariant &)> onSelected, const QString &label,
        std::function<QString(const QVariant &)> formatter = {}, QWidget *parent = nullptr);

    QString label() const { return text(); }
    // What a tap on the menu entry does (also used by tests).
    void choose(const QVariant &option);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int textPadding = 8;
    static constexpr int arrowSize = 16;
    // Where the label is drawn (cut with an ellipsis to its width) and where the down arrow is.
    QRect labelRect() const;
    QRect arrowRect() const;
    void openMenu();
    void popupMenu(const Items &items);
    static QCoro::Task<> openWhenRead(QPointer<WriteSelectBox> box, QCoro::Task<Items> reading);

    bool _bordered;
    Loader _loader;
    LaterLoader _laterLoader;
    bool _reading = false;
    std::function<QString(const QVariant &)> _onSelected;
    std::function<QString(const QVariant &)> _formatter;
};
