#pragma once

#include "StripLabel.h"
#include "TrackItemComponent.h"

#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>

//==============================================================================
/**
    The component of a group of clips. On a clip track it is a labelled group ("Group (3
    clips)") over its members; on a folder track a summary: one row per audio track of the folder,
    with a bar where each member (or nested group) lies. Its bar moves the group with its
    members; on a folder track only in time.

    Made by the TrackItemComponentManager. Message thread only.
*/
class CollectionClipStrip  : public TrackItemComponent,
                             public juce::TooltipClient
{
public:
    CollectionClipStrip (fervaline_engine::CollectionClip&, fervaline_engine::SelectionManager&);
    ~CollectionClipStrip() override;

    fervaline_engine::CollectionClip& getCollection() const noexcept    { return *collection; }
    bool isOnFolderTrack() const;

    /** The label text on a clip track. */
    juce::String getGroupText() const;

    /** The rows of the folder summary, in the strip's coordinates, with their colours. */
    struct SummaryBar
    {
        juce::Rectangle<int> area;
        juce::Colour colour;
    };

    std::vector<SummaryBar> getSummaryBars() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void showButtons() override;
    void updatePosition (TrackItemHolder&) override;
    juce::String getTooltip() override;

private:
    fervaline_engine::CollectionClip::Ptr collection;
    std::unique_ptr<StripLabel> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionClipStrip)
};
