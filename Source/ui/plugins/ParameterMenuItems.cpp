/*
 * Builds menu items by walking the parameter tree recursively, one sub-menu for each group. The
 * ids come from the owner's flat parameter list and not from the place in the tree, so a chosen id
 * minus baseID is the parameter's index however deeply its item was nested.
 */
#include "ParameterMenuItems.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

using namespace fervaline_engine;

namespace
{
    using TreeNode = AutomatableEditElement::AutomatableParameterTree::TreeNode;

    juce::String lastPartOf (const juce::String& name)
    {
        // "Filter >> Low >> Gain" gives "Gain"; the 4 is the length of the separator.
        auto i = name.lastIndexOf (" >> ");
        return i < 0 ? name : name.substring (i + 4);
    }

    void addNodes (AutomatableEditElement& owner, const TreeNode& group, juce::PopupMenu& menu,
                   int baseID, AutomatableParameter* current)
    {
        for (auto* node : group.subNodes)
        {
            if (node->type == TreeNode::groupNode)
            {
                juce::PopupMenu sub;
                // The sub-menu is filled before it is added, because the parent menu takes a copy
                // of it.
                addNodes (owner, *node, sub, baseID, current);
                menu.addSubMenu (node->name, sub, true);
                continue;
            }

            auto* parameter = node->parameter.get();
            const int index = owner.indexOfAutomatableParameter (parameter);

            // The index has to stay below maxItems so that the ids stay within baseID to baseID +
            // 511. Parameters the owner does not list are left out too.
            if (parameter == nullptr || index < 0 || index >= ParameterMenuItems::maxItems)
                continue;

            juce::PopupMenu::Item item (lastPartOf (parameter->getParameterName()));
            item.itemID = baseID + index;

            // With a current parameter only that one is marked, and the colours for automation
            // stay off. Without one, an LFO takes precedence over automation points when a
            // parameter has both.
            if (current != nullptr)
            {
                if (parameter == current)
                    item.setTicked (true).setColour (red);
            }
            else if (parameter->getLFO() != nullptr)
                item.setColour (automationGreen);
            else if (ParameterMenuItems::hasAutomation (*parameter))
                item.setColour (red);

            menu.addItem (item);
        }
    }
}

bool ParameterMenuItems::hasAutomation (const AutomatableParameter& parameter)
{
    return parameter.getCurve().getNumPoints() > 0;
}

void ParameterMenuItems::add (AutomatableEditElement& owner, juce::PopupMenu& menu, int baseID,
                              AutomatableParameter* current, bool offerLearn)
{
    if (offerLearn && owner.getNumAutomatableParameters() > 1)
    {
        menu.addItem (learnID, TRANS ("Learn"));
        menu.addSeparator();
    }

    // The array itself is not used. Without the call, a tree not built yet could have no root and
    // the menu would get no parameters.
    juce::Array<AutomatableParameter*> flattened;
    owner.getFlattenedParameterTree (flattened);   // builds the tree when it was not yet

    if (auto& root = owner.getParameterTree().rootNode)
        addNodes (owner, *root, menu, baseID, current);
}
