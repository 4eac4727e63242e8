#include "StripWindow.h"
#include "StripWindowSidePanel.h"
#include "sidebar/ClipboardPanel.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

namespace
{
    /** Opens the side panels, then shows the slot's first page of the class: that slot's stored
        page becomes its name. */
    template <typename PageType>
    PageType* showPageOfKind (fervaline_engine::EditViewState& view,
                              const juce::OwnedArray<StripWindow::SidePanel>& panels, int slot)
    {
        if (! view.sidePanelsShown.get())
            view.sidePanelsShown = true;

        auto* panel = panels[slot];
        auto* page = panel != nullptr ? panel->findPanel<PageType>() : nullptr;

        if (page != nullptr)
        {
            view.setSidePanelPageName (panel->getSlotIndex(), page->getName());
            panel->setSlotIndex (panel->getSlotIndex());
        }

        return page;
    }
}

ClipboardPanel* StripWindow::showClipboardPanel()
{
    return showPageOfKind<ClipboardPanel> (viewState, sidePanels, 0);
}
