#pragma once

#include <QLabel>
#include <QString>

// One line of plain text that is cut with an ellipsis at the width the layout gives it, and shows
// the whole text as its tooltip while it is cut. It asks for the room of the whole text, and takes
// less without complaint.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return _full; }
    bool isElided() const { return text() != _full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString _full;
};
