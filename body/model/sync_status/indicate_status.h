#pragma once

#include "module/write/session/indicate_status.h"

#include <QString>

// The save state of the chapter or outline open in the editor: the open book's one enumeration.
QString indicateStatusName(IndicateStatus status);
