#pragma once

#include "native_feature.h"

// 分割线: inserts a divider line at the caret (also the divider key of the editor).
class WriteInsertDivider : public NativeFeature
{
public:
    using NativeFeature::NativeFeature;
    QCoro::Task<void> runDirect() override;

    // The caret test, then the divider of the layout settings at the caret.
    static QCoro::Task<void> insertDivider();
    // The line break ("\n" and keepLine more when above 0), then "　　" when indenting, 54 "-", the
    // break again and "　　" when indenting.
    static QString dividerText(int keepLine, bool indent);
};
