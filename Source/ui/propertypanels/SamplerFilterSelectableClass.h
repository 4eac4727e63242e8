#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>

//==============================================================================
/**
    The panel of samplers: one sampler shows its whole editor (SamplerComponent) with "Delete",
    "Enabled" and the preset row under it; several show the shared plug-in rows. Pasting clip
    sections adds them to the first sampler as sounds.

    Registered for SamplerFilter; keeps no state; message thread.
*/
class SamplerFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override;

    /** Adds the clips of every "CLIPSET" entry, in order, as sounds; a refusal of the sampler is
        shown and ends that set. True when some set held a clip. */
    static bool pasteClipSets (fervaline_engine::SamplerFilter&, const juce::Array<const juce::XmlElement*>& entries);
};
