/*
 * Keeps the widgets on screen in step with the controller's sessions and shows the text of the
 * active one. updateState is the hub: it refreshes the tab strip and the floating cards, retires
 * the input areas of closed sessions, and creates the area of the active session when it is first
 * needed. The callbacks set up in createArea carry changes back to the session, the controller and
 * the writing clock. Text settings reach an area through styleArea, both on creation and on a
 * restyle. Areas and cards are keyed by session pointer, and their entries are dropped only during
 * updateState.
 */
#include "editor.h"

#include "caretmend.h"
#include "editor_settings.h"
#include "float_area.h"
#include "input_area.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

Editor::Editor(EditController *controller, WriteClock::SinkFactory sinkFactory, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _clock(std::move(sinkFactory), EditorSettings::optBool(QStringLiteral("WriteSpeedHour"), false))
    , _cheatMonitor([](const QString &line) { CommonLog::logWarn(line); })
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tab strip shows only with two or more tab sessions.
    _tabs = new QTabBar(this);
    _tabs->setMovable(true);
    _tabs->setContentsMargins(0, 8, 0, 4);
    _tabs->hide();
    // The bar reports the place where the tab ended up, while reorderSession is given an insertion
    // point counted before the tab is taken out: moving tab 0 to place 2 passes 3, moving tab 2 to
    // place 0 passes 0.
    connect(_tabs, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (_controller)
            _controller->reorderSession(from, from < to ? to + 1 : to);
    });
    connect(_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        // The index is -1 for a click beside the tabs, so it is checked before the list is read.
        if (_controller && index >= 0 && index < _controller->tabs().size())
            _controller->showSession(_controller->tabs().at(index));
    });
    column->addWidget(_tabs);
    // The stacked areas, the hint and the floating cards share this parent, which lets a card be
    // raised above the area shown.
    _body = new QWidget(this);
    column->addWidget(_body, 1);
    _stack = new QStackedLayout(_body);
    _placeholder = new QLabel(QStringLiteral("编辑器未打开章节或大纲"), _body);
    _placeholder->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_placeholder);
    // Attached only after the stack and the hint exist, since updateState and placeholderText use
    // them.
    _controller->attachEditor(this);
    _controller->setWriteClock(&_clock);
    _clock.setListener([this](bool counted) {
        if (_controller)
            _controller->writeWordsListener()(counted);
    });
    _clock.start();
    connect(_controller, &EditController::pageVisibleNotifierChanged, this, &Editor::listenPageVisible);
    listenPageVisible();
    // A switch of the theme recolours the open areas.
    ThemeProvider::follow(this, [this] { restyle(); });
}

// Runs once from the constructor, for a notifier that is already set, and again whenever the
// controller changes its notifier. The old connection is cut first; otherwise a replaced notifier
// would go on driving the clock.
void Editor::listenPageVisible()
{
    disconnect(_pageVisibleConnection);
    if (PageVisibleNotifier *notifier = _controller ? _controller->pageVisibleNotifier() : nullptr) {
        _pageVisibleConnection = connect(notifier, &PageVisibleNotifier::visibleChanged, this,
            [this](bool visible) { setPageVisible(visible); });
    }
}

Editor::~Editor()
{
    // The clock stops before the teardown begins and is finished last, after the areas were asked
    // to save and the controller has let go of it.
    _clock.stop();
    // Each area saves its pending change before the sessions are let go; the areas themselves go with
    // this widget.
    for (InputArea *area : std::as_const(_areas))
        detachLogged(area->core()->dispose(), QStringLiteral("Editor.dispose"));
    disconnect(_pageVisibleConnection);
    if (_controller) {
        _controller->clearSessions();
        // The controller is held by a QPointer and may outlive this widget, so its pointers to the
        // editor and to the clock, a member of the editor, are taken back here.
        _controller->attachEditor(nullptr);
        _controller->setWriteClock(nullptr);
        _controller->setPageVisibleNotifier(nullptr);
    }
    _clock.finish();
}

// The time is taken now and handed on by the delayed step, so the half second of waiting does not
// shift the record. If the page is hidden and shown again within that time, both steps run, each
// with its own time, but both report the state found when they run. The value stored here counts
// only when there is no notifier to ask.
void Editor::setPageVisible(bool visible)
{
    _pageVisible = visible;
    const QDateTime at = QDateTime::currentDateTime();
    QTimer::singleShot(500, this, [this, at] {
        // The kind of unit is read when the delayed step runs.
        if (PageVisibleNotifier *notifier = _controller ? _controller->pageVisibleNotifier() : nullptr)
            _pageVisible = notifier->value();
        const bool front = QGuiApplication::applicationState() == Qt::ApplicationActive;
        _clock.onPageVisible(_pageVisible, front, at);
    });
}

InputArea *Editor::inputFor(const EditSession *session) const
{
    return _areas.value(session, nullptr);
}

// Two parts of the given colours do not reach the areas: styleArea replaces the text colour with
// textColour() and the shadow with the one from setTextShadow.
void Editor::setColors(const EditorColors &colors)
{
    _colors = colors;
    for (InputArea *area : std::as_const(_areas))
        styleArea(area);
}

