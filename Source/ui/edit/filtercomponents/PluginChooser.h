#pragma once

#include "FilterSubset.h"

//==============================================================================
/**
    The way every place that adds a plug-in asks the user which one: kind 0 offers every type,
    2 effects only (no instruments, no Sampler, no racks), 1 only the text plug-in. The user
    setting "filterSelection" picks the presentation (0 and 2 the pop-up menu, 4 the tag menu,
    else the tree pop-up; 2 and 3 arrange the known plug-ins as the custom menu says).

    Returns the new plug-in from the Edit's cache (in no chain yet), or null when the user chose
    nothing or nothing could be made. Message thread; runs modally.
*/
fervaline_engine::AudioFilter::Ptr showPluginChooser (int kind, fervaline_engine::Edit&);

/** The root a chooser of that kind offers, from the settings in force; null when the plug-in
    list gives no tree. */
std::unique_ptr<FilterSubset> createPluginChooserRoot (int kind, fervaline_engine::Edit&);
