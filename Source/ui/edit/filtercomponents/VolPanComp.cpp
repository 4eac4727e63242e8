#include "VolPanComp.h"
#include "ui/edit/trackitems/SelectableComponent.h"
#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace
{
    juce::Array<VolumeAndPanFilter*> selectedFaders (SelectionManager& sm)
    {
        juce::Array<VolumeAndPanFilter*> faders;

        for (int i = 0; i < sm.getNumObjectsSelected(); ++i)
            if (auto* f = dynamic_cast<VolumeAndPanFilter*> (sm.getSelectedObject (i)))
                faders.add (f);

        return faders;
    }
}

VolPanComp::VolPanComp (VolumeAndPanFilter& f)
    : VolumeControlComponent (true), filter (&f)
{
}

VolPanComp::~VolPanComp() = default;

juce::String VolPanComp::formatLevel (float position)
{
    // Rounded first, so that a level a rounding error below 0 dB reads "+0.0 dB", not "-0.0 dB".
    const auto dB = std::round (VolumeAndPanFilter::positionToDecibels (position) * 10.0f) / 10.0f;
    return juce::Decibels::toString (dB == 0.0f ? 0.0f : dB, 1, -100.0f);
}

void VolPanComp::setLevelOfSelection (SelectionManager& sm, float dB)
{
    // Only when the first selected object is one: the user picked it as the anchor.
    if (dynamic_cast<VolumeAndPanFilter*> (sm.getSelectedObject (0)) == nullptr)
        return;

    auto faders = selectedFaders (sm);
    const auto delta = dB - faders.getFirst()->getVolumeDb();

    for (auto* f : faders)
        f->setVolumeDb (f == faders.getFirst() ? dB : f->getVolumeDb() + delta);
}

void VolPanComp::setPanOfSelection (SelectionManager& sm, float pan)
{
    if (dynamic_cast<VolumeAndPanFilter*> (sm.getSelectedObject (0)) == nullptr)
        return;

    auto faders = selectedFaders (sm);
    const auto delta = pan - faders.getFirst()->getPan();

    for (auto* f : faders)
        f->setPan (juce::jlimit (-1.0f, 1.0f, f == faders.getFirst() ? pan : f->getPan() + delta));
}

SelectionManager* VolPanComp::findSelectionManager()
{
    if (auto* block = findParentComponentOfClass<SelectableComponent>())
        return &block->getSelectionManager();

    return SelectionManager::findSelectionManager (this);
}

VolumeAndPanFilter* VolPanComp::firstSelectedFader()
{
    auto* sm = findSelectionManager();
    return sm != nullptr ? dynamic_cast<VolumeAndPanFilter*> (sm->getSelectedObject (0)) : nullptr;
}

//==============================================================================
void VolPanComp::setFaderPosition (float position)
{
    if (auto* sm = findSelectionManager())
    {
        filter->edit.startUndoTransactionTimer();
        setLevelOfSelection (*sm, VolumeAndPanFilter::positionToDecibels (position));
    }
}

float VolPanComp::getFaderPosition (bool throughSelection)
{
    // A drag moves the first selected fader to the new level, so it starts from that one's.
    if (auto* first = throughSelection ? firstSelectedFader() : nullptr)
        return first->getVolume();

    return filter->getVolume();
}

void VolPanComp::resetToDefault()
{
    if (auto* sm = findSelectionManager())
    {
        filter->edit.startUndoTransactionTimer();
        setLevelOfSelection (*sm, 0.0f);
    }
}

juce::String VolPanComp::getValueText()
{
    return formatLevel (filter->getVolume());
}

void VolPanComp::setPan (float pan)
{
    if (auto* sm = findSelectionManager())
    {
        filter->edit.startUndoTransactionTimer();
        setPanOfSelection (*sm, pan);
    }
}

float VolPanComp::getPan (bool throughSelection)
{
    if (auto* first = throughSelection ? firstSelectedFader() : nullptr)
        return first->getPan();

    return filter->getPan();
}

juce::String VolPanComp::getVolumeTooltip()
{
    return TRANS ("Drag here to change the volume; Alt-click to reset to 0dB") + "$volumepanplugin";
}

juce::String VolPanComp::getPanTooltip()
{
    return TRANS ("Drag here to change the pan; Alt-click to reset to centre") + "$volumepanplugin";
}

bool VolPanComp::canBeChanged()
{
    auto* sm = findSelectionManager();
    return sm != nullptr && sm->isSelected (filter.get());
}

juce::Colour VolPanComp::getBackgroundColour()
{
    return juce::Colours::transparentBlack;
}

void VolPanComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (auto* block = findParentComponentOfClass<FilterComponent>())
            block->runContextMenu();

        return;
    }

    VolumeControlComponent::mouseDown (e);
}

void VolPanComp::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        VolumeControlComponent::mouseDrag (e);
}

void VolPanComp::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        VolumeControlComponent::mouseUp (e);
}
