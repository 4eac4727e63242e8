#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FilePreviewSet;

//==============================================================================
/**
    The strip under the search page's results that previews the selected item: an AudioPreview
    (the loop's file through a preview player) for a loop, a PresetPreview (description, the
    chain, live preview and apply) for a preset or a plug-in. It holds one of them at a time,
    made when an item of its kind is shown, and it fills the strip.

    Owned by the search page. Message thread only.
*/
class PreviewComponent  : public juce::Component
{
public:
    /** Starts with an empty loop item: an audio preview without a file. */
    explicit PreviewComponent (FilePreviewSet&);
    ~PreviewComponent() override;

    class AudioPreview;
    class PresetPreview;

    /** Shows the item: a LOOP in the audio preview (a file that is not there keeps the one
        shown), a PRESET or PLUGIN in the preset preview; anything else (a header row) empties
        whichever preview there is. */
    void setItem (const juce::ValueTree&);

    /** The side-panel slot whose preview level previews made from now on play at. */
    void setSlotIndex (int);

    AudioPreview* getAudioPreview() const noexcept      { return audioPreview.get(); }
    PresetPreview* getPresetPreview() const noexcept    { return presetPreview.get(); }

    /** @internal */
    void resized() override;

private:
    FilePreviewSet& previewSet;
    std::unique_ptr<AudioPreview> audioPreview;
    std::unique_ptr<PresetPreview> presetPreview;
    int slotIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewComponent)
};
