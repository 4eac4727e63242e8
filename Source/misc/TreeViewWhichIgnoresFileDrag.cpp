/*
 * Keeps the tree drawn with the tree-view look-and-feel held by LookAndFeelInstances, fetching it
 * at construction and again on each look-and-feel change; while there is no holder or no such
 * role, the present look stays.
 */
#include "TreeViewWhichIgnoresFileDrag.h"
#include "../ui/FervalineLookAndFeel.h"
#include "../ui/LookAndFeelInstances.h"

TreeViewWhichIgnoresFileDrag::TreeViewWhichIgnoresFileDrag()
{
    useTreeViewLookAndFeel();
}

TreeViewWhichIgnoresFileDrag::~TreeViewWhichIgnoresFileDrag() = default;

void TreeViewWhichIgnoresFileDrag::lookAndFeelChanged()
{
    juce::TreeView::lookAndFeelChanged();
    useTreeViewLookAndFeel();
}

void TreeViewWhichIgnoresFileDrag::useTreeViewLookAndFeel()
{
    // Set only when it differs: setting it calls lookAndFeelChanged again.
    if (auto* holder = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* role = holder->getRoles().treeviewLookAndFeel; role != nullptr && role != &getLookAndFeel())
            setLookAndFeel (role);
}
