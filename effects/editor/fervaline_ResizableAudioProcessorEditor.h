#pragma once

#include "fervaline_FervalineAudioProcessorEditor.h"

namespace fervaline
{

//==============================================================================
/**
    Makes a suite editor resizable by a 15-pixel corner, within 670-1200 x 270-800, and keeps the
    size in the processor's state (`uiWidth`, `uiHeight`, without undo), so that the editor opens
    again at that size and the size travels with the saved state. A stored size outside the limits
    (a hand-edited or foreign state) is brought into them. The content is laid out at the full
    size, never scaled. Message thread only.
*/
class ResizableAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    /** Takes ownership of the content. */
    explicit ResizableAudioProcessorEditor (FervalineAudioProcessorEditor* content);
    ~ResizableAudioProcessorEditor() override;

    static constexpr int minimumWidth = 670, maximumWidth = 1200, minimumHeight = 270, maximumHeight = 800;
    static constexpr int cornerSize = 15;

    FervalineAudioProcessorEditor& getContent() noexcept    { return *content; }
    juce::ResizableCornerComponent& getResizer() noexcept   { return *resizer; }

    /** @internal */
    void resized() override;

private:
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<FervalineAudioProcessorEditor> content;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    bool scaleContent = false;
    int wrappedWidth = 0, wrappedHeight = 0;
    std::function<void (int, int)> sizeChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizableAudioProcessorEditor)
};

} // namespace fervaline
