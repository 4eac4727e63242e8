/*
 * Stands for one place in a track's LFO list and turns a drop there into a new LFO or a move of an
 * existing one. hitTest() has to admit the drag before itemDragEnter() can set dragOver, and
 * itemDropped() does nothing unless that flag is set, so the check on entering guards both kinds
 * of drop. The track is held weakly and tested before use, since it may go away before this
 * component does.
 */
#include "LFOConnectorComponent.h"
#include "LFOComponent.h"
#include "ui/ColourVariables.h"
#include "ui/edit/AutomationButtonBase.h"
#include "ui/automation/AutomationDragDropTarget.h"
#include "ui/automation/LFODragSource.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

LFOConnectorComponent::LFOConnectorComponent (Edit& e, Track* t, int i)
    : edit (e), track (t), index (i)
{
}

LFOConnectorComponent::~LFOConnectorComponent() = default;

bool LFOConnectorComponent::canTakeNewLFO()
{
    if (track == nullptr)
        return false;

    const int kind = track->getKind();
    return kind != Track::markerTrackKind && kind != Track::barsBeatsMarkerTrackKind
        && kind != Track::timecodeMarkerTrackKind;
}

bool LFOConnectorComponent::isLFODrag (const juce::var& description, juce::Component* source)
{
    // The automation buttons carry the same text, but they pick parameters, not places.
    if (dynamic_cast<AutomationButtonBase*> (source) != nullptr)
        return false;

    // Two kinds pass: a source that stands for a new LFO, and the shared parameter-drag text that
    // an existing LFO block carries.
    return getLFODragSource (description) != nullptr
        || description.toString() == AutomationDragDropTarget::dragDescription;
}

//==============================================================================
bool LFOConnectorComponent::hitTest (int, int)
{
    if (dragOver)
        return true;

    // Only while an LFO drag is under way; otherwise clicks reach the plug-in blocks beneath.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (! source.isDragging())
            continue;

        if (auto* under = source.getComponentUnderMouse())
            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (under))
                if (container->isDragAndDropActive()
                     && isLFODrag (container->getCurrentDragDescription(), under))
                    return true;
    }

    return false;
}

void LFOConnectorComponent::paint (juce::Graphics& g)
{
    if (! dragOver)
        return;

    const float w = (float) getWidth();
    // The glow is clear at both ends and strongest in the middle: at a width of 10 it runs from x
    // = 1 to x = 9 and peaks at 5.
    juce::ColourGradient gradient (juce::Colours::transparentBlack, 0.1f * w, 0.0f,
                                   juce::Colours::transparentBlack, 0.9f * w, 0.0f, false);
    gradient.addColour (0.5, glow.withAlpha (0.7f));
    g.setGradientFill (gradient);
    g.fillRect (getLocalBounds());
}

//==============================================================================
bool LFOConnectorComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return isLFODrag (details.description, details.sourceComponent.get());
}

void LFOConnectorComponent::itemDragEnter (const SourceDetails&)
{
    if (! canTakeNewLFO())
        return;

    dragOver = true;
    repaint();
}

void LFOConnectorComponent::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void LFOConnectorComponent::itemDropped (const SourceDetails& details)
{
    if (! dragOver)
        return;

    edit.startUndoTransactionTimer();
    dragOver = false;
    repaint();

    if (track == nullptr)
        return;

    // Any other text can only mean a new LFO; a drag with the shared text goes on below as a move.
    if (details.description.toString() != AutomationDragDropTarget::dragDescription)
    {
        if (canTakeNewLFO() && getLFODragSource (details.description) != nullptr)
            track->addNewLFO (index, SelectionManager::findSelectionManager (this));

        return;
    }

    auto* block = dynamic_cast<LFOComponent*> (details.sourceComponent.get());

    if (block == nullptr || block->getLFO() == nullptr)
        return;

    // This reference keeps the LFO alive once the list has let go of it. The block isn't used
    // after this point.
    LFO::Ptr lfo (block->getLFO());
    auto* owner = lfo->getTrack();

    // A block from another Edit's window stays where it is: its state belongs to that Edit.
    if (owner == nullptr || owner->getLFOList() == nullptr || &owner->edit != &edit)
        return;

    // With an LFO at place 1 of this track, a drop on index 3 inserts at 2, and drops on index 1
    // or 2 both insert at 1, where it already was.
    int i = index;

    // Taking the LFO out first shifts everything after it one place to the left.
    if (owner == track.get() && owner->getLFOList()->getLFOs().indexOf (lfo.get()) < index)
        --i;

    // State and selection manager are fetched before the removal, and the same state is handed to
    // the insertion so that the LFO keeps its settings.
    auto lfoState = lfo->state;
    auto* manager = SelectionManager::findSelectionManager (this);
    owner->getLFOList()->removeLFO (*lfo);

    if (track != nullptr)
        track->insertNewLFO (i, manager, lfoState);
}
