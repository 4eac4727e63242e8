#pragma once

#include "PropertyCompSet.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

//==============================================================================
/**
    The grid that shows the rows of one property set: it holds a copy of the set, shows one
    section at a time and lays each row out on its cells. Rows of the first grid rows can be
    left free (the top offset) for a strip that lies under the panel.

    Message thread.
*/
class UIPropertyPanel  : public juce::Component,
                         public juce::ActionBroadcaster,
                         public fervaline_engine::SelectionManager::ComponentWithSelectionManager
{
public:
    /** Adds every row, shows the first section, refreshes the rows and lays them out. A row
        count of 0 or less makes every row 23 pixels high. */
    UIPropertyPanel (const PropertyCompSet&, int numColumns, int numRows, int topOffset = 0,
                     fervaline_engine::SelectionManager* = nullptr);
    ~UIPropertyPanel() override;

    /** Shows exactly the rows of section n. */
    void setCurrentSection (int n);
    int getCurrentSection() const noexcept              { return currentSection; }

    /** Gives the keyboard to the first row of the shown section that wants it. */
    void focusFirstProperty();

    /** Asks every row to re-read its value (after values changed behind the panel's back). */
    void refreshAllProperties();

    /** 23 pixels per grid row down to the lowest row, top offset included. */
    int getIdealHeight() const;

    const PropertyCompSet& getPropertySet() const noexcept  { return set; }
    int getNumColumns() const noexcept                  { return numColumns; }

    //==============================================================================
    fervaline_engine::SelectionManager* getSelectionManager() override  { return selectionManager; }
    bool hitTest (int x, int y) override;
    void resized() override;

private:
    static constexpr float defaultRowHeight = 23.0f;

    PropertyCompSet set;
    int numColumns, numRows, currentSection = 0, topOffset;
    fervaline_engine::SelectionManager* selectionManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIPropertyPanel)
};
