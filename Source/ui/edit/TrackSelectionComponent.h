#pragma once

#include "ToggleListBoxModel.h"
#include "../propertypanels/PropertyComp.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>

//==============================================================================
/**
    The "Tracks to Render" row of an Edit clip's render settings: the tracks of the clip's
    source Edit with a tick each, "S"/"SI" and "M" beside those soloed, solo-isolated or muted
    there, and a switch above that ticks all or none. Its value is the ticked tracks' ids joined
    by "|", in the order they were ticked.

    A property row over the Edit-clip panel's selection; without a summary of the source Edit it
    lists nothing. Message thread only.
*/
class TrackSelectionComponent  : public PropertyComp,
                                 private juce::Button::Listener,
                                 public ToggleListBoxModel
{
public:
    explicit TrackSelectionComponent (const fervaline_engine::SelectableList&);
    ~TrackSelectionComponent() override;

    void refresh() override;
    void resized() override;

    juce::ToggleButton& getAllOrNoneButton() noexcept                   { return allOrNone; }
    ToggleListBoxModel::ToggleListBoxComponent& getList() noexcept      { return *list; }
    const juce::Array<fervaline_engine::ProjectItemID>& getSelectedIds() const noexcept   { return selectedIds; }

    //==============================================================================
    int getNumRows() override;
    juce::String getItemName (int row) override;
    void toggleItem (int row) override;
    bool isItemTicked (int row) override;
    void paintItemExtra (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

private:
    juce::ToggleButton allOrNone;
    std::unique_ptr<ToggleListBoxModel::ToggleListBoxComponent> list;
    juce::Array<fervaline_engine::ProjectItemID> selectedIds;

    fervaline_engine::EditClip::SourceInfo::Ptr getSourceInfo() const;
    int getTrackIndex (int row) const;
    void writeIds (const juce::Array<fervaline_engine::ProjectItemID>&);
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSelectionComponent)
};