void Editor::setThemeColour(bool themeColour)
{
    if (themeColour == _themeColour)
        return;
    _themeColour = themeColour;
    restyle();
}

// The theme's colour wins when asked for; otherwise the controller's font colour is used, with the
// theme as fallback once the controller is gone.
QColor Editor::textColour() const
{
    if (_themeColour)
        return EditorColors::ofTheme().text;
    return _controller ? _controller->fontColor() : EditorColors::ofTheme().text;
}

// An empty family makes styleArea fall back to the family of the area's own font.
void Editor::setFontFamily(const QString &family)
{
    _fontFamily = family;
    for (InputArea *area : std::as_const(_areas))
        styleArea(area);
}

void Editor::setTextShadow(const std::optional<EditorColors::TextShadow> &shadow)
{
    _shadow = shadow;
}

void Editor::restyle()
{
    for (InputArea *area : std::as_const(_areas))
        styleArea(area);
}

// Reaches the areas open now; an area created later takes its state from the controller's
// isEditable() in createArea.
void Editor::setEditable(bool editable)
{
    for (InputArea *area : std::as_const(_areas))
        area->setEditable(editable);
}

void Editor::styleArea(InputArea *area)
{
    const int size = _controller->editFontSize();
    const qreal lineSpace = EditorSettings::optDouble(QStringLiteral("EditorLineSpace"), 1.5);
    const qreal horizontal = EditorSettings::optDouble(QStringLiteral("EditorHorizontalSpace"), 12);
    const qreal bottom = EditorSettings::optDouble(QStringLiteral("EditorBottomSpace"), 5);
    // Without colours from the owner the theme is read afresh on each call, which is how a switch
    // of theme arrives here through restyle.
    EditorColors colors = _colors.value_or(EditorColors::ofTheme());
    colors.text = textColour();
    colors.shadow = _shadow;
    QFont font(_fontFamily.isEmpty() ? area->font().family() : _fontFamily);
    font.setPixelSize(size);
    font.setBold(EditorSettings::optBool(QStringLiteral("EditorFontBold"), false));
    EditorEditableText *field = area->contentField();
    field->setTextFont(font);
    field->setColors(colors);
    // The handle of the scroll bar takes the text's colour, which the author chose to stand out
    // against the background behind it.
    area->setScrollBarColour(colors.text);
    field->setLineHeightFactor(lineSpace);
    field->setLetterSpacing(_controller->letterSpace());
    field->setJustify(_controller->textJustify());
    field->setGridLine(_controller->gridLine(), _controller->gridLineColor());
    field->setCaretmend(_caretmend);
    area->setInsets(horizontal, bottom);
    area->core()->content()->setBoldFont(font.bold());
    area->core()->content()->setFocusing(int(EditorSettings::optInt(QStringLiteral("WriteFocusing"), 0)));
    // The title is 8 pixels larger than the text and not bold, even when the text is: text of 18
    // gives a title of 26.
    QFont titleFont = font;
    titleFont.setPixelSize(size + 8);
    titleFont.setBold(false);
    area->titleField()->setFont(titleFont);
    // The title in the text's colour, its hint as faint as the text's.
    QPalette titlePalette = area->titleField()->palette();
    titlePalette.setColor(QPalette::Text, colors.text);
    titlePalette.setColor(QPalette::PlaceholderText, colors.hint);
    area->titleField()->setPalette(titlePalette);
}

// Builds, wires and styles the area of a session. The session is captured through a QPointer, so a
// callback that arrives after the session is gone does nothing to it.
InputArea *Editor::createArea(EditSession *session)
{
    InputAreaCore::Callbacks cb;
    QPointer<EditSession> s(session);
    cb.titleChanging = [s](const QString &title, bool byUser) {
        if (s)
            s->onTitleChanging(title, byUser);
    };
    cb.contentChange = [this, s](const TextEditingValue &o, const TextEditingValue &n, int words,
                           ContentChangeCause cause) {
        if (!s)
            return;
        // The session hears of a changing chapter only for causes that count as edits, while the
        // word count is passed on for the others too.
        if (isEditCause(cause))
            s->chapterChanging();
        s->onEditWordsChange(words);
        // Put off to the next turn of the event loop, so the controller reacts after the handling
        // of this change has returned. The values are captured by copy, and a destroyed editor
        // cancels the call.
        QTimer::singleShot(0, this, [this, o, n, cause] {
            if (_controller)
                _controller->afterContentChange(o, n, cause);
        });
    };
    cb.articleChange = [s](const QString &title, const QString &content) {
        if (s)
            s->onArticleChange(title, content);
    };
    cb.articleUpdate = [this, s](ArticleUpdate update) -> QCoro::Task<void> {
        // The editor can be destroyed while the session's work is awaited. The clock is its
        // member, so it is touched afterwards only if this pointer is still set.
        QPointer<Editor> self(this);
        if (s)
            co_await s->onArticleUpdate(update);
        if (self)
            self->_clock.commit(0);
    };
    cb.historyListener = [this](bool canUndo, bool canRedo) {
        if (_controller && _controller->historyListener())
            _controller->historyListener()(canUndo, canRedo);
    };
    auto *area = new InputArea(session, cb, _body);
    InputAreaCore *core = area->core();
    core->content()->setFormatterConfig(_controller);
    core->content()->setCheatMonitor(&_cheatMonitor);
    core->content()->setOnWriteWords([this](int delta, qint64) { _clock.onWords(delta); });
    // The two settings are read on each call, so a change to them applies to the next character
    // without a restyle.
    core->content()->setPairingCallback([](const QString &typed, std::optional<QChar> next) {
        return punctuationCompletion(typed, next,
            EditorSettings::optBool(QStringLiteral("SmartInput"), false),
            EditorSettings::optBool(QStringLiteral("PunctuationCompletion"), true));
    });
    connect(area->contentField(), &EditorEditableText::selectionWordsChanged, this, [this](int words) {
        if (_controller && _controller->selectChangeListener())
            _controller->selectChangeListener()(words);
    });
    styleArea(area);
    area->setEditable(_controller->isEditable());
    _stack->addWidget(area);
    _areas.insert(session, area);
    // Comes last, when the callbacks are wired, the style is set and inputFor already finds the
    // area.
    area->setup();
    return area;
}

