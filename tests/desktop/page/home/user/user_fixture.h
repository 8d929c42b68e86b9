#pragma once

#include "testkit/account/sign_in_fixture.h"

using UserFixture = SignInFixture;
