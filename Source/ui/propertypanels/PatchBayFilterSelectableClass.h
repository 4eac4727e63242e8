#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_PatchBayFilter.h>

//==============================================================================
/**
    The panel of audio patch bays: the wiring editor for a single patch bay and a "Delete"
    button; none of the shared plug-in rows.

    Registered for PatchBayFilter; keeps no state; message thread.
*/
class PatchBayFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
};
