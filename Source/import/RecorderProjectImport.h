#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{
    class AudioTrack;
    class Edit;
}

//==============================================================================
/*
    The commands that bring a hardware recorder's project into the open Edit, and what the
    recorder importers share. Message thread.
*/

/** Asks for a hard-disk recorder's ".prj" file and imports it into the Edit; a file that does
    not parse is reported in a warning box. */
void importHDRProject (fervaline_engine::Edit&);

/** Asks for a multitrack recorder's project file and imports it into the Edit; a file that does
    not parse is reported in a warning box. */
void importRADARProject (fervaline_engine::Edit&);

/** Shows the whole Edit and fits its tracks to the height of the tab that shows it, if any. */
void zoomToShowImportedEdit (fervaline_engine::Edit&);

/** Registers a recorder's audio file as an imported item of the Edit's project and puts a clip
    of it on the track. The file must lie inside the recorder's folder (the names come from the
    recorder's file, so a name that climbs out of it is refused); it need not exist. False when
    no clip was made. */
bool insertRecorderClip (fervaline_engine::AudioTrack&, const juce::File& recorderFolder, const juce::File& audioFile,
                         const juce::String& clipName, double start, double length, double offset);
