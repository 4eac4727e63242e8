#include "VcaComp.h"
#include "VolPanComp.h"
#include "ui/edit/trackitems/SelectableComponent.h"
#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

VcaComp::VcaComp (VcaFilter& f)
    : VolumeControlComponent (false), filter (&f)
{
}

VcaComp::~VcaComp() = default;

SelectionManager* VcaComp::findSelectionManager()
{
    if (auto* block = findParentComponentOfClass<SelectableComponent>())
        return &block->getSelectionManager();

    return SelectionManager::findSelectionManager (this);
}

juce::Array<VcaFilter*> VcaComp::selectedVcas()
{
    juce::Array<VcaFilter*> vcas;

    if (auto* sm = findSelectionManager())
        for (int i = 0; i < sm->getNumObjectsSelected(); ++i)
            if (auto* v = dynamic_cast<VcaFilter*> (sm->getSelectedObject (i)))
                vcas.add (v);

    return vcas;
}

void VcaComp::setFaderPosition (float position)
{
    auto* sm = findSelectionManager();

    // Only when the first selected object is a VCA: the user picked it as the anchor.
    if (sm == nullptr || dynamic_cast<VcaFilter*> (sm->getSelectedObject (0)) == nullptr)
        return;

    auto vcas = selectedVcas();
    const auto dB = faderPositionToDecibels (position);
    const auto delta = dB - vcas.getFirst()->getVolumeDb();
    filter->edit.startUndoTransactionTimer();

    for (auto* v : vcas)
        v->setVolumeDb (v == vcas.getFirst() ? dB : v->getVolumeDb() + delta);
}

float VcaComp::getFaderPosition (bool throughSelection)
{
    // A drag moves the first selected VCA to the new level, so it starts from that one's.
    if (throughSelection)
        if (auto* sm = findSelectionManager())
            if (auto* first = dynamic_cast<VcaFilter*> (sm->getSelectedObject (0)))
                return decibelsToFaderPosition (first->getVolumeDb());

    return decibelsToFaderPosition (filter->getVolumeDb());
}

void VcaComp::resetToDefault()
{
    filter->edit.startUndoTransactionTimer();

    for (auto* v : selectedVcas())
        v->setVolumeDb (0.0f);
}

juce::String VcaComp::getValueText()
{
    return VolPanComp::formatLevel (getFaderPosition (false));
}

juce::String VcaComp::getVolumeTooltip()
{
    return TRANS ("Drag here to change the volume for all sub-tracks");
}

bool VcaComp::canBeChanged()
{
    auto* sm = findSelectionManager();
    return sm != nullptr && sm->isSelected (filter.get());
}

void VcaComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (auto* block = findParentComponentOfClass<FilterComponent>())
            block->runContextMenu();

        return;
    }

    VolumeControlComponent::mouseDown (e);
}

void VcaComp::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        VolumeControlComponent::mouseDrag (e);
}

void VcaComp::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        VolumeControlComponent::mouseUp (e);
}
