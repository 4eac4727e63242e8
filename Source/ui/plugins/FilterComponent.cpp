/*
 * Draws one plug-in block and turns mouse gestures, drops and change notices on it into actions on
 * the plug-in it holds. createFilterComponent picks the concrete block class, and the shared base
 * here paints the state marks over that class's own drawing. A press sets flags which the
 * following drag and release consult, so one gesture is a quick-control change, a plug-in drag, a
 * listener's drag or a click. Drops are sorted into presets, new LFOs and automation sources, the
 * last two meeting in chooseParameter. A drag that leaves the block is carried by DragSource,
 * which hands over the plug-in or a copy.
 */
#include "FilterComponent.h"
#include "FloatingParameterControl.h"
#include "ParameterMenuItems.h"
#include "TextOnlyFilterComponent.h"
#include "VSTFilterComponent.h"
#include "ui/edit/filtercomponents/AuxFilterComponent.h"
#include "ui/edit/filtercomponents/EqComponent.h"
#include "ui/edit/filtercomponents/FreezePointFilterComponent.h"
#include "ui/edit/filtercomponents/LevelMeterFilterComp.h"
#include "ui/edit/filtercomponents/PatchBayFilterComponent.h"
#include "ui/edit/filtercomponents/RackFilterComponent.h"
#include "ui/edit/filtercomponents/VcaFilterComponent.h"
#include "ui/edit/filtercomponents/VolumeAndPanFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"
#include "ui/plugins/BlockColours.h"
#include "ui/automation/LFODragSource.h"
#include "ui/edit/sidebar/PresetDrags.h"
#include "ui/propertypanels/LFOSelectableClass.h"
#include "ui/propertypanels/ParameterLearnComponent.h"
#include "misc/UserSettings.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AuxReturnFilter.h>
#include <fervaline_engine/plugins/fervaline_AuxSendFilter.h>
#include <fervaline_engine/plugins/fervaline_InsertFilter.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h>
#include <fervaline_engine/plugins/fervaline_PatchBayFilter.h>
#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

//==============================================================================
FilterComponent::FilterComponent (AudioFilter& f, SelectionManager& sm, const juce::Colour* colour, bool repaintOnChange)
    : AudioFilterComponent (&f), StandardFilterDrawComponent (colour), SelectableComponent (&f, sm),
      MouseHoverDetector (100), filter (&f), repaintOnAnyChange (repaintOnChange)
{
    // Set before the first paint, so that an early objectChanged already has a drawn state to
    // compare with.
    drawnDisabled = ! filter->isEnabled();
    setName (f.getName());
    setHoverComponent (this);
    updateQuickControlTimer();
}

FilterComponent::~FilterComponent()
{
    // The timer and the hover detector both call back into this object, so they are detached
    // before its members go.
    stopTimer();
    setHoverComponent (nullptr);

    // The bubble belongs to the application and may be showing another component's text, so it is
    // hidden only if this block put it up.
    if (bubbleShown)
        hideBubble();
}

// The strip that works as a small slider, in proportion to the block: one of 100 by 50 gets
// roughly x 18, y 30, width 60, height 10, rounded outwards to whole pixels. It is empty when the
// plug-in has no quick-control parameter, and since an empty rectangle contains no point, callers
// can test a position without checking for the parameter first.
juce::Rectangle<int> FilterComponent::getQuickControlArea() const
{
    if (filter == nullptr || filter->getQuickControlParameter() == nullptr)
        return {};

    const auto w = (float) getWidth(), h = (float) getHeight();
    return juce::Rectangle<float> (0.18f * w, 0.6f * h, 0.6f * w, 0.2f * h).getSmallestIntegerContainer();
}

//==============================================================================
juce::Colour FilterComponent::getHighlightColour()
{
    if (filter == nullptr)
        return juce::Colours::transparentBlack;

    // A control surface's colour wins over an LFO's. The lookup doesn't create the manager, so
    // merely drawing a block never brings it into being.
    if (auto* surfaces = ExternalControllerManager::getInstanceWithoutCreating();
        surfaces != nullptr && surfaces->shouldPluginBeColoured (filter.get()))
        return surfaces->getSelectionColourFor (filter.get());

    // The outline of the plug-ins a selected LFO modulates, switched from the LFO's panel.
    if (UserSettings::getInstance()->getFlagByte (LFOSelectableClass::highlightControlledPluginsFlag))
        for (int i = 0; i < filter->getNumAutomatableParameters(); ++i)
            if (auto* lfo = filter->getAutomatableParameter (i)->getLFO(); lfo != nullptr && getSelectionManager().isSelected (lfo))
                return lfo->colour.get();

    // Transparent stands for no highlight: paintOverChildren then goes on to the selection
    // outline.
    return juce::Colours::transparentBlack;
}

