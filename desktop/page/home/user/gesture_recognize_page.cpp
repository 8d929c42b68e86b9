/*
 * Shows a card on which the user draws a pattern, passes the strokes to the view model and
 * displays what the model says about them. The widgets are built once in initState, which reads
 * the model's type and closable state at that moment. From then on the model's changed signal
 * drives refresh, which copies title, forget row and error text into the existing labels. A
 * finished drawing is checked in a detached task, so the page never waits for the result itself.
 * Two routes create the same class and differ in path and transition.
 */
#include "gesture_recognize_page.h"

#include "desktop/page/home/login/login_link.h"
#include "desktop/page/home/login/login_page_parts.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/gesture/gesture_view.h"
#include "widget/scaffold/box_decoration.h"
#include "widget/scaffold/dialog_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A centred text of the page, `size` pixels (the page's sizes were 18, 13 and 12 points).
QLabel *label(qreal size, ThemeColour colour = themes::colorText)
{
    QLabel *text = ThemedText::text(QString(), size, std::move(colour));
    text->setAlignment(Qt::AlignCenter);
    return text;
}

} // namespace

GestureRecognizePage::GestureRecognizePage(QWidget *parent)
    : StateOf<GestureRecognizePageVm>(parent)
{
    markAsPage();
    setFocusPolicy(Qt::StrongFocus);
}

GestureRecognizePage::~GestureRecognizePage()
{
    // Runs in the derived destructor, while the members of this page still exist.
    disposeState();
}

PageDefinition GestureRecognizePage::getPage()
{
    return {
        GestureRoutes::recognize, [] { return new GestureRecognizePage; }, PageTransition::Fade, 300, false};
}

PageDefinition GestureRecognizePage::getVerifyPage()
{
    return {
        GestureRoutes::verifyRoute, [] { return new GestureRecognizePage; }, PageTransition::None, 0, false};
}

void GestureRecognizePage::initState()
{
    _card = new DialogPanel(this);
    _card->setFixedSize(360, 477);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(36, 12, 12, 24);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->addStretch();
    _close = new CloseBtn([this] { vm()->close(); });
    _close->setFixedSize(36, 36);
    top->addWidget(_close);
    column->addLayout(top);
    // Unlocking cannot be dismissed: an empty space of the button's size instead.
    _close->setVisible(vm()->closable());
    // A hidden widget takes no room in a layout, so the spacing stands in for its width. The
    // button's visibility is settled here once; refresh does not touch it, while the Escape key
    // asks closable() afresh.
    if (!vm()->closable())
        top->addSpacing(36);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 24, 0);
    inner->setSpacing(8);
    _title = label(24);
    inner->addWidget(_title);
    if (vm()->type() == GesturePageType::open) {
        auto *hint = label(16, themes::colorTextDisable);
        hint->setText(QStringLiteral("左右瞟瞟，注意不要被别人看到了哦~"));
        inner->addWidget(hint);
    }
    _forgetRow = new QWidget;
    auto *forget = new QHBoxLayout(_forgetRow);
    forget->setContentsMargins(0, 0, 0, 0);
    forget->setSpacing(0);
    forget->addStretch();
    _forgetText = label(16);
    forget->addWidget(_forgetText);
    // The choice between the two actions is made at the click, by the same isRestart() that picks
    // the wording in refresh. A change of that state must emit changed, or the text and the action
    // drift apart.
    _forgetButton = new LoginLink(QString(), [this] {
        if (vm()->isRestart())
            vm()->restart();
        else
            detachLogged(vm()->verifyByPassword(), QStringLiteral("GestureRecognizePageVm.verifyByPassword"));
    });
    _forgetButton->setFontSize(12);
    forget->addWidget(_forgetButton);
    forget->addStretch();
    inner->addWidget(_forgetRow);

    // The callbacks outlive this function, so they hold a QPointer that turns null when the model
    // is destroyed; a stroke arriving after that is dropped.
    QPointer<GestureRecognizePageVm> model(vm());
    GestureView::Options options;
    options.onPanDown = [model] {
        if (model)
            model->panDown();
    };
    options.onTooShort = [model] {
        if (model)
            model->tooShort();
    };
    // The drawing goes only to the check: never to a log line.
    options.onComplete = [model](const QList<int> &drawing) {
        if (model)
            detachLogged(model->checkGesture(drawing), QStringLiteral("GestureRecognizePageVm.checkGesture"));
    };
    options.selectedColor = themes::colorPrimary();
    QColor disc = themes::colorPrimary();
    // 25 of 255 is about a tenth of full opacity, so the disc is a faint tint of the primary
    // colour.
    disc.setAlpha(25);
    options.selectedDiscColor = disc;
    options.unselectedColor = themes::colorTextDisable();
    options.side = 288;
    _pad = new GestureView(options);
    inner->addWidget(_pad, 0, Qt::AlignHCenter);
    _error = label(17, themes::colorError);
    // The fixed height keeps the row's place while the text is empty, so the layout does not jump
    // when an error appears.
    _error->setFixedHeight(20);
    inner->addWidget(_error);
    inner->addStretch();
    column->addLayout(inner, 1);

    connect(vm(), &GestureRecognizePageVm::changed, this, &GestureRecognizePage::refresh);
    // The labels were created without text, so they are filled once here instead of waiting for
    // the first changed signal.
    refresh();
    setFocus();
}

void GestureRecognizePage::refresh()
{
    _title->setText(vm()->title());
    _forgetRow->setVisible(vm()->showForget());
    if (vm()->isRestart()) {
        _forgetText->setText(QStringLiteral("忘记之前图案? "));
        _forgetButton->setText(QStringLiteral("重新设置"));
    } else {
        _forgetText->setText(QStringLiteral("忘记图案密码? "));
        _forgetButton->setText(QStringLiteral("账号密码验证"));
    }
    _error->setText(vm()->errorText());
}

void GestureRecognizePage::paintEvent(QPaintEvent *)
{
    // What lies below is hidden from onlookers: the window's background, nearly opaque.
    QPainter painter(this);
    QColor veil = themes::colorBackground();
    veil.setAlpha(0xF0);
    painter.fillRect(rect(), veil);
}

void GestureRecognizePage::resizeEvent(QResizeEvent *event)
{
    StateOf<GestureRecognizePageVm>::resizeEvent(event);
    // A resize can arrive before initState has made the card, hence the check. In a page of 1000 x
    // 700 the card goes to x = (1000 - 360) / 2 = 320 and y = (700 - 477) / 2 = 111.
    if (_card)
        _card->move((width() - _card->width()) / 2, (height() - _card->height()) / 2);
}

void GestureRecognizePage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves only a page that may be left.
    if (event->key() == Qt::Key_Escape) {
        if (vm()->closable())
            vm()->close();
        // Accepted even when the page may not be left, so that Escape does not travel on to a
        // parent widget that could act on it.
        event->accept();
        return;
    }
    StateOf<GestureRecognizePageVm>::keyPressEvent(event);
}
