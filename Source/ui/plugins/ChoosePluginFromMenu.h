#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

namespace fervaline_engine { class Edit; }

/** The application's forwarder to the plug-in chooser (showPluginChooser): kind 0 every type,
    1 only the text plug-in, 2 effects only. A new plug-in in the Edit's cache (in no chain yet),
    or null when nothing was chosen or nothing makes it. Message thread. */
fervaline_engine::AudioFilter::Ptr choosePluginFromMenu (fervaline_engine::Edit&, int kind = 0);
