#pragma once

#include "SettingsPanelComponent.h"

class PendingPageNote;

#include <fervaline_engine/selection/fervaline_SelectableClass.h>

//==============================================================================
/**
    The content of the Settings tab: the list of settings pages at the left with the current
    page's help text under it, and the selected page filling the rest. Other parts of the shell
    open a page by its name.

    Owned by the Settings tab. Message thread only.
*/
class SettingsPanel  : public juce::Component,
                       public fervaline_engine::SelectionManager::ComponentWithSelectionManager,
                       private juce::ListBoxModel
{
public:
    SettingsPanel();
    ~SettingsPanel() override;

    /** The page names, in list order. */
    static juce::StringArray getPageNames();

    /** Enters the selectable classes of the settings pages' rows; start-up calls it once. */
    static void registerSelectableClasses (fervaline_engine::SelectableClass::Registrations&);

    /** Shows the page with that name (compared ignoring case) and hides the others; a name that
        matches no page hides every page and clears the list's selection and the help text.
        Switching to another page saves the engine settings file; asking for the current page
        changes nothing and keeps its help text. */
    void showPage (const juce::String& pageName);

    SettingsPanelComponent* getCurrentPage() const noexcept     { return currentPage; }

    /** The page with that name (ignoring case), or null. */
    SettingsPanelComponent* findPage (const juce::String& pageName) const;

    /** The line a page whose content is still to come shows: what it will hold. */
    static juce::String getPendingPageText (const juce::String& pageName);

    /** That page's line, or null for a page with content. */
    PendingPageNote* findPendingNote (const juce::String& pageName) const;

    juce::SparseSet<int> getSelectedRows() const                { return pageList.getSelectedRows(); }
    void setSelectedRows (const juce::SparseSet<int>& rows)     { pageList.setSelectedRows (rows); }

    /** The current page's selection manager, or null. */
    fervaline_engine::SelectionManager* getSelectionManager() override;

    /** The current page's properties holder, or null. */
    DetailComponentHolder* getPropertiesHolder() const;

    /** The component the current page shows bubble messages over, or null. */
    juce::Component* getContentComponent() const;

    juce::ListBox& getPageList() noexcept                       { return pageList; }
    juce::Label& getHelpLabel() noexcept                        { return helpLabel; }

    /** The list's column, the help label over its lower part and the page area. */
    static constexpr int listColumnWidth = 200, listInset = 6, pageGap = 4, rowHeight = 30;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void resized() override;
    /** @internal */
    void visibilityChanged() override;

private:
    juce::ListBox pageList;
    juce::Label helpLabel;
    juce::OwnedArray<SettingsPanelComponent> pages;
    SettingsPanelComponent* currentPage = nullptr;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow (int) override      { return juce::MouseCursor::PointingHandCursor; }

    /** The MIDI, loop, control-surface or marketplace page of that name, or null. */
    static SettingsPanelComponent* createDevicesAndLibraryPage (const juce::String& name);

    /** The embedded typeface draws small: its texts are scaled up by this factor. */
    static float typefaceScale (float factor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
