#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class SelectionManager; }

class MainWindow;
class DetailComponentHolder;

//==============================================================================
/**
    One tab of a main window: the Projects, Settings and Edit tabs all derive from it. The
    window's content (MainWindowContent) owns its tabs and shows one at a time; a tab knows the
    window it belongs to, which changes when it is dragged into another window.

    Message thread only.
*/
class TabBase  : public juce::Component
{
public:
    explicit TabBase (MainWindow& owner);
    ~TabBase() override;

    //==============================================================================
    /** The selection the tab's panels work on, or null. */
    virtual fervaline_engine::SelectionManager* getSelectionManager() = 0;

    /** The holder of the tab's properties panel, or null. */
    virtual DetailComponentHolder* getPropertiesHolder() = 0;

    /** (Re)builds the tab's child components; runs again when the whole interface refreshes. */
    virtual void createContent() = 0;

    /** Adds the tab's element to the saved window layout. */
    virtual void saveState (juce::XmlElement& parent) = 0;

    /** The tab bar tells the tab when a drag of its button starts and ends. */
    virtual void tabDragStarted() {}
    virtual void tabDragEnded() {}

    /** The background of the tab's button; every tab kind uses commonTabColour(). */
    virtual juce::Colour getTabColour() = 0;

    //==============================================================================
    /** The colour all tab buttons share: the scheme's container background. */
    static juce::Colour commonTabColour();

    MainWindow& getOwnerWindow() const noexcept         { return *ownerWindow; }

    /** A tab is opaque: it fills itself with the scheme's background unless it draws more. */
    void paint (juce::Graphics&) override;
    void setOwnerWindow (MainWindow& newOwner) noexcept { ownerWindow = &newOwner; }

private:
    MainWindow* ownerWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabBase)
};
