/*
 * Keeps the ticks for a source Edit's tracks in step with one property string. The string is the
 * master copy: refresh parses it into selectedIds, and ticks are drawn from that cache. A row
 * click or the all/none switch builds a new id list and hands it to writeIds, which stores the
 * string and refreshes. A row number must pass through getTrackIndex before it indexes the
 * summary's arrays.
 */
#include "TrackSelectionComponent.h"
#include "RenderOptionProperties.h"
#include "../ColourVariables.h"
#include "../propertypanels/SelectedObjects.h"

using namespace fervaline_engine;

namespace
{
    constexpr int rowHeight = 18, buttonHeight = 18, lettersWidth = 20;
}

TrackSelectionComponent::TrackSelectionComponent (const SelectableList& selection)
    : PropertyComp (RenderPropertyIds::tracksToRender, TRANS ("Tracks to include"), selection),
      allOrNone (TRANS ("Select tracks all/none:")),
      list (std::make_unique<ToggleListBoxModel::ToggleListBoxComponent> (*this, TRANS ("No tracks in Edit")))
{
    extraWidth = lettersWidth;

    allOrNone.addListener (this);
    addAndMakeVisible (allOrNone);

    list->setRowHeight (rowHeight);

    if (auto* viewport = list->getViewport())
        viewport->setSingleStepSizes (20, rowHeight);

    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*list);
}

TrackSelectionComponent::~TrackSelectionComponent()
{
    allOrNone.removeListener (this);
}

void TrackSelectionComponent::resized()
{
    auto area = getLocalBounds();
    allOrNone.setBounds (area.removeFromTop (buttonHeight));
    list->setBounds (area);
}

//==============================================================================
EditClip::SourceInfo::Ptr TrackSelectionComponent::getSourceInfo() const
{
    // One clip supplies the rows however many objects are selected; with no Edit clip the result
    // is null, which callers must check.
    if (auto* clip = getFirstSelectedObjectAs<EditClip> (getSelection()))
        return clip->getSourceInfo();

    return {};
}

int TrackSelectionComponent::getTrackIndex (int row) const
{
    auto info = getSourceInfo();
    return info != nullptr ? info->getListedTrackIndex (row) : -1;
}

void TrackSelectionComponent::refresh()
{
    selectedIds.clear();

    // A token that gives no valid id is dropped here, so the next row click removes it from the
    // stored string too.
    for (auto& token : juce::StringArray::fromTokens (getValue().toString(), "|", {}))
        if (ProjectItemID id (token); id.isValid())
            selectedIds.add (id);

    // One ticked track turns the switch on: with 2 of 5 ticked, a click turns it off and clears
    // both, and a second click ticks all. Without dontSendNotification this line would itself
    // reach buttonClicked and overwrite a partial choice.
    allOrNone.setToggleState (! selectedIds.isEmpty(), juce::dontSendNotification);
    list->updateContent();
    repaint();
    list->repaint();
}

void TrackSelectionComponent::writeIds (const juce::Array<ProjectItemID>& ids)
{
    juce::StringArray texts;

    for (auto& id : ids)
        texts.add (id.toString());

    setValue (texts.joinIntoString ("|"));
    refresh();
}

void TrackSelectionComponent::buttonClicked (juce::Button*)
{
    juce::Array<ProjectItemID> ids;

    // The toggle has already flipped when this runs, so on means tick everything. Without a
    // summary ids stays empty and the stored value is cleared.
    if (allOrNone.getToggleState())
        if (auto info = getSourceInfo())
            ids = info->trackIDs;

    writeIds (ids);
}

//==============================================================================
int TrackSelectionComponent::getNumRows()
{
    auto info = getSourceInfo();
    return info != nullptr ? info->getNumListedTracks() : 0;
}

juce::String TrackSelectionComponent::getItemName (int row)
{
    auto info = getSourceInfo();
    auto index = getTrackIndex (row);
    return info != nullptr && index >= 0 ? info->trackNames[index] : juce::String();
}

bool TrackSelectionComponent::isItemTicked (int row)
{
    auto info = getSourceInfo();
    auto index = getTrackIndex (row);
    return info != nullptr && index >= 0 && selectedIds.contains (info->trackIDs[index]);
}

void TrackSelectionComponent::toggleItem (int row)
{
    auto info = getSourceInfo();
    auto index = getTrackIndex (row);

    if (info == nullptr || index < 0)
        return;

    // Works on a copy, because selectedIds changes only by re-reading the stored value in refresh.
    auto ids = selectedIds;
    const auto id = info->trackIDs[index];

    if (ids.contains (id))
        ids.removeFirstMatchingValue (id);
    else
        ids.add (id);

    writeIds (ids);
}

void TrackSelectionComponent::paintItemExtra (int row, juce::Graphics& g, int width, int height, bool)
{
    auto info = getSourceInfo();
    auto index = getTrackIndex (row);

    if (info == nullptr || index < 0)
        return;

    const bool isolated = info->soloIsolatedTracks[index];
    // Isolation lights the letter even when the plain solo flag is unset.
    const bool soloed = info->soloedTracks[index] || isolated;
    const bool muted = info->mutedTracks[index];

    g.setFont (g.getCurrentFont().withHeight ((float) height * 0.6f));

    g.setColour (soloed ? soloButton.darker (0.2f) : textColour.withAlpha (0.25f));
    // S or SI takes the left half of the strip and M the right: in a 200-pixel row, 180 to 190 and
    // 190 to 200.
    g.drawText (isolated ? "SI" : "S", width - lettersWidth, 0, lettersWidth / 2, height, juce::Justification::centred, false);

    g.setColour (muted ? muteButton.darker (0.2f) : textColour.withAlpha (0.2f));
    g.drawText ("M", width - lettersWidth / 2, 0, lettersWidth / 2, height, juce::Justification::centred, false);
}
