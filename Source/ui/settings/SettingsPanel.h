#pragma once

#include "SettingsPanelComponent.h"

//==============================================================================
/**
    The content of the Settings tab: the list of settings pages at the left and the selected
    page filling the rest. Other parts of the shell open a page by its name.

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

    /** Shows the page with that name; nothing for an unknown name. */
    void showPage (const juce::String& pageName);

    SettingsPanelComponent* getCurrentPage() const noexcept     { return currentPage; }

    juce::SparseSet<int> getSelectedRows() const                { return pageList.getSelectedRows(); }
    void setSelectedRows (const juce::SparseSet<int>& rows)     { pageList.setSelectedRows (rows); }

    /** The current page's selection manager, or null. */
    fervaline_engine::SelectionManager* getSelectionManager() override;

    /** The current page's properties holder, or null. */
    DetailComponentHolder* getPropertiesHolder() const;

    juce::ListBox& getPageList() noexcept                       { return pageList; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void visibilityChanged() override;

private:
    juce::ListBox pageList;
    juce::OwnedArray<SettingsPanelComponent> pages;
    SettingsPanelComponent* currentPage = nullptr;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