// Keeps the result of getHighlightColour, which may walk through all the plug-in's parameters, so
// that painting only reads a stored colour. Whatever changes the answer has to lead to a call here
// before the outline follows.
void FilterComponent::updateColour()
{
    auto c = getHighlightColour();

    if (c != highlightColour)
    {
        highlightColour = c;
        repaint();
    }
}

void FilterComponent::resized()
{
    StandardFilterDrawComponent::resized();

    // The disabled cross is built here because it depends only on the size, leaving paint to fill
    // a ready path. Its two diagonals span the text area shrunk by 2 pixels a side and shifted 2
    // to the left. They are turned into a 3 pixel wide outline because fillPath would show nothing
    // of bare lines.
    auto mark = getTextArea().toFloat().reduced (2.0f).translated (-2.0f, 0.0f);
    juce::Path cross;
    cross.addLineSegment ({ mark.getTopLeft(), mark.getBottomRight() }, 0.0f);
    cross.addLineSegment ({ mark.getBottomLeft(), mark.getTopRight() }, 0.0f);
    disabledMarkPath.clear();
    juce::PathStrokeType (3.0f).createStrokedPath (disabledMarkPath, cross);

    updateColour();
}

void FilterComponent::paintOverChildren (juce::Graphics& g)
{
    if (filter == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    paintMiniature (g);
    // Remembers the enabled state this paint shows. objectChanged compares against it to tell
    // whether the picture is out of date.
    drawnDisabled = ! filter->isEnabled();

    if (drawnDisabled)
    {
        g.setColour (red.withAlpha (0.6f));
        g.fillPath (disabledMarkPath);
    }

    // Only one of these three marks is drawn: a drop in progress hides the highlight, and a
    // highlight hides the red selection outline. A selected plug-in with a surface colour is
    // therefore outlined in that colour, not in red.
    if (isShowingDropOver())
    {
        g.setColour (red.withAlpha (0.3f));
        g.fillPath (getShapePath());
    }
    else if (! highlightColour.isTransparent())
    {
        g.setColour (highlightColour);
        g.strokePath (getShapePath(), juce::PathStrokeType (2.0f));
    }
    else if (isSelected())
    {
        g.setColour (red);
        g.strokePath (getShapePath(), juce::PathStrokeType (2.0f));
    }

    // Laid over the marks above, so a frozen block looks faded along with its cross or outline.
    if (filter->isFrozen())
    {
        g.setColour (light.withAlpha (0.5f));
        g.fillPath (getShapePath());
    }

    paintExtras (g);
}

// The 1.0f is the tolerance for flattening the shape's curves, not a margin around the block.
bool FilterComponent::hitTest (int x, int y)
{
    // Corners outside the arrow reach the component behind; a frozen plug-in takes no clicks.
    return filter != nullptr && ! filter->isFrozen()
        && getShapePath().contains ((float) x, (float) y, 1.0f);
}

juce::MouseCursor FilterComponent::getMouseCursor()
{
    // The bar comes first, so its resize cursor shows even while a copying drag is under way.
    if (getQuickControlArea().contains (getMouseXYRelative()))
        return juce::MouseCursor::LeftRightResizeCursor;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (auto* source = FilterDragSource::fromDescription (container->getCurrentDragDescription()))
            if (source->isCopying())
                return juce::MouseCursor::CopyingCursor;

    return juce::MouseCursor::DraggingHandCursor;
}

juce::String FilterComponent::getTooltip()
{
    return filter != nullptr ? filter->getHelpTextKey() : juce::String();
}

//==============================================================================
void FilterComponent::selectionStatusChanged()
{
    updateColour();
    updateQuickControlTimer();
    // Needed even when updateColour finds the same highlight, since the red outline depends on
    // isSelected and not on that colour.
    repaint();
}

void FilterComponent::objectChanged()
{
    if (filter == nullptr)
        return;

    // Run on each notice because the quick-control parameter may have appeared or gone, which
    // decides whether polling is needed.
    updateQuickControlTimer();

    // The flag and isEnabled have opposite senses, so equal values mean a stale picture:
    // drawnDisabled true with isEnabled true is a cross still drawn on a plug-in that is now on.
    // Other changes are ignored unless the block asked to repaint on all of them.
    if (repaintOnAnyChange || drawnDisabled == filter->isEnabled())
        repaint();
}

void FilterComponent::updateQuickControlTimer()
{
    if (filter != nullptr && filter->getQuickControlParameter() != nullptr)
    {
        // Restarting a running timer would reset its countdown, and a steady stream of change
        // notices could then keep the poll from ever firing.
        if (! isTimerRunning())
            startTimer (quickControlPollMs);
    }
    else
    {
        stopTimer();
    }
}

void FilterComponent::timerCallback()
{
    // The parameter's value is polled, and the block repaints only when it differs from the last
    // one seen. A parameter that has gone counts as 0.
    auto* parameter = filter != nullptr ? filter->getQuickControlParameter() : nullptr;
    const auto value = parameter != nullptr ? parameter->getCurrentValue() : 0.0f;

    if (value != lastQuickControlValue)
    {
        lastQuickControlValue = value;
        repaint();
    }
}

//==============================================================================
void FilterComponent::mouseEnter (const juce::MouseEvent&)
{
    updateMouseCursor();
}

void FilterComponent::mouseDown (const juce::MouseEvent& e)
{
    // Both flags describe a single gesture, so they are cleared before any of the early returns
    // below.
    dragStarted = false;
    quickControlDrag = false;

    if (e.mods.isRightButtonDown())
    {
        runContextMenu();
        return;
    }

    if (getQuickControlArea().contains (e.getPosition()))
    {
        // The plug-in needs no null check here: without one the area is empty and the test above
        // fails.
        if (auto* parameter = filter->getQuickControlParameter())
        {
            quickControlDrag = true;

            if (auto* top = getTopLevelComponent())
            {
                auto* control = new FloatingParameterControl (*parameter);
                floatingControl = control;
                control->showAt (e, *top);
            }
        }

        // A press on the bar ends here even if no control could be shown, and the drag listener
        // doesn't hear of it.
        return;
    }

    if (mouseDragListener != nullptr)
        mouseDragListener->blockMouseDown (*this, e.x, e.y);
}

void FilterComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || dragStarted || filter == nullptr)
        return;

    juce::Thread::yield();

    // The bar counts both when the gesture began on it and when the pointer is over it now. A drag
    // started elsewhere is therefore neither forwarded nor turned into a plug-in drag while it
    // crosses the bar.
    const bool onBar = quickControlDrag || getQuickControlArea().contains (e.getPosition());

    if (mouseDragListener != nullptr && ! onBar)
    {
        // With a listener set, the block never starts its own drag from here. The listener gets
        // every move, without the distance threshold or the isMovable test below.
        mouseDragListener->blockMouseDrag (*this, e.x, e.y);
        return;
    }

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr || container->isDragAndDropActive() || onBar
         || e.getDistanceFromDragStart() < dragThreshold || ! filter->isMovable())
        return;

    startPluginDrag();
}

