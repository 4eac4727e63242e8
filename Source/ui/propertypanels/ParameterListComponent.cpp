/*
 * Shows which parameters follow the selected LFO by scanning every automatable parameter of its
 * Edit. Changes in the Edit's tree are filtered by node type and only trigger an asynchronous
 * rebuild, so many changes in a row cost one scan. disconnectRow changes the parameter and not the
 * list, and leaves the row's removal to that same route. The hint is painted by the component
 * itself and shows when the list is hidden.
 */
#include "ParameterListComponent.h"
#include "PropertyRequests.h"
#include "SelectedObjects.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    constexpr int inset = 4;
    constexpr float textHeight = 14.0f;
}

//==============================================================================
ParameterListComponent::RowComponent::RowComponent (ParameterListComponent& o)
    : owner (o),
      disconnect (PredefinedGraphics::getInstance().crossShape, StandardButton::plainButton,
                  TRANS ("Disconnects LFO from parameter"), 0.6f)
{
    addAndMakeVisible (disconnect);
    // The row number is read at click time, so a reused row acts on the row it shows now.
    disconnect.onClick = [this] { owner.disconnectRow (rowNumber); };
}

void ParameterListComponent::RowComponent::resized()
{
    const auto h = getHeight();
    disconnect.setBounds (juce::Rectangle<int> (getWidth() - h, 0, h, h).reduced (inset));
}

bool ParameterListComponent::RowComponent::hitTest (int x, int y)
{
    // Only the button is ours: the rest of the row belongs to the list's selection clicks.
    return disconnect.getBounds().contains (x, y);
}

//==============================================================================
ParameterListComponent::ParameterListComponent (const SelectableList& selection)
    : PropertyComp ({}, {}, selection)
{
    // With no LFO selected both members stay empty, and rebuild gives an empty list with the hint.
    if (auto* first = getFirstSelectedObjectAs<LFO> (selection))
    {
        lfo = first;
        // A ValueTree's listeners belong to the tree object they were added to, so a member has to
        // hold the state for as long as changes are wanted.
        editState = first->getEdit().state;
        editState.addListener (this);
    }

    list.setModel (this);
    list.setRowHeight (22);
    addAndMakeVisible (list);
    rebuild();
}

ParameterListComponent::~ParameterListComponent()
{
    // Listening stops first; otherwise a change could queue another rebuild after the cancel.
    editState.removeListener (this);
    pendingRebuild.cancelPendingUpdate();
    list.setModel (nullptr);
}

juce::String ParameterListComponent::getEmptyListHint()
{
    return TRANS ("Drag the LFO icon from a track and drop on an audio filter to control a parameter");
}

void ParameterListComponent::rebuild()
{
    // This scan covers whatever a queued rebuild would have found.
    pendingRebuild.cancelPendingUpdate();
    parameters.clear();

    // An LFO that went (deleted, or its creation undone) drives nothing any more.
    if (auto* l = lfo.get(); l != nullptr && l->getTrack() != nullptr)
        for (auto* p : l->getEdit().getAllAutomatableParameters (true))
            if (p->getLFO() == l)
                parameters.add (p);

    // The list asks getNumRows for its size, so it is told only after the array is filled.
    list.updateContent();
    list.setVisible (! parameters.isEmpty());
    repaint();
}

void ParameterListComponent::disconnectRow (int row)
{
    if (auto* p = parameters[row].get(); p != nullptr && p->hasOwner())
    {
        // Ends the following of the LFO; the undo timer is started only for a change that was
        // really made.
        p->setLFOSource (nullptr);
        p->getEdit().startUndoTransactionTimer();
    }
}

//==============================================================================
int ParameterListComponent::getNumRows()
{
    return parameters.size();
}

void ParameterListComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    auto* p = parameters[row].get();

    // An index past the end reads as null from the array, so a row the list still asks for is
    // skipped.
    if (p == nullptr)
        return;

    if (isSelected)
    {
        g.fillAll (mediaListHighlight);
    }
    else
    {
        g.setColour (textColour.withAlpha (0.1f));
        g.fillRect (0, height - 1, width, 1);
    }

    g.setColour (textColour);
    g.setFont (textHeight);
    // Leaves room for the square button: a row 200 by 22 gives the text 170.
    g.drawText (p->hasOwner() ? p->getFullPathName() : juce::String(), 4, 0, width - height - 8, height,
                juce::Justification::centredLeft, true);
}

juce::Component* ParameterListComponent::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<RowComponent*> (existing);

    // Rows past the end need no component, but the old one was handed over and has to be deleted
    // here.
    if (row >= parameters.size())
    {
        delete existing;
        return nullptr;
    }

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new RowComponent (*this);
    }

    rowComponent->setRow (row);
    return rowComponent;
}

void ParameterListComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* p = parameters[row].get();

    if (p == nullptr || ! p->hasOwner())
        return;

    // The plug-in is preferred; the track is chosen for a parameter that has none.
    Selectable* target = p->getOwnerFilter();

    if (target == nullptr)
        target = p->getTrack();

    // The manager of the panel this list is on: the one that holds the LFO.
    SetPropertyRequest request;
    // The request is never sent. It serves only to find the selection manager from this panel's
    // selection.
    request.selection = getSelection();

    if (auto* manager = request.getSelectionManager(); manager != nullptr && target != nullptr)
        manager->selectOnly (target);
}

//==============================================================================
void ParameterListComponent::resized()
{
    list.setBounds (getLocalBounds().reduced (inset));
}

void ParameterListComponent::paint (juce::Graphics& g)
{
    if (! parameters.isEmpty())
        return;

    g.fillAll (containerBackground);
    g.setColour (textColour);
    g.setFont (textHeight);
    g.drawFittedText (getEmptyListHint(), getLocalBounds().reduced (inset), juce::Justification::centred, 4);
}

//==============================================================================
void ParameterListComponent::changedIfAutomationSource (const juce::ValueTree& v)
{
    // Triggering again while an update is pending adds nothing.
    if (v.hasType (IDs::AUTOMATIONSOURCE))
        pendingRebuild.triggerAsyncUpdate();
}

void ParameterListComponent::changedIfHoldsAutomationSource (const juce::ValueTree& v)
{
    // A plug-in or an LFO that comes or goes brings or takes its entries with it, as does the
    // LFO node itself (its parameters then follow nothing).
    if (v.hasType (IDs::LFO) || v.hasType (IDs::LFOS))
    {
        pendingRebuild.triggerAsyncUpdate();
        return;
    }

    changedIfAutomationSource (v);

    // The walk goes down through the subtree and stops once a rebuild is pending: if the first of
    // ten parameters has an entry, the other nine are not searched.
    for (auto child : v)
        if (! pendingRebuild.isUpdatePending())
            changedIfHoldsAutomationSource (child);
}

void ParameterListComponent::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&)
{
    // Only the changed node matters here, as a property change brings no children.
    changedIfAutomationSource (v);
}

void ParameterListComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    changedIfHoldsAutomationSource (child);
}

void ParameterListComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // The removed child still carries its own subtree, so it can be searched like an added one.
    changedIfHoldsAutomationSource (child);
}
