#pragma once

#include "module/open/open_api.h"

// The system's own account sign-in: not available on this platform.
class SystemOpenApi : public OpenApi
{
    Q_OBJECT

public:
    using OpenApi::OpenApi;

    QCoro::Task<LoginResult> login() override;
    QCoro::Task<> destroy() override;
};
