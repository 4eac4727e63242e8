#pragma once

#include "TabBase.h"
#include "../online/DozazoBrowser.h"

//==============================================================================
/**
    The "Marketplace" tab: the marketplace's browser, 4 pixels in from the tab's edges, shown
    with the tab. Made only while the marketplace is enabled. A drag of the tab takes the web
    view away until the tab has landed (in whichever window).

    Owned by its MainWindowContent. Message thread only.
*/
class DozazoTab  : public TabBase
{
public:
    explicit DozazoTab (MainWindow& owner);
    ~DozazoTab() override;

    DozazoBrowser& getBrowser() noexcept    { return browser; }

    void restoreState (const juce::XmlElement&);

    fervaline_engine::SelectionManager* getSelectionManager() override    { return nullptr; }
    DetailComponentHolder* getPropertiesHolder() override                 { return nullptr; }
    void createContent() override                                         {}
    void saveState (juce::XmlElement& parent) override;
    void tabDragStarted() override;
    void tabDragEnded() override;
    juce::Colour getTabColour() override                                  { return commonTabColour(); }

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void resized() override;

private:
    DozazoBrowser browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozazoTab)
};
