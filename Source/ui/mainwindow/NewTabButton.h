#pragma once

#include <fervaline_engine/project/fervaline_Project.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DraggableTabBar;
class RecentEditFilesList;

//==============================================================================
/**
    The "+" after a bar's last tab: its menu opens the Marketplace tab, makes a project, reopens
    a recent Edit, or opens or makes an Edit in any known project.

    The menu's ids pack a project and an item: (item << 12) + project + 255, with item 0xffff
    for the project's "New Edit"; recent entries are 1 .. 254, and two fixed ids sit above all.
    Projects 3839 and 3840 would have "New Edit" ids equal to the fixed ones, so 3839 fit.

    Owned by its bar. Message thread only.
*/
class NewTabButton  : public juce::DrawableButton
{
public:
    explicit NewTabButton (DraggableTabBar& owner);
    ~NewTabButton() override;

    static constexpr int marketplaceId = 0x0ffffffe;
    static constexpr int newProjectId = 0x0fffffff;
    static constexpr int newEditItem = 0xffff;
    static constexpr int projectBase = 255;
    static constexpr int maxProjects = marketplaceId - (newEditItem << 12) - projectBase;   // 3839

    static int newEditId (int project)              { return (newEditItem << 12) + project + projectBase; }
    static int itemId (int project, int item)       { return (item << 12) + project + projectBase; }

    /** What a chosen id names. */
    struct Choice
    {
        enum Kind { nothing, marketplace, newProject, recent, newEdit, item };
        Kind kind = nothing;
        int project = -1, index = -1;       // index: the item's, or the recent entry's

        bool operator== (const Choice&) const = default;
    };

    static Choice decode (int menuId);

    /** Every project the project manager knows, depth first. */
    static juce::Array<fervaline_engine::Project::Ptr> collectProjects();

    /** The first item of the projects, in order, that is that file's Edit, or null. */
    static fervaline_engine::ProjectItem::Ptr findEditItemForFile (const juce::Array<fervaline_engine::Project::Ptr>&, const juce::File&);

    /** "New Edit", a separator, then the project's Edits from last to first. */
    static void addEditsToMenu (int baseId, juce::PopupMenu&, fervaline_engine::Project&);

    /** The whole menu; more than maxProjects projects: the rest are left out (and logged). */
    static juce::PopupMenu createMenu (const juce::Array<fervaline_engine::Project::Ptr>&, const RecentEditFilesList&, bool withMarketplace);

    /** Acts on a chosen id in the bar's window; ids of projects or items gone do nothing. */
    void handleMenuResult (int menuId, const juce::Array<fervaline_engine::Project::Ptr>&, const RecentEditFilesList&);

    void showNewProjectMenu();

    /** @internal */
    void clicked() override;
    /** @internal */
    void lookAndFeelChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;

private:
    DraggableTabBar& owner;

    void updateImage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewTabButton)
};
