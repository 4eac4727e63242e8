/*
 * Feeds the shared controller lane from the clip's current take, or null without takes, and
 * follows tool status changes.
 */
#include "MidiControllerEditorPanel.h"
#include "../edit/trackitems/MidiStrip.h"

using namespace fervaline_engine;

MidiList* MidiControllerEditorPanel::getMidiList()
{
    auto& clip = getStrip().getMidiClip();
    return clip.getNumTakes (true) > 0 ? &clip.getCurrentTakeList() : nullptr;
}

void MidiControllerEditorPanel::toolPropertyChanged (MidiToolStatus& status)
{
    setVisible (shouldBeShown (status));
    repaint();
}