bool FilterComponent::startPluginDrag()
{
    if (filter == nullptr || dragStarted)
        return false;

    // Set before the drag starts, so that further mouse moves can't start a second one and mouseUp
    // doesn't take the release for a click. It stays set until the next press or release.
    dragStarted = true;
    juce::ReferenceCountedObjectPtr<DragSource> source (new DragSource (*this));
    return source->startDragging (focusKeeper, this);
}

void FilterComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The listener wasn't told of a press that began a quick-control drag, so it isn't told of the
    // release either.
    if (mouseDragListener != nullptr && ! quickControlDrag)
        mouseDragListener->blockMouseUp (*this, e.x, e.y);

    // Only a press and release without movement counts as a click. A press that opened the
    // floating control doesn't, even if the mouse stayed still.
    if (! e.mouseWasDraggedSinceMouseDown() && ! dragStarted && ! quickControlDrag)
        userPressedMouse (e);

    dragStarted = false;
    quickControlDrag = false;
}

//==============================================================================
void FilterComponent::mouseHovered (int, int)
{
    // A block large enough in both directions gets no bubble; being small in just one is enough to
    // show it.
    if (getWidth() >= bubbleBelowSize && getHeight() >= bubbleBelowSize)
        return;

    bubbleShown = true;
    // Text from the first "$" on is left out: "Gain$more" shows "Gain". Without a "$" the whole
    // tooltip is shown.
    ApplicationServices::get().showBubbleMessageAt (getTooltip().upToFirstOccurrenceOf ("$", false, false),
                                                    this, getLocalBounds(), 0);
}

