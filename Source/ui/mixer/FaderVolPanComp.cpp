/*
 * Connects the shared fader control to one volume-and-pan plug-in. Setters start the edit's undo
 * transaction timer before they touch the plug-in, and getters read its parameters back, so no
 * volume or pan is stored here.
 */
#include "FaderVolPanComp.h"
#include "ui/edit/filtercomponents/VolPanComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <cmath>

using namespace fervaline_engine;

FaderVolPanComp::FaderVolPanComp (VolumeAndPanFilter& f)
    : VolumeControlComponent (true), filter (&f)
{
}

FaderVolPanComp::~FaderVolPanComp() = default;

void FaderVolPanComp::setVolume (float position)
{
    // Through decibels, so that whatever the fader cannot tell from silence becomes silence.
    filter->edit.startUndoTransactionTimer();
    filter->setVolumeDb (VolumeAndPanFilter::positionToDecibels (position));
}

float FaderVolPanComp::getVolumePosition() const
{
    return filter->getVolumeParameter()->getCurrentValue();
}

void FaderVolPanComp::resetVolume()
{
    filter->edit.startUndoTransactionTimer();
    // About 0.741 on the fader's position scale, the same scale getVolumePosition returns, so no
    // decibel conversion is needed.
    filter->setVolume (std::exp (-0.3f));
}

void FaderVolPanComp::setPan (float pan)
{
    filter->edit.startUndoTransactionTimer();
    // Passed on as it is; the snap to centre and the clamp are left to the plug-in.
    filter->setPan (pan);
}

float FaderVolPanComp::getPan() const
{
    return filter->getPanParameter()->getCurrentValue();
}

juce::String FaderVolPanComp::getValueText()
{
    return VolPanComp::formatLevel (getVolumePosition());
}

juce::String FaderVolPanComp::getVolumeTooltip()
{
    // The suffix is added outside TRANS, so the translation lookup sees only the sentence.
    return TRANS ("Drag here to change the volume; Alt-click to reset to 0dB") + "$volumepanplugin";
}

juce::String FaderVolPanComp::getPanTooltip()
{
    return TRANS ("Drag here to change the pan; Alt-click to reset to centre") + "$volumepanplugin";
}
