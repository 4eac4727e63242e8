#pragma once

#include "../FilePreviewPlayer.h"
#include "../edit/sidebar/Thumbnail.h"

//==============================================================================
/**
    A small waveform of an audio file with a round play button over its middle, shown while
    the mouse is over it: the button plays the file through a preview player of its own, turns
    into a stop square while it plays, and the preview rewinds to the start once it has played
    to the end (looked at every 100 ms).

    The file is given through getThumbnail().setFile. Owned by the media list's Edit row.
    Message thread only.
*/
class AudioFileThumbnailPlayer  : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::ChangeListener,
                                  private juce::Timer
{
public:
    AudioFileThumbnailPlayer();
    ~AudioFileThumbnailPlayer() override;

    static constexpr int endCheckIntervalMs = 100;

    FilePreviewPlayer& getPlayer() noexcept             { return player; }
    Thumbnail& getThumbnail() noexcept                  { return thumbnail; }
    juce::ShapeButton& getPlayButton() noexcept         { return playButton; }
    juce::ShapeButton& getBackground() noexcept         { return backgroundButton; }

    /** Whether the button shows the stop square (else the play triangle). */
    bool isShowingStopShape() const noexcept            { return showingStop; }

    static juce::Path createPlayShape();
    static juce::Path createStopShape();

    /** The end check (public for tests). */
    void timerCallback() override;

    //==============================================================================
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseEnter (const juce::MouseEvent& e) override    { showButtonsIfMouseOver (e); }
    void mouseExit (const juce::MouseEvent& e) override     { showButtonsIfMouseOver (e); }

private:
    FilePreviewPlayer player;
    Thumbnail thumbnail { player };
    // Shape buttons of the toolkit's own: these take other colours when the mouse is over them.
    juce::ShapeButton backgroundButton { {}, {}, {}, {} }, playButton { {}, {}, {}, {} };
    const juce::Path playShape { createPlayShape() }, stopShape { createStopShape() };
    bool showingStop = false;

    void showButtonsIfMouseOver (const juce::MouseEvent&);
    void updatePlayShape();
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileThumbnailPlayer)
};