void FilterComponent::mouseMovedAfterHover()
{
    if (bubbleShown)
        hideBubble();
}

void FilterComponent::hideBubble()
{
    bubbleShown = false;
    ApplicationServices::get().showBubbleMessage ({});
}

//==============================================================================
bool FilterComponent::isSuitablePreset (const juce::ValueTree& preset) const
{
    // The expected tree is a PRESET whose first child is VSTDATA, which has a FILTER child holding
    // the state. A tree that departs from this is refused, which lets itemDropped follow the same
    // path without further checks.
    if (filter == nullptr || ! preset.hasType (IDs::PRESET))
        return false;

    auto data = preset.getChild (0);

    if (! data.hasType (IDs::VSTDATA))
        return false;

    auto state = data.getChildWithName (IDs::FILTER);

    if (! state.isValid())
        return false;

    // A hosted plug-in's state only fits the module it came from: nothing is loaded from it.
    if (auto* hosted = dynamic_cast<VSTPlugin*> (filter.get()))
        return state[IDs::uid].toString() == hosted->getUidText();

    // Built-in plug-ins have no module to match, so the same plug-in type is enough.
    return state[IDs::type].toString() == filter->getPluginType();
}

bool FilterComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // A preset is judged here alone: one that doesn't fit is refused, not offered to the
    // automation target.
    if (auto preset = getPresetFromDrag (details.description); preset.isValid())
        return isSuitablePreset (preset);

    // assignNewLFO adds the LFO to the track, so a block without one can't take the drop.
    if (getLFODragSource (details.description) != nullptr)
        return track != nullptr;

    return AutomationDragDropTarget::isInterestedInDragSource (details);
}

void FilterComponent::itemDragEnter (const SourceDetails& details)
{
    if (auto preset = getPresetFromDrag (details.description); preset.isValid())
    {
        presetDragOver = true;
        repaint();
        return;
    }

    if (getLFODragSource (details.description) != nullptr)
    {
        lfoDragOver = track != nullptr;
        repaint();
        return;
    }

    AutomationDragDropTarget::itemDragEnter (details);
}

void FilterComponent::itemDragExit (const SourceDetails& details)
{
    presetDragOver = false;
    lfoDragOver = false;
    AutomationDragDropTarget::itemDragExit (details);
}

void FilterComponent::itemDropped (const SourceDetails& details)
{
    if (auto preset = getPresetFromDrag (details.description); preset.isValid())
    {
        presetDragOver = false;
        repaint();

        // Checked again at the drop, as the state about to be restored replaces the plug-in's own.
        if (isSuitablePreset (preset) && filter != nullptr)
        {
            filter->edit.startUndoTransactionTimer();
            filter->restorePluginStateFromValueTree (preset.getChild (0).getChildWithName (IDs::FILTER));
        }

        return;
    }

    if (getLFODragSource (details.description) != nullptr)
    {
        lfoDragOver = false;
        repaint();
        assignNewLFO();
        return;
    }

    // The base class's itemDropped isn't called, so its hover flag has to be cleared here.
    isAutoParamCurrentlyOver = false;
    repaint();

    // Choosing a parameter may run a menu, during which the dragged component can be deleted. The
    // safe pointer notices that; the plain source pointer beside it would not, so it is used after
    // the menu only once this has been checked.
    juce::Component::SafePointer<juce::Component> sourceComponent (details.sourceComponent.get());
    auto* source = dynamic_cast<ParameterisableDragDropSource*> (details.sourceComponent.get());

    if (source == nullptr)
        return;

    source->draggedOntoTarget();
    bool learn = false;
    auto parameter = chooseParameter (true, learn);

    if (sourceComponent == nullptr)
        return;

    if (parameter != nullptr)
        source->setParameter (*parameter);
    else if (learn)
        learnParameter (*source);
}

