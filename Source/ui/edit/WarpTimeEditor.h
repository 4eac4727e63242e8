#pragma once

#include "ClipEffectEditor.h"
#include "WarpTimeComponent.h"

namespace fervaline_engine { class WarpTimeEffect; }

//==============================================================================
/**
    The row of a warp-time effect: the warp-time editor over the row, showing the effect's input
    in the row's source time (it draws the waveform itself) and editing the effect's markers.
    Message thread only.
*/
class WarpTimeEditor  : public ClipEffectEditor
{
public:
    explicit WarpTimeEditor (fervaline_engine::WarpTimeEffect&);
    ~WarpTimeEditor() override;

    WarpTimeComponent& getWarpTimeComponent() const noexcept   { return *warpTimeComponent; }

    bool shouldDrawThumbnail() override                        { return false; }
    void setSourceTimeRange (juce::Range<double>) override;
    void thumbnailChanged() override;
    void resized() override;

    //==============================================================================
    /** A row's context: see-through, a thin marker strip, no bars, no scrolling; snapping on
        the grid of the edit window holding the row. */
    class ClipEffectWarpTimeComponentViewContext  : public WarpTimeComponent::ViewContext
    {
    public:
        explicit ClipEffectWarpTimeComponentViewContext (fervaline_engine::AudioClipBase&);

        juce::Colour getBackgroundColour() override;
        juce::Colour getWaveformColour() override;
        juce::Colour getMarkerStripColour() override;
        int getMarkerStripHeight() override                 { return 14; }
        int getMarkerSize() override                        { return 10; }
        bool showTimeBar() override                         { return false; }
        bool showZoomBar() override                         { return false; }
        bool shouldSaveViewState() override                 { return false; }
        bool showEditMenuOnRightClick() override            { return false; }
        bool canScroll() override                           { return false; }
        double getSnappedTime (juce::Component&, double time, bool invertSnap) override;
        bool isLeftChannelShown() override                  { return true; }
        bool isRightChannelShown() override                 { return true; }

    private:
        // Counted: the row may still paint once while its clip is being deleted.
        juce::ReferenceCountedObjectPtr<fervaline_engine::AudioClipBase> clip;
    };

private:
    std::unique_ptr<WarpTimeComponent> warpTimeComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimeEditor)
};
