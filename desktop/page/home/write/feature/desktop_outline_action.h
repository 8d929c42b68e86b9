#pragma once

#include "module/write/engine/outline_action_delegate.h"

// The outline hooks of the writing page: showing an outline's information and exporting an outline
// only check that an outline is open; this page adds nothing.
class DesktopOutlineAction : public OutlineActionDelegate
{
};
