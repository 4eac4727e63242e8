#pragma once

#include "UIPropertyPanel.h"

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The properties pane of a tab: shows the rows that the panel class of the selection's first
    object makes for the selection, in a UIPropertyPanel under a strip of tabs (tab 0 describes
    the selection, one more per section of the set) with a lock button at its left. Every
    selection change, tab click and unlock rebuilds it from scratch; while locked it keeps its
    rows.

    Owned by its tab; every holder sits in one process-wide list while it lives. Message thread
    only.
*/
class DetailComponentHolder  : public juce::Component,
                               public juce::TooltipClient,
                               private juce::ChangeListener
{
public:
    explicit DetailComponentHolder (fervaline_engine::SelectionManager&);
    ~DetailComponentHolder() override;

    /** The panel shown, or null. */
    UIPropertyPanel* getPanel() const noexcept      { return panel.get(); }

    /** Shows a panel in place of the current one (null shows none), without tabs. */
    void setPanel (std::unique_ptr<UIPropertyPanel>);

    /** Empties the pane (and unlocks it). Safe to reach again from inside a row's teardown. */
    void clearPanel();

    /** Rebuilds the pane for the manager's selection, unless it is locked. */
    void refreshFromSelection();

    /** Chooses tab n (its section) and rebuilds the pane; kept across rebuilds. */
    void setCurrentTab (int n);
    int getCurrentTab() const noexcept              { return currentTab; }

    /** Locking keeps the rows shown; unlocking rebuilds for the present selection. */
    void setLocked (bool);
    bool isLocked() const noexcept                  { return locked; }

    /** Gives the keyboard to the panel's first row that wants it. */
    void focusFirstProperty();

    int getNumTabs() const noexcept                 { return tabButtons.size(); }
    /** The tab button at the index (0 describes the selection), or null. */
    juce::Button* getTabButton (int index) const;
    juce::Button& getLockButton() const noexcept;

    fervaline_engine::SelectionManager& getSelectionManager() const noexcept   { return selectionManager; }

    /** Every living holder, oldest first. */
    static const juce::Array<DetailComponentHolder*>& getAllHolders();

    /** Height of the strip of tabs at the top. */
    static constexpr int tabStripHeight = 22;
    /** Width of the lock button's cell at the strip's left. */
    static constexpr int lockButtonWidth = 30;

    //==============================================================================
    /** @internal */
    juce::String getTooltip() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    class TabButton;
    class LockButton;

    fervaline_engine::SelectionManager& selectionManager;
    std::unique_ptr<UIPropertyPanel> panel;
    juce::OwnedArray<TabButton> tabButtons;
    std::unique_ptr<LockButton> lockButton;
    bool locked = false, clearing = false;
    int currentTab = 0;

    void addTab (const juce::String& name);
    void markFrontTab();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailComponentHolder)
};
