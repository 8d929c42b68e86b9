#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QToolButton;
class WriteSensitiveBadge;

// The centre of the writing page, a stack whose pieces are placed from one another: the editor;
// the find bar above it; the footer at the bottom; the bottom panel (quick-input strip or
// proof-reading panel) on the footer with a line over it; the sensitive-word badge; the guide tip;
// and the buttons that bring back a hidden side column. The bars reach 10 pixels under a shown side
// column's divider.
class WriteCenterArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int footerHeight = 48;
    static constexpr int findHeight = 48;
    static constexpr int quickInputHeight = 41;
    static constexpr int sideInset = 10;

    explicit WriteCenterArea(QWidget *parent = nullptr);

    void setEditor(QWidget *editor);
    void setFooter(QWidget *footer);
    // The find bar (none: hidden); the old one is deleted.
    void setFindBar(QWidget *findBar);
    QWidget *findBar() const { return _findBar; }
    QWidget *bottomPanel() const { return _bottom; }
    // The bottom panel and its height (none: no panel); the old one is deleted.
    void setBottomPanel(QWidget *panel, int height);
    // Gives up the bottom panel without deleting it (none left: no panel) and answers it.
    QWidget *takeBottomPanel();
    void setSideColumns(bool contentsShown, bool pluginShown);
    void setHasBackground(bool hasBackground);
    // The badge of marked sensitive words (none or 0: hidden).
    void setSensitiveCount(std::optional<int> count);
    // The one-time guide tip (none: hidden); the old one is deleted.
    void setGuideTip(QWidget *tip);
    QWidget *guideTip() const { return _guide; }
    // The collapse buttons of the hidden columns, shown at the edges (none: that column is shown and
    // its button sits on its divider). Given ones become children of the area.
    void setToggles(QToolButton *contents, QToolButton *plugin);
    // Bottom offset of the collapse buttons: 139 proof-reading, 105 quick-input strip, 65 otherwise.
    void setToggleOffset(int offset);

    WriteSensitiveBadge *sensitiveBadge() const { return _badge; }
    // The write room's progress over the footer, none outside a stay.
    QWidget *roomProgress() const { return _roomProgress; }
    QRect editorGeometry() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void refreshRoomProgress();

    QPointer<QWidget> _editor;
    QPointer<QWidget> _footer;
    QPointer<QWidget> _findBar;
    QPointer<QWidget> _bottom;
    QPointer<QWidget> _guide;
    QPointer<QWidget> _roomProgress;
    int _bottomHeight = 0;
    QWidget *_line;
    WriteSensitiveBadge *_badge;
    QPointer<QToolButton> _contentsToggle;
    QPointer<QToolButton> _pluginToggle;
    bool _contentsShown = true;
    bool _pluginShown = true;
    bool _hasBackground = false;
    int _toggleOffset = 65;
};
