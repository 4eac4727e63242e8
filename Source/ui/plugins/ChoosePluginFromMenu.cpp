/*
 * Passes its arguments, swapped in order, to the chooser.
 */
#include "ChoosePluginFromMenu.h"

#include "ui/edit/filtercomponents/PluginChooser.h"

fervaline_engine::AudioFilter::Ptr choosePluginFromMenu (fervaline_engine::Edit& edit, int kind)
{
    return showPluginChooser (kind, edit);
}
