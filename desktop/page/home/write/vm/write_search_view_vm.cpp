/*
 * Links the find field to the editor's search in both directions. Typed text passes the throttle
 * and then run(), as do the move and replace steps; results come back through onSearchInfo, which
 * stores them and emits infoChanged.
 */
#include "write_search_view_vm.h"

#include "page/base_view_model.h"

WriteSearchViewVm::WriteSearchViewVm(std::shared_ptr<Search> search,
    std::function<void(const QString &)> onError, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , _search(std::move(search))
    , _onError(std::move(onError))
    , _throttle(
          throttleWindow, [this](const QString &text, bool) { run([this, text] { _search->search(text); }); },
          scheduler)
{
    if (_search)
        _search->setSearchView(this);
}

WriteSearchViewVm::~WriteSearchViewVm()
{
    // The search is shared and may outlive this object, so its pointer back here is cleared.
    if (_search)
        _search->setSearchView(nullptr);
}

void WriteSearchViewVm::inputKeyword(const QString &text)
{
    _throttle.inputValue(text);
}

void WriteSearchViewVm::moveLast()
{
    run([this] { _search->searchMoveLast(); });
}

void WriteSearchViewVm::moveNext()
{
    run([this] { _search->searchMoveNext(); });
}

void WriteSearchViewVm::replace(const QString &text)
{
    // The check uses the figures last reported, so a replace before the first result, when the
    // position is still 0, does nothing.
    if (canReplace())
        run([this, text] { _search->replace(text, false); });
}

void WriteSearchViewVm::replaceAll(const QString &text)
{
    if (canReplaceAll())
        run([this, text] { _search->replace(text, true); });
}

void WriteSearchViewVm::onSearchInfo(bool hasPrevious, bool hasNext, int position, int count)
{
    _hasPrevious = hasPrevious;
    _hasNext = hasNext;
    _current = position;
    _count = count;
    emit infoChanged();
}

QString WriteSearchViewVm::positionText() const
{
    if (_count < 0)
        return QStringLiteral("/");
    if (_count == 0)
        return QStringLiteral("0");
    return QString::number(_current) + QLatin1Char('/') + QString::number(_count);
}

void WriteSearchViewVm::run(const std::function<void()> &step)
{
    // The steps use _search without a check of their own, so this guard covers them. Exceptions
    // stop here and become text for _onError.
    if (!_search)
        return;
    try {
        step();
    } catch (...) {
        if (_onError)
            _onError(BaseViewModel::errorText(std::current_exception()));
    }
}
