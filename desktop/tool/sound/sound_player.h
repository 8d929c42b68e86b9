#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class SoundResource;

// Shows its child and, while shown, plays the chosen typing-sound pack on key presses of the
// program (while it is in the foreground). Loading starts at creation; a failure becomes the toast
// "码字音效2：" and its text, and the child stays usable. The resource goes with the view.
class SoundPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit SoundPlayer(QWidget *child, QWidget *parent = nullptr);
    ~SoundPlayer() override;

    bool isLoaded() const { return _resource != nullptr; }
    // The label a key press plays under ("A", "Return", "Space").
    static QString keyLabel(int key);

signals:
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load();

    std::shared_ptr<SoundResource> _resource;
    bool _listening = false;
};
