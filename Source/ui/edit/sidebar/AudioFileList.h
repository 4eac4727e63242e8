#pragma once

#include "../FilePreviewSet.h"
#include "SidePanelListBoxWithRowCountBadge.h"

#include "PreviewPlaybackOptions.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>

#include <juce_gui_basics/juce_gui_basics.h>

class FilePreviewPlayer;
class LevelMeterComponent;
class PreviewVolComp;
class StandardButton;
class Thumbnail;

//==============================================================================
/**
    One folder's files and sub-folders as rows, with the preview strip below them: play, stop and
    options buttons, the selected file's description, its waveform, the preview level and meter.

    Selecting a playable file shows it and, with auto-play on, previews it 100 ms later (so that
    stepping through rows with the keys builds no preview per row); the previewed row carries a
    ring that shows the progress and starts or stops. Rows are dragged as a file list; a
    shift-drag carries the selection of every side panel. Opening a folder row sends its path as
    an action message.

    Owned by its page (the Files page); registered with the edit window's preview set while it
    lives. Message thread only.
*/
class AudioFileList  : public juce::Component,
                       public juce::ActionBroadcaster,
                       public FilePreviewSetCallback,
                       public juce::ListBoxModel,
                       private juce::Button::Listener,
                       private juce::MultiTimer,
                       private juce::ChangeListener
{
public:
    explicit AudioFileList (FilePreviewSet&);
    ~AudioFileList() override;

    class PreviewTransportComponent;
    class PreviewTransportHolder;

    enum TimerIds
    {
        autoPlayTimer = 1,
        endWatchTimer = 2
    };

    static constexpr int autoPlayDelayMs = 100;

    /** Shows a new set of rows (the same set again changes nothing). */
    void setFiles (const juce::Array<juce::File>&);
    const juce::Array<juce::File>& getFiles() const noexcept        { return files; }

    /** The file of the first selected row, or an empty one. */
    fervaline_engine::AudioFile getSelectedFile() const;

    /** The selected rows that can be placed in an Edit. */
    juce::Array<juce::File> getSelectedDraggableFiles() const;

    /** In row order, the selected rows' files that are playable audio, MIDI files or Edits. */
    static juce::Array<juce::File> filterDraggableFiles (const juce::Array<juce::File>&, const juce::SparseSet<int>& rows);

    /** A file with a path and a sample rate: one the player can play. */
    static bool isPlayable (const fervaline_engine::AudioFile&);

    /** The side-panel slot whose preview level this list plays at. */
    void setSlotIndex (int);

    void previewsChanged() override;
    void startPreview() override;
    void stopPreview() override;
    bool isPreviewing() override;

    /** Whether the player holds a preview. */
    bool hasPreview() const;

    //==============================================================================
    FilePreviewPlayer& getPlayer() const noexcept                   { return *player; }
    SidePanelListBoxWithRowCountBadge& getListBox() noexcept        { return listBox; }
    Thumbnail& getThumbnail() const noexcept                        { return *thumbnail; }
    PreviewTransportComponent& getTransportControl() const noexcept { return *transportControl; }
    PreviewVolComp& getVolumeControl() const noexcept               { return *volumeControl; }
    juce::Button& getPlayButton() const noexcept;
    juce::Button& getStopButton() const noexcept;
    juce::Button& getOptionsButton() const noexcept;
    const juce::Label& getDescriptionLine (int index) const noexcept  { return index == 0 ? firstLine : secondLine; }
    LevelMeterComponent* getLevelMeter() const noexcept             { return levelMeter.get(); }

    bool isAutoPlayOn() const noexcept                              { return options.autoPlay; }
    bool isLoopOn() const noexcept                                  { return options.loop; }

    /** The options menu and what its choices do (the ids of the menu's items). */
    juce::PopupMenu createOptionsMenu() const;
    void handleOptionsMenuResult (int);

    /** The right-click menu of a row and what its choices do. */
    juce::PopupMenu createRowMenu (int row) const;
    void handleRowMenuResult (int result, int row);

    using juce::MultiTimer::isTimerRunning;
    using juce::MultiTimer::getTimerInterval;
    void timerCallback (int timerID) override;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void resized() override;
    void lookAndFeelChanged() override;

private:
    //==============================================================================
    FilePreviewSet& previewSet;
    juce::Array<juce::File> files;
    SidePanelListBoxWithRowCountBadge listBox;
    std::unique_ptr<StandardButton> playButton, stopButton, optionsButton;
    juce::Label firstLine, secondLine;
    std::unique_ptr<FilePreviewPlayer> player;
    std::unique_ptr<PreviewTransportComponent> transportControl;
    std::unique_ptr<Thumbnail> thumbnail;
    std::unique_ptr<PreviewVolComp> volumeControl;
    juce::Component meterFrame;
    std::unique_ptr<LevelMeterComponent> levelMeter;
    PreviewPlaybackOptions options;

    void refreshPlayButton (bool startAutoPlay);
    void refreshDescription();
    void showPlayOrStopButton();
    void openRow (int row);
    void applyColours();
    void createLevelMeter();

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileList)
};

//==============================================================================
/**
    The ring at the right end of the previewed row: the preview's progress as an arc, with a
    play or stop sign; a press plays or stops. Only the square at the right end takes the mouse,
    so a click on the rest of the row selects it.
*/
class AudioFileList::PreviewTransportComponent  : public juce::Component,
                                                  private juce::Timer,
                                                  private juce::ChangeListener
{
public:
    PreviewTransportComponent (AudioFileList&, FilePreviewPlayer&);
    ~PreviewTransportComponent() override;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    AudioFileList& owner;
    FilePreviewPlayer& player;
    juce::Path playIcon, stopIcon;

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewTransportComponent)
};

//==============================================================================
/** The row component of the previewed row: it shows the list's ring over its whole area. */
class AudioFileList::PreviewTransportHolder  : public juce::Component
{
public:
    PreviewTransportHolder();

    void setComponent (PreviewTransportComponent*);
    void resized() override;

private:
    juce::Component::SafePointer<PreviewTransportComponent> transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewTransportHolder)
};
