#pragma once

#include "module/write/write_feature.h"

#include <QWidget>

#include <memory>

// A built-in feature with a live toolbar icon, made from its registry identity.
class ActivityFeature
    : public WriteFeature
    , public WriteFeatureActivity
{
public:
    explicit ActivityFeature(const WriteFeature &identity)
        : WriteFeature(identity)
    { }

protected:
    // A new icon of the view type for the slot, built once from the page's data.
    template<typename View>
    static QWidget *buildView(const std::shared_ptr<Shortcut> &shortcut, QWidget *parent)
    {
        auto *view = new View(shortcut, parent);
        view->build();
        return view;
    }
};
