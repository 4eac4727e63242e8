#pragma once

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>

#include <juce_gui_basics/juce_gui_basics.h>

class FilePreviewPlayer;
namespace fervaline_engine { class SmartThumbnail; }

//==============================================================================
/**
    The waveform of the file a preview player plays or is about to play, with a play head while
    the player plays that file. A press moves the preview there and holds it (scrubbing) until
    the mouse is released.

    Owned by the page that owns the player, which must outlive it. Message thread only.
*/
class Thumbnail  : public juce::Component,
                   private juce::ChangeListener,
                   private juce::Timer
{
public:
    explicit Thumbnail (FilePreviewPlayer&);
    ~Thumbnail() override;

    /** Shows the file's waveform; an empty file clears it. */
    void setFile (const fervaline_engine::AudioFile&);

    /** The shown file, or an empty one. */
    fervaline_engine::AudioFile getFile() const;

    const juce::DrawableRectangle& getPlayHead() const noexcept     { return playHead; }

    /** Where the play head stands for a progress (0..1) in a thumbnail of that size. */
    static juce::Rectangle<float> getPlayHeadArea (double proportion, int width, int height);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

private:
    FilePreviewPlayer& player;
    std::unique_ptr<fervaline_engine::SmartThumbnail> waveform;
    juce::DrawableRectangle playHead;

    void updatePlayHead();
    void moveTo (const juce::MouseEvent&);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumbnail)
};
