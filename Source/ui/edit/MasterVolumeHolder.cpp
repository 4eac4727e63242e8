/*
 * Shows and edits the master volume and pan of one Edit, with the plug-in's parameters as the only
 * store of both values. User changes go from the inner control through applyVolume or applyPan to
 * the parameter, and the getters read them back from there, so nothing is cached. The outer holder
 * is the object that gets selected: it listens to the plug-in, passes its changes on as its own,
 * and draws the selection frame and drop highlight over the control. An Edit without a master
 * plug-in is tolerated throughout: reads give 0, writes are dropped and no drop is accepted.
 */
#include "MasterVolumeHolder.h"
#include "TransportComponent.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

namespace
{
    fervaline_engine::AutomatableParameter* getVolumeParameter (fervaline_engine::Edit& edit)
    {
        // Looked up on each call rather than kept, so a caller works on the plug-in the Edit has
        // now, and null stands for an Edit without one.
        auto* filter = edit.getMasterVolumeFilter();
        return filter != nullptr ? filter->getVolumeParameter() : nullptr;
    }

    fervaline_engine::AutomatableParameter* getPanParameter (fervaline_engine::Edit& edit)
    {
        auto* filter = edit.getMasterVolumeFilter();
        return filter != nullptr ? filter->getPanParameter() : nullptr;
    }
}

//==============================================================================
MasterVolumeHolder::MasterVolume::MasterVolume (fervaline_engine::Edit& e)
    : VolumeControlComponent (true), edit (e)
{
    setOwnerComponent (this);
    using Action = fervaline_engine::CustomControlSurface::ActionID;
    // One control, two things a surface can learn: the menu offers each (listed before the
    // single assignment, which adds no second entry for the volume).
    addParameter (TRANS ("Master Volume"), Action::masterVolume);
    addParameter (TRANS ("Master Pan"), Action::masterPan);
    setSingleAssignment (Action::masterVolume, TRANS ("Master Vol/Pan"));
}

void MasterVolumeHolder::MasterVolume::applyVolume (float position)
{
    if (auto* p = getVolumeParameter (edit))
    {
        p->applyNewValue (position, false);
        edit.startUndoTransactionTimer();
    }

    repaintHolder();
}

void MasterVolumeHolder::MasterVolume::applyPan (float pan)
{
    if (auto* p = getPanParameter (edit))
    {
        // Pan is kept within -1 (left) to 1 (right) before it is stored, so a drag that overshoots
        // to 1.3 stores 1.0.
        p->applyNewValue (juce::jlimit (-1.0f, 1.0f, pan), false);
        edit.startUndoTransactionTimer();
    }

    repaintHolder();
}

void MasterVolumeHolder::MasterVolume::repaintHolder()
{
    // Repainting the holder redraws this control as well, since a child is drawn within its
    // parent. Only a control without a parent has to repaint itself.
    if (auto* parent = getParentComponent())
        parent->repaint();
    else
        repaint();
}

void MasterVolumeHolder::MasterVolume::setFaderPosition (float position)   { applyVolume (position); }
// exp (-0.3) is about 0.741, the position for 0 dB: the fader law 20 * ln (position) + 6 gives 20
// * -0.3 + 6 = 0.
void MasterVolumeHolder::MasterVolume::resetToDefault()                             { applyVolume (std::exp (-0.3f)); }
void MasterVolumeHolder::MasterVolume::setPan (float pan)                        { applyPan (pan); }

float MasterVolumeHolder::MasterVolume::getFaderPosition (bool)
{
    auto* p = getVolumeParameter (edit);
    // Without a master plug-in the fader reads as position 0, its silent end.
    return p != nullptr ? p->getCurrentValue() : 0.0f;
}

float MasterVolumeHolder::MasterVolume::getPan (bool)
{
    auto* p = getPanParameter (edit);
    return p != nullptr ? p->getCurrentValue() : 0.0f;
}

juce::String MasterVolumeHolder::MasterVolume::getValueText()
{
    // One decimal place; a level of -100 dB or less is shown as minus infinity instead of a
    // number.
    return juce::Decibels::toString (fervaline_engine::faderPositionToDecibels (getFaderPosition (false)), 1, -100.0f);
}

juce::String MasterVolumeHolder::MasterVolume::getVolumeTooltip()
{
    return TRANS ("Drag here to change the master volume") + "$volumepanplugin";
}

