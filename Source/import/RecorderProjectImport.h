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

/** Asks for a multitrack recorder's text project file and imports it into the Edit; a file that
    does not parse is reported in a warning box. */
void importTextRecorderProject (fervaline_engine::Edit&);

/** Shows the whole Edit and fits its tracks to the height of the tab that shows it, if any. */
void zoomToShowImportedEdit (fervaline_engine::Edit&);

/** More audio tracks than this never come from one recorder file: a count beyond it is a broken
    file, not a session. */
constexpr int maxRecorderTracks = 1024;

/** The largest recorder project file read (far above what a recorder writes). */
constexpr juce::int64 maxRecorderFileSize = 16 * 1024 * 1024;

/** The file a recorder's project names inside its folder, or File() when the name is empty, has a
    separator or "..", or starts with "~", so that outside text can never point elsewhere. */
juce::File findRecorderFile (const juce::File& recorderFolder, const juce::String& fileName);

/** Registers a recorder's audio file as an imported item of the Edit's project and puts a clip
    of it on the track. The file must lie directly in the recorder's folder (the names come from
    the recorder's file, so one that leads elsewhere is refused); it need not exist. False when
    no clip was made. */
bool insertRecorderClip (fervaline_engine::AudioTrack&, const juce::File& recorderFolder, const juce::File& audioFile,
                         const juce::String& clipName, double start, double length, double offset);
