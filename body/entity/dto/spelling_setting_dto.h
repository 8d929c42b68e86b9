#pragma once

// The player's lobby setting of the word race.
struct SpellingSettingDto
{
    bool autoLeave = false;
};
