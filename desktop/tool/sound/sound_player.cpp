/*
 * Turns the application's key presses and input-method text into sounds of the chosen pack.
 * Construction starts loading the pack in the background, and until it arrives the event filter
 * ignores what it sees. The filter sits on the application object from show to hide, so it sees
 * the events of other widgets as well, and it passes them all on.
 */
#include "desktop/tool/sound/sound_player.h"

#include "module/sound/sound_effect.h"
#include "module/sound/sound_resource.h"
#include "tool/app/app_lifecycle.h"
#include "tool/tasks/detach_logged.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QVBoxLayout>

namespace {

// Loads the chosen pack for the player; a player closed meanwhile drops the result.
QCoro::Task<> loadFor(QPointer<SoundPlayer> player, std::function<void(std::shared_ptr<SoundResource>)> done)
{
    try {
        SoundEffect effect;
        const std::optional<SoundProduct> product = effect.getProduct();
        // No chosen product takes the same way out as a failed download or decoding: the toast
        // below, shown even if the player has gone by then.
        if (!product)
            throw AppException(QStringLiteral("设置错误"));
        auto writing = SoundResource::packFile(product->name);
        const QString zipFile = co_await std::move(writing);
        auto decoding = decodeSoundResource(effect, zipFile);
        std::shared_ptr<SoundResource> resource = co_await std::move(decoding);
        // The callback uses the player without a test of its own, so this one must come right
        // before the call.
        if (player)
            done(std::move(resource));
    } catch (const AppException &error) {
        Toasts::showFail(QStringLiteral("码字音效2：") + error.message());
    }
}

} // namespace

SoundPlayer::SoundPlayer(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    load();
}

SoundPlayer::~SoundPlayer()
{
    if (_listening)
        qApp->removeEventFilter(this);
    // A load still running finds its guarded pointer empty later and lets its own result go.
    if (_resource)
        _resource->release();
}

void SoundPlayer::load()
{
    QPointer<SoundPlayer> self(this);
    detachLogged(loadFor(self,
                     [self](std::shared_ptr<SoundResource> resource) {
                         // Stored before the signal, so that isLoaded() is already true for those
                         // who receive it.
                         self->_resource = std::move(resource);
                         emit self->loaded();
                     }),
        QStringLiteral("SoundPlayer.load"));
}

QString SoundPlayer::keyLabel(int key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

void SoundPlayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag keeps installing and removing the filter in pairs, whatever the order of show and
    // hide events.
    if (!_listening) {
        qApp->installEventFilter(this);
        _listening = true;
    }
}

void SoundPlayer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (_listening) {
        qApp->removeEventFilter(this);
        _listening = false;
    }
}

bool SoundPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (!_resource)
        return QWidget::eventFilter(watched, event);
    const AppLifecycle *lifecycle = appLifecycle();
    // Without a lifecycle object the program counts as being in the foreground.
    const bool foreground = lifecycle ? lifecycle->isForeground() : true;
    // One press reaches the application once, at the window it is sent to.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Keys without a usable code have no label to play under.
        if (foreground && key != 0 && key != Qt::Key_unknown)
            _resource->onKeyPressed(keyLabel(key));
    }
    // Typing through an input method (pinyin) brings no key presses, only the text it composes and
    // commits, at the widget being typed into: each change sounds as the press of its last letter.
    if (event->type() == QEvent::InputMethod && !watched->isWindowType() && foreground) {
        const auto *typed = static_cast<QInputMethodEvent *>(event);
        // Text being composed goes before committed text: composing "nihao" sounds as "O",
        // committing "你好" as "好". An event with neither, such as a cleared composition, is silent.
        const QString text
            = typed->preeditString().isEmpty() ? typed->commitString() : typed->preeditString();
        if (!text.isEmpty())
            _resource->onKeyPressed(text.right(1).toUpper());
    }
    // The base class answers false, so the event still reaches its receiver.
    return QWidget::eventFilter(watched, event);
}