void FilterComponent::assignNewLFO()
{
    if (track == nullptr || filter == nullptr)
        return;

    filter->edit.startUndoTransactionTimer();
    // Appends to the track's LFOs: with three present the new one gets index 3, and with no list
    // yet it gets 0.
    const int end = track->getLFOList() != nullptr ? track->getLFOList()->size() : 0;
    // Created before the parameter is chosen, so the LFO stays on the track even when the menu is
    // dismissed.
    LFO::Ptr lfo (track->addNewLFO (end, &getSelectionManager()));

    if (lfo == nullptr)
        return;

    // The menu runs modally: this block may go meanwhile, so nothing of it is used afterwards.
    auto edited = filter;
    bool learn = false;
    auto parameter = chooseParameter (true, learn);

    if (parameter != nullptr)
    {
        parameter->setLFOSource (lfo.get());
        return;
    }

    if (! learn)
        return;

    // Opens the hosted plug-in's own window, where the user can move the control to be learnt.
    if (auto* hosted = dynamic_cast<VSTPlugin*> (edited.get()))
        hosted->getWindowState().showWindowNow();

    // The callback holds a counted reference, so the LFO object outlives its removal from the
    // Edit. That is why a null test wouldn't do and the parent of its state is checked.
    showParameterLearnWindow (edited->edit, edited.get(), [lfo] (AutomatableParameter& p)
    {
        // An LFO deleted while the learn window was open is no longer a source.
        if (lfo->state.getParent().isValid())
            p.setLFOSource (lfo.get());
    });
}

bool FilterComponent::hasAnAutomatableParameter()
{
    return filter != nullptr && filter->getNumAutomatableParameters() > 0;
}

// For callers that can't follow up a learn request: the menu leaves that item out.
AutomatableParameter::Ptr FilterComponent::chooseDropParameter()
{
    bool learn = false;
    return chooseParameter (false, learn);
}

// Returns null for two different outcomes, so callers must read learnChosen to tell a request to
// learn from a dismissed menu or a plug-in without parameters.
AutomatableParameter::Ptr FilterComponent::chooseParameter (bool offerLearn, bool& learnChosen)
{
    learnChosen = false;

    if (filter == nullptr || filter->getNumAutomatableParameters() == 0)
        return {};

    // A single parameter is taken without asking, so learning isn't offered for such a plug-in.
    if (filter->getNumAutomatableParameters() == 1)
        return filter->getAutomatableParameter (0);

    juce::PopupMenu menu;
    ParameterMenuItems::add (*filter, menu, quickControlBaseID, nullptr, offerLearn);
    const int result = ApplicationServices::get().showMenu (menu);

    if (result == learnItem)
    {
        learnChosen = offerLearn;
        return {};
    }

    if (result <= 0 || filter == nullptr)
        return {};

    // Menu IDs are the parameter index plus quickControlBaseID, so an ID of base plus 3 gives
    // parameter 3.
    return filter->getAutomatableParameter (result - quickControlBaseID);
}

void FilterComponent::learnParameter (ParameterisableDragDropSource& source)
{
    if (filter == nullptr)
        return;

    if (auto* hosted = dynamic_cast<VSTPlugin*> (filter.get()))
        hosted->getWindowState().showWindowNow();

    // The source is a component of its own (an LFO, a control) that may go while the window is open.
    juce::Component::SafePointer<juce::Component> sourceComponent (dynamic_cast<juce::Component*> (&source));

    showParameterLearnWindow (filter->edit, filter.get(), [sourceComponent] (AutomatableParameter& p)
    {
        // Looked up afresh when a parameter is learnt. The source interface isn't itself a
        // component, hence the cast back from the one being watched; if that has gone, the result
        // is null and nothing is assigned.
        if (auto* s = dynamic_cast<ParameterisableDragDropSource*> (sourceComponent.getComponent()))
            s->setParameter (p);
    });
}

