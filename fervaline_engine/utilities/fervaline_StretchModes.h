#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/** The time-stretch modes. Clips, plug-ins and settings store them as these numbers, which are
    part of the file format and never change; 1 to 4 were older modes that now mean elastiquePro.
    The time-stretch adapter knows them as TimeStretcher::Mode. */
enum class StretchMode
{
    disabled            = 0,
    melodyne            = 5,    // played through an ARA plug-in, not through a stretcher
    elastiquePro        = 6,
    elastiqueEfficient  = 7,
    elastiqueMobile     = 8,
    elastiqueMonophonic = 9
};

/*  Names of the modes, shared by the time-stretch adapter and the clip and plug-in panels so that
    one mode never has two names. Message thread for the names. */

/** The shown name of modes 5 to 9, else empty. */
juce::String getStretchModeName (int mode);

/** The four stretcher names, then the ARA mode's name when wanted and such a plug-in is known. */
juce::StringArray getStretchModeNames (bool leaveOutMelodyne);

/** The mode number of a name from getStretchModeNames (false); 0 for any other text. */
int getStretchModeFromName (const juce::String& name);

bool isMelodyneMode (int mode) noexcept;

/** 6 for the old modes 1 to 4, every other mode unchanged. */
int upgradeStretchMode (int mode) noexcept;

/** Installed by the plug-in manager: whether it knows a plug-in that can stretch clips through
    ARA. Without one, mode 5 is never offered. */
void setMelodyneAvailabilityCheck (std::function<bool()>);

} // namespace fervaline_engine
