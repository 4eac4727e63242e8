#pragma once

#include "MediaPreviewOverlayComponent.h"
#include "../StandardButton.h"

namespace fervaline_engine { class SmartThumbnail; }

//==============================================================================
/**
    The strip under the project screen's media list that auditions the selected audio item: its
    waveform with a MediaPreviewOverlayComponent over it (press and drag to scrub, release to
    play) and a play button that starts or stops the preview and shows which it would do.

    Owned by the MediaListComponent, which hands it the selected item. Message thread only.
*/
class MediaPreviewView  : public juce::Component,
                          private juce::ChangeListener
{
public:
    MediaPreviewView();
    ~MediaPreviewView() override;

    /** Shows an audio item (a "wave" item whose file can be read); anything else, or null,
        clears the view. */
    void setItem (fervaline_engine::ProjectItem::Ptr);
    fervaline_engine::ProjectItem::Ptr getItem() const noexcept     { return item; }

    /** The overlay of the item shown, or null. */
    MediaPreviewOverlayComponent* getOverlay() const noexcept       { return overlay.get(); }
    StandardButton& getPlayButton() noexcept                        { return playButton; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updatePlayButton();
    juce::Rectangle<int> getWaveformArea() const;

    fervaline_engine::ProjectItem::Ptr item;
    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
    std::unique_ptr<MediaPreviewOverlayComponent> overlay;
    StandardButton playButton { TRANS ("Play"), StandardButton::plainButton, TRANS ("Play or stop a preview of this item") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaPreviewView)
};
