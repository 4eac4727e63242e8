#pragma once

#include "UIPropertyPanel.h"

namespace fervaline_engine { class SelectionManager; }

//==============================================================================
/**
    The properties pane of a tab: shows a UIPropertyPanel for what its selection manager holds.
    So far it keeps the panel it is given (none at first) and listens to the selection; building
    a panel from the selection's class, the section tabs and the lock join it with the property
    panels.

    Owned by its tab. Message thread only.
*/
class DetailComponentHolder  : public juce::Component,
                               private juce::ChangeListener
{
public:
    explicit DetailComponentHolder (fervaline_engine::SelectionManager&);
    ~DetailComponentHolder() override;

    /** The panel shown, or null. */
    UIPropertyPanel* getPanel() const noexcept      { return panel.get(); }

    /** Shows a panel in place of the current one (null shows none). */
    void setPanel (std::unique_ptr<UIPropertyPanel>);

    /** Removes the panel shown. */
    void clearPanel();

    fervaline_engine::SelectionManager& getSelectionManager() const noexcept   { return selectionManager; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    fervaline_engine::SelectionManager& selectionManager;
    std::unique_ptr<UIPropertyPanel> panel;
    bool clearing = false;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailComponentHolder)
};
