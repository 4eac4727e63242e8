#include "ClipPanelMenus.h"

#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

void ClipPanelMenus::copyMarkedSectionToClipboard (EditViewState& view, const SelectableList& selection)
{
    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();

    const auto start = juce::jmin (view.markIn.get(), view.markOut.get());
    const auto end = juce::jmax (view.markIn.get(), view.markOut.get());

    juce::OwnedArray<juce::XmlElement> entries;
    addClipSetEntries (selection, entries, start, end);

    // The clip set comes even when no clip reaches into the range: an empty one copies nothing.
    auto copiesAClip = [&]
    {
        for (auto* e : entries)
            if (e->hasTagName ("CLIPSET") && e->getNumChildElements() > 0)
                return true;

        return false;
    };

    if (! copiesAClip())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("None of the selected clips overlapped the marked region. Nothing was copied to the clipboard."));
        return;
    }

    for (auto* e : entries)
        clipboard->addEntry (*e);
}
