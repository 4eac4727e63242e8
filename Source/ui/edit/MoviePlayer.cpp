/*
 * Maps a 0 to 1 volume to a level and a level to gain: 0.5 gives -5000, about 0.0032.
 */
#include "MoviePlayer.h"

int MoviePlayer::levelForVolume (float volume) noexcept
{
    if (volume >= 1.0f)
        return 0;

    if (volume <= 0.0f)
        return silentLevel;

    return juce::roundToInt (volume * 10000.0f - 10000.0f);
}

double MoviePlayer::gainForLevel (int level) noexcept
{
    if (level <= silentLevel)
        return 0.0;

    return std::pow (10.0, level / 2000.0);
}
