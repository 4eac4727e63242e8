#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_engine
{

/*  Names and numbers of the time-stretch modes. The numbers are stored with clips and settings
    and never change: 0 none, 5 Melodyne, 6 to 9 the stretcher's Pro, Efficient, Mobile and
    Monophonic variants; 1 to 4 are older numbers that now mean 6. Message thread for the names. */

enum StretchModeNumber
{
    stretchModeDisabled     = 0,
    stretchModeMelodyne     = 5,
    stretchModePro          = 6,
    stretchModeEfficient    = 7,
    stretchModeMobile       = 8,
    stretchModeMonophonic   = 9
};

/** The time-stretch adapter's shown name for modes 5 to 9, else empty. */
juce::String getStretchModeName (int mode);

/** The four stretcher names, then the ARA mode's name when wanted and such a plug-in is known. */
juce::StringArray getStretchModeNames (bool leaveOutMelodyne);

/** The mode number of a name from getStretchModeNames (false); 0 for any other text. */
int getStretchModeFromName (const juce::String& name);

bool isMelodyneMode (int mode) noexcept;

/** 6 for the old modes 1 to 4, every other mode unchanged. */
int upgradeStretchMode (int mode) noexcept;

/** Installed by the plug-in manager: whether it knows a plug-in whose name contains "Melodyne".
    Without one, Melodyne is never offered. */
void setMelodyneAvailabilityCheck (std::function<bool()>);

} // namespace fervaline_engine