//==============================================================================
FilterComponent::DragSource::DragSource (FilterComponent& b)
    : block (&b), filter (b.getFilter())
{
    // Brings the state tree up to date with the running plug-in, because getFilter makes its copy
    // from that tree.
    if (filter != nullptr)
        filter->flushStateToValueTree();
}

bool FilterComponent::DragSource::isCopying()
{
    // Reads the keys as they are now, not as they were when the drag began, so pressing or
    // releasing one on the way switches between move and copy. The cursor and the drop both ask
    // here.
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}

AudioFilter::Ptr FilterComponent::DragSource::getFilter (Edit& edit, int, bool allowCopy)
{
    // A plug-in deleted since the drag began is not brought back by its drop.
    if (filter == nullptr || ! filter->state.getParent().isValid())
        return {};

    // A move hands over the very same plug-in; a target that disallows copies gets it whatever
    // keys are held.
    if (! allowCopy || ! isCopying())
        return filter;

    auto copy = filter->state.createCopy();
    // Must come before the cache is asked: until then the copied tree still carries the original's
    // IDs, and the cache could take it for the original.
    FilterManager::assignNewIDsToFilterTree (copy, nullptr);
    return edit.getPluginCache().getOrCreateFilterFor (copy);
}

//==============================================================================
std::unique_ptr<FilterComponent> createFilterComponent (AudioFilter& filter, SelectionManager& selectionManager)
{
    auto& sm = selectionManager;
    // Takes the colour by reference and passes on its address, which the block reads whenever it
    // paints. Only variables that outlive the block may be given, such as the globals of
    // BlockColours; a temporary would leave it pointing at nothing.
    auto textBlock = [&] (const juce::Colour& colour, bool repaintOnAnyChange = false)
    {
        return std::make_unique<TextOnlyFilterComponent> (filter, sm, &colour, 0.12f, repaintOnAnyChange);
    };

    // The first match decides: the kinds are tested in this order.
    if (dynamic_cast<AuxReturnFilter*> (&filter) != nullptr)                return textBlock (auxInsertBlockColour, true);
    if (dynamic_cast<InsertFilter*> (&filter) != nullptr)                   return textBlock (auxInsertBlockColour);

    // The connector shape is shared, so the block receives its own copy to keep.
    if (dynamic_cast<ReWireFilter*> (&filter) != nullptr)
        return std::make_unique<TextOnlyFilterComponent> (filter, sm, &defaultBlockColour, 0.2f, false,
                                                          std::make_unique<juce::Path> (PredefinedGraphics::getInstance().rackConnectorShape));

    if (dynamic_cast<MidiPatchBayFilter*> (&filter) != nullptr
         || dynamic_cast<PatchBayFilter*> (&filter) != nullptr)             return std::make_unique<PatchBayFilterComponent> (filter, sm);

    if (dynamic_cast<SamplerFilter*> (&filter) != nullptr)                  return textBlock (instrumentBlockColour);
    if (dynamic_cast<TextFilter*> (&filter) != nullptr)                     return textBlock (textPluginBlockColour, true);
    if (dynamic_cast<AuxSendFilter*> (&filter) != nullptr)                  return std::make_unique<AuxFilterComponent> (filter, sm);
    if (auto* eq = dynamic_cast<EqualiserFilter*> (&filter))                return std::make_unique<EqComponent> (*eq, sm);
    if (dynamic_cast<FreezePointFilter*> (&filter) != nullptr)              return std::make_unique<FreezePointFilterComponent> (filter, sm);
    if (auto* meter = dynamic_cast<LevelMeterFilter*> (&filter))            return std::make_unique<LevelMeterFilterComp> (*meter, sm);
    if (auto* rack = dynamic_cast<RackFilter*> (&filter))                   return std::make_unique<RackFilterComponent> (*rack, sm);
    if (auto* vca = dynamic_cast<VcaFilter*> (&filter))                     return std::make_unique<VcaFilterComponent> (*vca, sm);
    if (auto* fader = dynamic_cast<VolumeAndPanFilter*> (&filter))          return std::make_unique<VolumeAndPanFilterComponent> (*fader, sm);
    if (auto* hosted = dynamic_cast<VSTPlugin*> (&filter))                  return std::make_unique<VSTFilterComponent> (*hosted, sm);

    // Kinds without a block of their own end up here, so the caller always gets a component.
    return textBlock (defaultBlockColour);
}
