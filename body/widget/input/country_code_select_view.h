#pragma once

#include "tool/country/country_vo.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class SelectMenuPanel;

// The dialling-code picker in front of a phone-number field: "+" and the chosen code; a click opens
// the list of countries and regions (name and code), the chosen one marked. Until the list has
// loaded the menu is empty and the code is 86.
class CountryCodeSelectView : public QWidget
{
    Q_OBJECT

public:
    explicit CountryCodeSelectView(
        std::function<void(const CountryVo &)> onSelected, QWidget *parent = nullptr);

    const QList<CountryVo> &countries() const { return _countries; }
    int selectedIndex() const { return _selectedIndex; }
    int selectedCode() const { return _selectedCode; }
    QString anchorText() const;
    SelectMenuPanel *menu() const { return _menu; }
    // Chooses the entry as a tap on it does.
    void choose(int index);

signals:
    void countriesLoaded();

private:
    void applyTheme();

    std::function<void(const CountryVo &)> _onSelected;
    QList<CountryVo> _countries;
    int _selectedIndex = 0;
    int _selectedCode = 86;
    QLabel *_anchor;
    SelectMenuPanel *_menu;
};
