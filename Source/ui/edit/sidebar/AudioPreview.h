#pragma once

#include "PreviewComponent.h"
#include "PreviewPlaybackOptions.h"
#include "ui/FramedComponent.h"
#include "ui/edit/FilePreviewSet.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>

class FilePreviewPlayer;
class LevelMeterComponent;
class PreviewVolComp;
class StandardButton;
class Thumbnail;

//==============================================================================
/**
    The search page's preview of a loop: its file's description, waveform and play position,
    play, stop and the playback options, the slot's preview level and a meter of the preview's
    output. With auto-play on, a new file starts at once. It is one of the edit window's
    previews, so "Play all" and "Stop all" reach it, and it stops itself when laid out hidden.

    Owned by the preview strip; registered with the preview set while it lives. Message thread.
*/
class PreviewComponent::AudioPreview  : public juce::Component,
                                        public FilePreviewSetCallback,
                                        private juce::Button::Listener,
                                        private juce::MultiTimer,
                                        private juce::ChangeListener
{
public:
    AudioPreview (FilePreviewSet&, int slotIndex);
    ~AudioPreview() override;

    enum TimerIds
    {
        endWatchTimer = 2
    };

    /** Shows the file (an empty one clears the preview) and, with auto-play on, plays it. */
    void setFile (const juce::File&);
    const fervaline_engine::AudioFile& getFile() const noexcept     { return file; }

    void startPreview() override;
    void stopPreview() override;
    bool isPreviewing() override;
    void previewsChanged() override;

    /** The options menu's choices (PreviewPlaybackOptions::MenuItem). */
    juce::PopupMenu createOptionsMenu() const                       { return options.createMenu(); }
    void handleOptionsMenuResult (int);

    FilePreviewPlayer& getPlayer() const noexcept                   { return *player; }
    Thumbnail& getThumbnail() const noexcept                        { return *thumbnail; }
    PreviewVolComp& getVolumeControl() const noexcept               { return *volume; }
    juce::Button& getPlayButton() const noexcept;
    juce::Button& getStopButton() const noexcept;
    juce::Button& getOptionsButton() const noexcept;
    const juce::Label& getDescriptionLine (int index) const noexcept  { return index == 0 ? firstLine : secondLine; }
    LevelMeterComponent* getLevelMeter() const noexcept             { return levelMeter.get(); }
    FramedComponent& getMeterFrame() noexcept                       { return meterFrame; }

    using juce::MultiTimer::isTimerRunning;
    void timerCallback (int timerID) override;

    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    FilePreviewSet& previewSet;
    std::unique_ptr<StandardButton> playButton, stopButton, optionsButton;
    juce::Label firstLine, secondLine;
    std::unique_ptr<FilePreviewPlayer> player;
    std::unique_ptr<Thumbnail> thumbnail;
    std::unique_ptr<PreviewVolComp> volume;
    std::unique_ptr<LevelMeterComponent> levelMeter;
    FramedComponent meterFrame;
    PreviewPlaybackOptions options;
    fervaline_engine::AudioFile file;

    bool isPlayable() const;
    void updateButtons();
    void showPlayOrStopButton();

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPreview)
};