juce::String MasterVolumeHolder::MasterVolume::getPanTooltip()
{
    return TRANS ("Drag here to change the master pan") + "$volumepanplugin";
}

juce::Colour MasterVolumeHolder::MasterVolume::getBackgroundColour()
{
    return containerBackground;
}

void MasterVolumeHolder::MasterVolume::selectOwner (const juce::MouseEvent&)
{
    // Selection goes through the panel, as it does for a click on the master level meter, so both
    // lead to the same selection.
    if (auto* transport = findParentComponentOfClass<TransportComponent>())
        transport->selectMasterVolume();
}

void MasterVolumeHolder::MasterVolume::paintOverChildren (juce::Graphics& g)
{
    paintOverlay (g, getLocalBounds());
}

//==============================================================================
MasterVolumeHolder::MasterVolumeHolder (fervaline_engine::Edit& e)
    : control (std::make_unique<MasterVolume> (e)), edit (e)
{
    addAndMakeVisible (*control);

    if (auto* filter = edit.getMasterVolumeFilter())
    {
        // Remembers which plug-in was registered with, so that the destructor deregisters from
        // that one and not from whatever the Edit returns by then.
        listenedFilter = filter;
        filter->addSelectableListener (this);
    }
}

MasterVolumeHolder::~MasterVolumeHolder()
{
    // Comes first, while the control and the other members still exist for a listener that reacts
    // to the deletion.
    notifyListenersOfDeletion();

    if (auto* filter = listenedFilter.get())
        filter->removeSelectableListener (this);
}

fervaline_engine::VolumeAndPanFilter* MasterVolumeHolder::getMasterVolumeFilter() const
{
    return edit.getMasterVolumeFilter();
}

juce::String MasterVolumeHolder::getTooltip()           { return TRANS ("Click here for more master level options"); }
juce::String MasterVolumeHolder::getDescription()       { return TRANS ("Master Volume Control"); }

void MasterVolumeHolder::selectedStateChanged (bool isNowSelected)
{
    selected = isNowSelected;
    repaint();
}

void MasterVolumeHolder::mouseDown (const juce::MouseEvent&)
{
    // A holder that no selection manager can be found for ignores the click.
    if (auto* manager = fervaline_engine::SelectionManager::findSelectionManager (this))
        manager->selectOnly (this);
}

void MasterVolumeHolder::resized()
{
    control->setBounds (getLocalBounds());
}

void MasterVolumeHolder::paintOverChildren (juce::Graphics& g)
{
    // Both marks are drawn here and not in paint() because the control fills the whole holder and
    // would cover them.
    if (isAutoParamCurrentlyOver)
    {
        g.setColour (red.withAlpha (0.3f));
        g.fillRect (control->getBounds());
    }

    if (selected)
    {
        g.setColour (red);
        g.drawRect (getLocalBounds(), 2);
    }
}

//==============================================================================
bool MasterVolumeHolder::hasAnAutomatableParameter()
{
    return getMasterVolumeFilter() != nullptr;
}

fervaline_engine::AutomatableParameter::Ptr MasterVolumeHolder::chooseDropParameter()
{
    auto* volume = getVolumeParameter (edit);
    auto* pan = getPanParameter (edit);

    // The menu is shown only when both parameters exist, so each of its two items has something to
    // return.
    if (volume == nullptr || pan == nullptr)
        return {};

    fervaline_engine::MenuModel m;
    m.addItem (1, volume->getParameterName());
    m.addItem (2, pan->getParameterName());

    // Any result but 1 or 2, such as 0 for a dismissed menu, gives a null parameter, so nothing is
    // chosen for the drop.
    switch (fervaline_engine::ApplicationServices::get().runMenu (m))
    {
        case 1:  return volume;
        case 2:  return pan;
        default: return {};
    }
}

//==============================================================================
void MasterVolumeHolder::selectableObjectChanged (fervaline_engine::Selectable*)
{
    // The selected object is this holder, not the plug-in, so whoever watches the selection learns
    // of a plug-in change only if it is passed on here.
    markChanged();
}

void MasterVolumeHolder::selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*)
{
    // The plug-in is going away, so the destructor must find null here and not try to deregister
    // from it.
    listenedFilter = {};
}
