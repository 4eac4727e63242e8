#pragma once

#include "fervaline_Edit.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Reads an Edit's file and sets the document up from it: old layouts converted, the tempo and
    pitch sequences, the Edit's own settings, the master volume, racks, plug-in lists and tracks,
    with the defaults a new Edit gets. An unreadable file starts a new Edit and is kept aside
    before the first save over it.

    Made by the Edit's constructor for the load alone; it runs wherever the Edit is constructed,
    and leaves the message-thread part of loading to the Edit.
*/
class Edit::Loader
{
public:
    explicit Loader (Edit& e) : edit (e) {}

    void loadFromFile (const juce::File&);

    /** As loadFromFile, with the file already read by Edit::readFile. */
    void loadFromReadFile (const juce::File&, EditFileReader::Result);

private:
    Edit& edit;

    void initialise (juce::ValueTree);
    void initialiseTempoAndPitchSequence();
    void loadOldTimeSigInfo();
    void loadOldVideoInfo (const juce::ValueTree& view);
    void initialiseAutomationState();
    void resolveAutomationSources();
    void initialiseClickTrack();
    void initialiseMetadata();
    void initialiseMasterVolume();
    void initialiseTrackComps();
    void initialiseTracks();
    bool anyAudioClipUsesMelodyne() const;
    void removeZeroLengthClips();

    JUCE_DECLARE_NON_COPYABLE (Loader)
};

} // namespace fervaline_engine
