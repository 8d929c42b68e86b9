#pragma once

#include "util/argument_error.h"

// The sync engine refuses a change naming a book or volume that a sync deleted meanwhile with an
// argument error naming the key ("bookId", "volumeId"). Raises the managers' own words for it
// instead; any other argument error goes on as it is.
[[noreturn]] void raiseOwnerRefusal(const ArgumentError &error);