void Editor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (FloatArea *card : std::as_const(_cards))
        card->onAvailableSizeChanged(_body->size());
}

void Editor::updateTabs()
{
    const QList<EditSession *> &tabs = _controller->tabs();
    // Filling the strip must not look like an action of the user, so its signals are held back
    // until this method returns. Tabs are added or removed at the end and then titled by position.
    QSignalBlocker block(_tabs);
    while (_tabs->count() > tabs.size())
        _tabs->removeTab(_tabs->count() - 1);
    while (_tabs->count() < tabs.size())
        _tabs->addTab(QString());
    for (int i = 0; i < tabs.size(); ++i)
        _tabs->setTabText(i, tabs[i]->initData.title);
    _tabs->setCurrentIndex(_controller->activeIndex());
    _tabs->setVisible(tabs.size() >= 2);
}

void Editor::updateCards()
{
    const QList<EditSession *> &floating = _controller->floating();
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (floating.contains(const_cast<EditSession *>(it.key()))) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = _cards.erase(it);
    }
    for (int i = 0; i < floating.size(); ++i) {
        FloatArea *card = _cards.value(floating[i], nullptr);
        if (!card) {
            card = new FloatArea(floating[i], _controller, i, _body);
            _cards.insert(floating[i], card);
            card->show();
        }
        // A single card gets no top state at all. With three cards the first two get false and the
        // last true, which matches the raising order below: the last one raised lies on top.
        card->setTop(floating.size() < 2 ? std::nullopt : std::optional<bool>(i == floating.size() - 1));
        card->raise();
    }
}

void Editor::updateState()
{
    if (!_controller)
        return;
    updateTabs();
    updateCards();
    const QList<EditSession *> sessions = _controller->sessions();
    for (auto it = _areas.begin(); it != _areas.end();) {
        if (sessions.contains(const_cast<EditSession *>(it.key()))) {
            ++it;
            continue;
        }
        InputArea *area = it.value();
        // The entry leaves the hash at once, so a session at the same address would get a new area
        // while this one is still saving.
        it = _areas.erase(it);
        _stack->removeWidget(area);
        area->hide();
        // The last change is saved before the area goes.
        [](QPointer<InputArea> a) -> QCoro::Task<void> {
            if (a)
                co_await a->core()->dispose();
            // The wait may outlast the editor, which would delete the area as its child, so the
            // pointer is checked a second time.
            if (a)
                a->deleteLater();
        }(area);
    }
    EditSession *previous = nullptr;
    if (auto *current = qobject_cast<InputArea *>(_stack->currentWidget()))
        previous = current->session();
    const int index = _controller->activeIndex();
    // No active tab: the hint is shown and no content change is reported.
    if (index < 0) {
        _stack->setCurrentWidget(_placeholder);
        return;
    }
    EditSession *active = _controller->tabs().at(index);
    InputArea *area = inputFor(active);
    if (!area)
        area = createArea(active);
    // The active session is already on screen, so its show and hide hooks and the report below are
    // not repeated.
    if (previous == active && _stack->currentWidget() == area)
        return;
    _stack->setCurrentWidget(area);
    // Showing the area posts its repaint for a later turn, which would then follow a frame already
    // on its way (and paint the text twice): it is marked now, so that frame paints it.
    QCoreApplication::sendPostedEvents(area->window(), QEvent::UpdateLater);
    active->onShowInputArea();
    if (previous && previous != active)
        previous->onHideInputArea();
    // The same value goes in as old and new, because the text did not change, only which text is
    // shown. It is copied now and delivered on the next turn.
    const TextEditingValue value = area->core()->content()->value();
    QTimer::singleShot(0, this, [this, value] {
        if (_controller)
            _controller->afterContentChange(value, value, ContentChangeCause::tabChange);
    });
}
