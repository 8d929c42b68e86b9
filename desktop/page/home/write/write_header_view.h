#pragma once

#include "tool/resource/app_font_manager.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;

// The header's text-format choosers: write font, font size, letter spacing and line spacing, bordered
// unless a background is chosen. Empty and hidden while the top bar ("DisplayTopBar") is off.
class WriteHeaderView : public QWidget
{
    Q_OBJECT

public:
    // `onSettingChanged`: a chooser stored a new value.
    WriteHeaderView(bool hasBackground, std::function<void()> onSettingChanged, QWidget *parent = nullptr);

    // Builds the choosers again when the settings they show changed; true when it did.
    bool refresh(bool hasBackground);
    bool hasChoosers() const { return _hasChoosers; }

private:
    void build(bool hasBackground);
    void clear();
    static QString choosersFrom(bool hasBackground);
    // Stores the chosen write font, then the page takes it.
    static QCoro::Task<> storeWriteFont(QPointer<WriteHeaderView> view, FontInfo font, bool hasBackground);
    // A chooser stored its value: the page takes it, without rebuilding this row.
    void stored(bool hasBackground);

    QHBoxLayout *_row;
    std::function<void()> _onSettingChanged;
    AppFontManager _fontManager;
    bool _hasChoosers = false;
    // What the shown choosers were built from (top bar, background, write font, the three values).
    QString _builtFrom;
};
