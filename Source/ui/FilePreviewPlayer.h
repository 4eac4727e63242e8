#pragma once

#include <juce_events/juce_events.h>

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
    class TransportControl;
}

//==============================================================================
/**
    Plays one audio (or MIDI) file through a preview Edit of its own, at the preview level of a
    side-panel slot. Given an Edit to match, the preview follows its tempo and key (the user
    setting "loopPreviewMode"), feeds its shared level meter and, with "loopPreviewsSynced" on,
    starts in step with it, or with the preview that joined synchronised playback first.

    Every change of loaded state, play state and position made through the player sends a
    change message (delivered asynchronously: read the player afresh). The player registers
    itself with the PreviewManager for its life, which stops it with all others.

    Owned by the component that previews (file lists, the search preview, the media overlay).
    Message thread only.
*/
class FilePreviewPlayer  : public juce::ChangeBroadcaster
{
public:
    FilePreviewPlayer();
    ~FilePreviewPlayer() override;

    //==============================================================================
    /** Loads the file into a new preview Edit and plays it. The Edit to match may be null (no
        tempo, key, meter or sync link). A file that gives no preview leaves the player empty. */
    void loadFile (const juce::File&, bool loop, fervaline_engine::Edit* editToMatch, int previewSlot);

    /** Stops and discards the preview; the current file is then empty. */
    void unloadFile();

    /** Start or stop the preview where it stands. */
    void play();
    void stop();

    void setPosition (double seconds);

    /** Moves to min (proportion, 1) times the loop end; nothing while empty. */
    void setPositionAsProportion (double proportion);

    /** Loops between the preview's marks; switching it on past the loop end plays again. */
    void setLooping (bool);

    /** Scrubbing: the transport plays the position as it is dragged. */
    void setUserDragging (bool);

    //==============================================================================
    /** The position over the loop end (the later mark), 0..1; 0 while empty. */
    double getProportion() const;
    double getPosition() const;
    bool isPlaying() const;
    bool isLooping() const;
    juce::File getCurrentFile() const                               { return currentFile; }

    /** The preview Edit and its transport while a file is loaded, else null. */
    fervaline_engine::Edit* getPreviewEdit() const noexcept         { return previewEdit.get(); }
    fervaline_engine::TransportControl* getTransport() const noexcept  { return transport; }

private:
    //==============================================================================
    std::unique_ptr<fervaline_engine::Edit> previewEdit;
    fervaline_engine::EditViewState* viewState = nullptr;
    fervaline_engine::TransportControl* transport = nullptr;
    juce::File currentFile;

    double getLoopEnd() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePreviewPlayer)
};
