#pragma once

#include "../FilePreviewPlayer.h"
#include "../StandardButton.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The panel a file dialog shows beside its list: describes the selected audio file (sample rate,
    bit depth, channels, loop information) and plays it through a small preview Edit of its own,
    on request or at once when the file is selected ("Auto-play", the user setting
    "audioPreviewAutoPlay"), at the preview level of slot 0. Opening it stops every Edit that
    plays, so that nothing else sounds while a dialog is open.

    Made and owned by the code that opens the dialog, which deletes it when the dialog has
    closed; deleting it ends the preview. Message thread only.
*/
class AudioFilePreviewComponent  : public juce::FilePreviewComponent,
                                   private juce::Button::Listener,
                                   private juce::Timer
{
public:
    AudioFilePreviewComponent();
    ~AudioFilePreviewComponent() override;

    //==============================================================================
    void selectedFileChanged (const juce::File&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The preview Edit while one exists (the last file played). */
    fervaline_engine::Edit* getPreviewEdit() const noexcept     { return player.getPreviewEdit(); }
    FilePreviewPlayer& getPlayer() noexcept                     { return player; }
    bool isPlaying() const;

    StandardButton& getPlayButton() noexcept                    { return playButton; }
    StandardButton& getAutoPlayButton() noexcept                { return autoPlayButton; }
    juce::Label& getDescription() noexcept                      { return description; }

    /** Updates the buttons from the transport: timerCallback, public for tests. */
    void timerCallback() override;

private:
    //==============================================================================
    void buttonClicked (juce::Button*) override;
    void startPlaying();

    fervaline_engine::AudioFile file;
    juce::Label description;
    StandardButton playButton { TRANS ("Play"), 3, TRANS ("Play or stop the currently selected file") };
    StandardButton autoPlayButton { TRANS ("Auto-play"), 3, TRANS ("Automatically play a file when it is selected") };
    bool playable = false;
    FilePreviewPlayer player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePreviewComponent)
};
