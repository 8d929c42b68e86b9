#pragma once

#include "module/write/write_feature.h"

// 界面设置: takes the keyboard from the editor, shows the write-setting dialog on its first tab and,
// once it is closed, rebuilds the writing page whose toolbar built the feature's button last.
class WriteOpenWriteSetting
    : public WriteFeature
    , public ScriptStateful
{
public:
    explicit WriteOpenWriteSetting(const WriteFeature &identity)
        : WriteFeature(identity)
    { }

    QCoro::Task<void> runDirect() override;
};
