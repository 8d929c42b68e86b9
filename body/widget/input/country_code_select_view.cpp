/*
 * Shows the chosen dialling code as the anchor of a drop-down menu and fills that menu from a list
 * loaded by a coroutine. Menu items are plain indexes into _countries: the formatters turn an
 * index into texts, and a click passes it to choose, which updates the state and the anchor and
 * then calls the owner's callback. Loading the list changes neither the selected index nor the
 * code.
 */
#include "widget/input/country_code_select_view.h"

#include "tool/country/country_code_utils.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/select_menu_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

CountryCodeSelectView::CountryCodeSelectView(
    std::function<void(const CountryVo &)> onSelected, QWidget *parent)
    : QWidget(parent)
    , _onSelected(std::move(onSelected))
{
    // 40 for the menu plus the 16 of left margin set on the layout below.
    setFixedWidth(40 + 16);
    _anchor = new QLabel;
    SelectMenuOptions options;
    options.width = 301;
    options.supportTwoText = true;
    options.itemFormatter = [this](const QVariant &item) {
        const int index = item.toInt();
        return index >= 0 && index < _countries.size() ? _countries.at(index).name : QString();
    };
    options.secondItemFormatter = [this](const QVariant &item) {
        const int index = item.toInt();
        return index >= 0 && index < _countries.size() ? QString::number(_countries.at(index).code)
                                                       : QString();
    };
    options.firstStyle = [] { return themes::headline6().copyWith(13); };
    options.secondStyle = [] { return themes::headline6().copyWith(13); };
    // The menu's data coroutine and the loader's callback could run after the view is gone, so
    // both hold a guarded pointer and test it before use.
    QPointer<CountryCodeSelectView> self(this);
    _menu = new SelectMenuPanel(
        _anchor,
        [self]() -> QCoro::Task<SelectMenuData> {
            SelectMenuData data;
            if (!self)
                co_return data;
            // Read when the coroutine runs, so the mark and the items reflect the state at that
            // moment.
            data.selectedIndex = self->_selectedIndex;
            for (int i = 0; i < self->_countries.size(); ++i)
                data.items << i;
            co_return data;
        },
        QPointF(-17, 22), [this](const QVariant &item) { choose(item.toInt()); },
        MenuPosition::bottomAlignLeft, options);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 0, 0);
    layout->addWidget(_menu);
    applyTheme();
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] { applyTheme(); });
    detachLogged(CountryCodeUtils::loadCountryData([self](const QList<CountryVo> &countries) {
        if (!self)
            return;
        self->_countries.append(countries);
        emit self->countriesLoaded();
    }),
        QStringLiteral("CountryCodeSelectView.loadCountryData"));
}

QString CountryCodeSelectView::anchorText() const
{
    return QStringLiteral("+") + QString::number(_selectedCode);
}

void CountryCodeSelectView::choose(int index)
{
    // While the list is still empty this rejects every index, so _onSelected cannot be called
    // before entries exist.
    if (index < 0 || index >= _countries.size())
        return;
    _selectedIndex = index;
    _selectedCode = _countries.at(index).code;
    applyTheme();
    // Called last, so the owner already sees the new code and anchor text; choosing the same entry
    // again calls it again.
    if (_onSelected)
        _onSelected(_countries.at(index));
}

void CountryCodeSelectView::applyTheme()
{
    const TextStyle style = themes::headline5().copyWith(13, themes::colorPrimary());
    _anchor->setFont(style.font());
    QPalette palette = _anchor->palette();
    palette.setColor(QPalette::WindowText, style.color);
    _anchor->setPalette(palette);
    _anchor->setText(anchorText());
}
