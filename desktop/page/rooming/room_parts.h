#pragma once

#include "widget/display/themed_text.h"

// Small pieces the write-room dialogs share.
namespace RoomParts {

using ThemedText::divider;
using ThemedText::text;

} // namespace RoomParts
