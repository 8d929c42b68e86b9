#pragma once

#include "edit_controller.h"
#include "editor_colors.h"
#include "module/editor/write_clock.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <optional>

class Caretmend;
class FloatArea;
class InputArea;
class QTabBar;

// The editor control of the writing page: the input area of the active session (or a hint when no
// session is open) and the writing clock.
class Editor : public QWidget
{
    Q_OBJECT

public:
    Editor(EditController *controller, WriteClock::SinkFactory sinkFactory = {}, QWidget *parent = nullptr);
    ~Editor() override;

    EditController *controller() const { return _controller; }
    WriteClock *writeClock() { return &_clock; }
    InputArea *inputFor(const EditSession *session) const;
    void setColors(const EditorColors &colors);
    // Set: title, text and hints take the theme's colours, not the author's chosen font colour (the
    // writing page sets it while the night theme shows its own background).
    void setThemeColour(bool themeColour);
    bool themeColour() const { return _themeColour; }
    // The colour the text is drawn in: the theme's or the author's.
    QColor textColour() const;
    void setFontFamily(const QString &family);
    // The shadow under the text (none: no shadow); every area follows at once.
    void setTextShadow(const std::optional<EditorColors::TextShadow> &shadow);
    // Reads the text settings again (size, colour, bold, spacing, margins, grid lines, focus mode,
    // justification) for every open area.
    void restyle();
    void setCaretmend(Caretmend *caretmend) { _caretmend = caretmend; }
    // Rebuilds from the controller's sessions.
    void updateState();
    void setEditable(bool editable);
    QString placeholderText() const { return _placeholder->text(); }
    // The writing page became visible or hidden; recorded for the writing statistics half a second later.
    void setPageVisible(bool visible);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    InputArea *createArea(EditSession *session);
    void listenPageVisible();
    void updateTabs();
    void updateCards();
    void styleArea(InputArea *area);

    QPointer<EditController> _controller;
    WriteClock _clock;
    QStackedLayout *_stack;
    QLabel *_placeholder;
    QHash<const EditSession *, InputArea *> _areas;
    QHash<const EditSession *, FloatArea *> _cards;
    QTabBar *_tabs;
    QWidget *_body;
    // Colours other than the theme's, given by the owner (none: the theme's, following every switch).
    std::optional<EditorColors> _colors;
    std::optional<EditorColors::TextShadow> _shadow;
    bool _themeColour = false;
    QString _fontFamily;
    QPointer<Caretmend> _caretmend;
    ArticleCheatMonitor _cheatMonitor;
    bool _pageVisible = true;
    QMetaObject::Connection _pageVisibleConnection;
};
