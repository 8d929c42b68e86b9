#pragma once

#include <QCoroTask>
#include <QToolButton>
#include <QVariant>

#include <functional>

// A chooser of the header: a small box showing the current choice and a down arrow; a tap opens a
// menu of the options with the current one marked, and choosing one shows the label it returns.
class WriteSelectBox : public QToolButton
{
    Q_OBJECT

public:
    struct Items
    {
        QVariantList options;
        int current = -1;
    };

    WriteSelectBox(bool bordered, int width, std::function<Items()> loader,
        std::function<QString(const QVariant &)> onSelected, const QString &label,
        std::function<QString(const QVariant &)> formatter = {}, QWidget *parent = nullptr);

    QString label() const { return text(); }
    // What a tap on the menu entry does (also used by tests).
    void choose(const QVariant &option);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int textPadding = 8;
    void openMenu();

    bool _bordered;
    std::function<Items()> _loader;
    std::function<QString(const QVariant &)> _onSelected;
    std::function<QString(const QVariant &)> _formatter;
};
