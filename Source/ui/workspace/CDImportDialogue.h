#pragma once

#include "CDTrackComp.h"
#include "RipTask.h"
#include "../SimpleDialogBox.h"

#include <memory>

//==============================================================================
/**
    The panel row "Tracks" of the CD import dialog: the track list in a viewport, with a hint to
    click until the user has.
*/
class CDPropertyComp  : public PropertyComp
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CDPropertyComp>;

    CDPropertyComp (fervaline_engine::CdReader&, const fervaline_engine::SelectableList&);
    ~CDPropertyComp() override;

    CDTrackComp& getTrackList() noexcept            { return trackList; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    juce::Viewport viewport;
    CDTrackComp trackList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CDPropertyComp)
};

//==============================================================================
/** The panel row "Vol": the fader of preview slot 0's level. */
class PreviewVolPropComp  : public PropertyComp
{
public:
    explicit PreviewVolPropComp (const fervaline_engine::SelectableList&);
    ~PreviewVolPropComp() override;

    void resized() override;

private:
    std::unique_ptr<juce::Component> fader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewVolPropComp)
};

//==============================================================================
/**
    Shows the tracks of the disc in a chosen CD drive, previews them and copies the marked
    ranges into a project ("Start Recording", through RipTask). It follows the drives and the
    disc on a timer: a changed drive list, another drive chosen or another disc (by its disc ID)
    rebuilds the rows; without a drive it says so.

    Opened by launch from the import menu; deletes itself when closed or when the copy starts.
    The items of the copied tracks go to the results, which the dialog shares with the copy
    that outlives it. Message thread only.
*/
class CDImportDialogue  : public SimpleDialogBox,
                          private juce::Timer
{
public:
    CDImportDialogue (fervaline_engine::Project&, std::shared_ptr<ImportResults>);
    ~CDImportDialogue() override;

    /** Opens a dialog on the project; refuses a read-only project with a message. */
    static void launch (fervaline_engine::Project&);

    //==============================================================================
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    void closeButtonPressed() override;

    /** Brings the dialog in step with the drives and the disc (the timer calls it). */
    void timerCallback() override;

    /** The track list now shown, or null. */
    CDTrackComp* getTrackList() const noexcept;

    const juce::String& getStatusText() const noexcept         { return statusText; }
    const juce::StringArray& getDriveNames() const noexcept     { return driveNames; }
    int getSelectedDrive() const noexcept                       { return selectedDrive; }

    /** The ranges "Start Recording" would copy: the marked ranges of the audio rows, ordered. */
    static juce::Array<RipTask::TrackRange> getRangesToRip (const CDTrackComp&);

private:
    fervaline_engine::Project::Ptr project;
    std::shared_ptr<ImportResults> results;
    int selectedDrive = 0, openDrive = -1;
    std::unique_ptr<fervaline_engine::CdReader> reader;
    int shownDiscId = -1;
    juce::StringArray driveNames;
    juce::String statusText;
    CDPropertyComp::Ptr trackList;

    void clearPanel();
    void dropReader();
    void rebuildPanel();
    void updateStatusText();
    void startRecording();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CDImportDialogue)
};
