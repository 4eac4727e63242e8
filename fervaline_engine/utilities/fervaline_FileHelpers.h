#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/*  File-kind tests by extension and unique file names. Free functions; any thread. */

bool isProjectFile (const juce::File&);     // ".fervaline"
bool isEditFile (const juce::File&);        // ".fervalineedit" or ".fvlnedit"
bool isArchiveFile (const juce::File&);     // ".fvlnarch"
bool isPresetFile (const juce::File&);      // ".fvlnpreset"
bool isMidiFile (const juce::File&);        // ".mid", ".rmi", ".rmid", ".midi"

/** True when the file's volume has less than 80 MiB free. */
bool isDiskSpaceLow (const juce::File&);

/** For an existing file, the first free sibling named with the next number: "Vocals.wav" gives
    "Vocals 1.wav", "Take #3.wav" gives "Take 4.wav". A file that does not exist, a folder or an
    empty path comes back unchanged. The name is made legal and stays in the file's folder. */
juce::File makeUniqueFilename (const juce::File&);

/** A new, unused file in the folder named by a random number followed by the name, with the
    extension. The name is made legal, so the file never lands outside the folder. */
juce::File createRandomlyNamedFile (const juce::File& folder, const juce::String& name, const juce::String& extension);

} // namespace fervaline_engine
