#include "StripWindow.h"
#include "FilePreviewSet.h"
#include "StripWindowSidePanel.h"
#include "sidebar/BrowserPanel.h"
#include "sidebar/ClipboardPanel.h"
#include "sidebar/MarkerPanel.h"
#include "sidebar/GlobalNotifications.h"
#include "sidebar/NotificationPanel.h"
#include "sidebar/SearchPanel.h"
#include "sidebar/TracksPanel.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

namespace
{
    void openSidePanels (fervaline_engine::EditViewState& view)
    {
        if (! view.sidePanelsShown.get())
            view.sidePanelsShown = true;
    }

    /** Shows the slot's first page of the class (when asked to): that slot's stored page becomes
        its name. */
    template <typename PageType>
    PageType* showPageOfKind (fervaline_engine::EditViewState& view,
                              const juce::OwnedArray<StripWindow::SidePanel>& panels, bool show, int slot)
    {
        if (show)
            openSidePanels (view);

        auto* panel = panels[slot];
        auto* page = panel != nullptr ? panel->findPanel<PageType>() : nullptr;

        if (page != nullptr && show)
        {
            view.setSidePanelPageName (panel->getSlotIndex(), page->getName());
            panel->setSlotIndex (panel->getSlotIndex());
        }

        return page;
    }
}

std::unique_ptr<StripWindow::SidePanel> StripWindow::createSidePanel()
{
    // The notifications pop-up starts with the first edit window: their list needs a window to show in.
    GlobalNotifications::getInstance();

    auto panel = std::make_unique<SidePanel> (viewState);
    panel->addPanel (std::make_unique<BrowserPanel> (edit, *filePreviewSet));
    panel->addPanel (std::make_unique<TracksPanel> (viewState));
    panel->addPanel (std::make_unique<SearchPanel> (viewState, *filePreviewSet));
    panel->addPanel (std::make_unique<NotificationPanel>());
    panel->addPanel (std::make_unique<MarkerPanel> (viewState, transport, selectionManager));
    panel->addPanel (std::make_unique<ClipboardPanel>());
    return panel;
}

BrowserPanel* StripWindow::showBrowserPanel (bool show, int slot)   { return showPageOfKind<BrowserPanel> (viewState, sidePanels, show, slot); }
TracksPanel* StripWindow::showTracksPanel()                         { return showPageOfKind<TracksPanel> (viewState, sidePanels, true, 0); }
SearchPanel* StripWindow::showSearchPanel()                         { return showPageOfKind<SearchPanel> (viewState, sidePanels, true, 0); }
NotificationPanel* StripWindow::showNotificationPanel()             { return showPageOfKind<NotificationPanel> (viewState, sidePanels, true, 0); }
MarkerPanel* StripWindow::showMarkerPanel()                         { return showPageOfKind<MarkerPanel> (viewState, sidePanels, true, 0); }
ClipboardPanel* StripWindow::showClipboardPanel()                   { return showPageOfKind<ClipboardPanel> (viewState, sidePanels, true, 0); }

Panel* StripWindow::showPresetsPanel()
{
    openSidePanels (viewState);
    return nullptr;
}

Panel* StripWindow::showMarketplaceBrowserPanel()
{
    openSidePanels (viewState);
    return nullptr;
}

//==============================================================================
bool StripWindow::isPanelName (const juce::String& name)
{
    static const juce::StringArray names { "files", "presets", "tracks", "search", "notifications", "markers", "clipboard" };
    return names.contains (name);   // exact, with case
}

bool StripWindow::showPanel (const juce::String& name)
{
    if (! isPanelName (name))
        return false;

    if (name == "files")                showBrowserPanel (true, 0);
    else if (name == "presets")         showPresetsPanel();
    else if (name == "tracks")          showTracksPanel();
    else if (name == "search")          showSearchPanel();
    else if (name == "notifications")   showNotificationPanel();
    else if (name == "markers")         showMarkerPanel();
    else if (name == "clipboard")       showClipboardPanel();

    return true;
}

bool StripWindow::showLibrary (const juce::String& type, int option)
{
    const int kind = SearchPanelModel::getKindForName (type);

    if (kind < 0)
        return false;

    auto* page = showSearchPanel();

    if (page == nullptr)
        return false;

    page->setSectionEnabled (kind, option != 0, false);
    return true;
}

namespace
{
    void searchLibrary (SearchPanel* page, int kind, const juce::String& text)
    {
        if (page == nullptr)
            return;

        page->setSectionEnabled (kind, true, true);
        page->setSearchText (text);
    }
}

void StripWindow::searchForPlugins (const juce::String& text)   { searchLibrary (showSearchPanel(), SearchPanelModel::pluginKind, text); }
void StripWindow::searchForLoops (const juce::String& text)     { searchLibrary (showSearchPanel(), SearchPanelModel::loopKind, text); }

//==============================================================================
void StripWindow::stopPreviewsInPanels()
{
    for (auto* panel : sidePanels)
        if (auto* page = panel->getCurrentPanel())
            page->stopPreview();
}

juce::Array<juce::File> StripWindow::getSelectedFilesInPanels() const
{
    juce::Array<juce::File> files;

    for (auto* panel : sidePanels)
        if (auto* page = panel->getCurrentPanel())
            files.addArray (page->getSelectedFiles());

    return files;
}

bool StripWindow::isBrowserShowingFolder (int slot, const juce::File& folder) const
{
    auto* panel = sidePanels[slot];

    if (panel == nullptr)
        return false;

    auto* browser = dynamic_cast<BrowserPanel*> (panel->getCurrentPanel());
    return browser != nullptr && browser->isShowing() && browser->getCurrentFolder() == folder;
}

void StripWindow::showFolderInBrowser (int slot, const juce::File& folder)
{
    if (auto* browser = showBrowserPanel (true, slot))
        browser->changeFolder (folder.getFullPathName());
}
