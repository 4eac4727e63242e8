// The automation menu of AutomationCurveEditor: which parameter a track's lane shows.
#include "AutomationCurveEditor.h"
#include "DragHintComponent.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;
using TreeNode = AutomatableEditElement::AutomatableParameterTree::TreeNode;

namespace
{
    // Keeps only what follows the last " >> ", so "A >> B >> Gain" gives "Gain". A name without
    // that separator comes back whole.
    juce::String lastNamePart (const juce::String& name)
    {
        return name.contains (" >> ") ? name.fromLastOccurrenceOf (" >> ", false, false) : name;
    }

    // A parameter item: id = index in the Edit's list + 1.
    void addParameterItem (juce::PopupMenu& m, const juce::String& text, int index, int current,
                           bool enabled, juce::Colour colour)
    {
        juce::PopupMenu::Item item (text);
        // The + 1 keeps id 0 free, which JUCE returns when a menu is dismissed without a choice.
        // Index 0 becomes id 1, and applyAutomationMenuResult takes the 1 off again.
        item.itemID = index + 1;
        // current is -1 when the track shows no parameter or one outside the list. Callers pass
        // only indexes from 0 up, so nothing is ticked then.
        item.isTicked = index == current;
        item.isEnabled = enabled;
        item.colour = colour;
        m.addItem (std::move (item));
    }

    // An empty submenu is still added, but greyed out, so the entry keeps its place in the menu.
    // The item count is read here, so sub must be filled before the call.
    void addSubMenu (juce::PopupMenu& m, const juce::String& name, const juce::PopupMenu& sub)
    {
        m.addSubMenu (name, sub, sub.getNumItems() > 0);
    }

    juce::String elementMenuName (AutomatableEditElement& element)
    {
        if (auto* filter = dynamic_cast<AudioFilter*> (&element))
            return filter->getName();

        if (auto* lfo = dynamic_cast<LFO*> (&element))
        {
            const auto waves = AutomationCurveEditor::getLFOShapeNames();
            // The finite test comes before the rounding because NaN or infinity has no usable
            // integer value. A wave of 1.6 rounds to 2 and picks the third name; a value outside
            // the list leaves the brackets empty.
            const float w = lfo->wave.get();
            const auto waveName = std::isfinite (w) && juce::isPositiveAndBelow (juce::roundToInt (w), waves.size())
                                    ? waves[juce::roundToInt (w)] : juce::String();
            return lfo->getName() + " (" + waveName + ")";
        }

        return {};
    }

    bool hasPoints (const AutomatableParameter& p)     { return p.getCurve().getNumPoints() > 0; }
}

//==============================================================================
void AutomationCurveEditor::addParameterTreeToMenu (juce::PopupMenu& m, const juce::Array<AutomatableParameter*>& all,
                                                    int current, const TreeNode& node)
{
    // Depth-first walk that turns each group node into a nested submenu. Ids come from the
    // position in all, not from the place in the tree, so a parameter has the same id in whichever
    // submenu it appears and one handler serves them all.
    for (auto* sub : node.subNodes)
    {
        if (sub->type == TreeNode::groupNode)
        {
            juce::PopupMenu group;
            addParameterTreeToMenu (group, all, current, *sub);
            addSubMenu (m, sub->name, group);
            continue;
        }

        auto* p = sub->parameter.get();
        const int index = all.indexOf (p);

        // A parameter missing from the list has index -1, which would become id 0 and be taken for
        // a dismissed menu, so it is left out.
        if (p == nullptr || index < 0)
            continue;

        // The LFO test comes first: a parameter with both an LFO and curve points is yellow, the
        // colour that marks it as one applyAutomationMenuResult will refuse.
        const auto colour = p->getLFO() != nullptr ? yellow
                          : hasPoints (*p) ? getAutomationColour()
                          : juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::textColourId);
        addParameterItem (m, lastNamePart (p->getParameterName()), index, current, p->hasOwner(), colour);
    }
}

juce::PopupMenu AutomationCurveEditor::createAutomationMenu (Track& track, SelectionManager* selectionManager,
                                                             Track* ownerTrack, bool showDragHint)
{
    // The ids index this list, so applyAutomationMenuResult has to ask for it with the same
    // argument. A differently filtered list would map an id to another parameter.
    const auto all = track.edit.getAllAutomatableParameters (true);
    const int current = all.indexOf (track.getCurrentAutomationParameter());
    const bool hasCurrent = track.getCurrentAutomationParameter() != nullptr;
    const auto automationColour = getAutomationColour();

    juce::PopupMenu m;
    m.addItem (hideCurvesID, TRANS ("Hide automation curves on this track"), hasCurrent);

    // Without a selection manager there is nothing to select with, so the item is left out rather
    // than greyed.
    if (selectionManager != nullptr)
        m.addItem (selectOwnerID, TRANS ("Select the plugin that contains this parameter"), hasCurrent);

    m.addSeparator();

    if (ownerTrack != nullptr)
    {
        juce::PopupMenu forTrack;

        for (auto* element : ownerTrack->getAllAutomatableEditElements())
        {
            // The tree is built on demand, and one that already has nodes is reused. The build
            // must come before the walk below, which would otherwise find an empty root and give a
            // greyed submenu.
            if (element->getParameterTree().rootNode->subNodes.isEmpty())
                element->buildParameterTree();

            juce::PopupMenu sub;
            addParameterTreeToMenu (sub, all, current, *element->getParameterTree().rootNode);
            addSubMenu (forTrack, elementMenuName (*element), sub);
        }

        addSubMenu (m, TRANS ("Automatable parameters for this track"), forTrack);
        m.addSeparator();
    }

    juce::PopupMenu master;

    // The ids still index all, not this list: a parameter that comes third here but fortieth in
    // all gets id 40. Without curve points it is given the default Colour, which JUCE draws in the
    // menu's normal text colour.
    for (auto* p : track.edit.getAllAutomatableParameters (false))
        if (const int index = all.indexOf (p); index >= 0)
            addParameterItem (master, p->getFullName(), index, current, true,
                              hasPoints (*p) ? automationColour : juce::Colour());

    addSubMenu (m, TRANS ("Master parameters"), master);
    m.addSeparator();

    juce::PopupMenu activeInEdit, activeForTrack;

    // One pass fills both submenus. A parameter with curve points on ownerTrack lands in both
    // under the same id, while one that has only an LFO is listed for the track alone.
    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = all.getUnchecked (i);

        if (hasPoints (*p))
            addParameterItem (activeInEdit, p->getFullPathName(), i, current, true, automationColour);

        // The null test on ownerTrack matters beyond skipping work: a parameter whose getTrack()
        // is null would otherwise compare equal to a missing owner track.
        if (ownerTrack != nullptr && (hasPoints (*p) || p->getLFO() != nullptr) && p->getTrack() == ownerTrack)
            addParameterItem (activeForTrack, p->getFullPathName() + (p->getLFO() != nullptr ? " (LFO)" : ""),
                              i, current, true, automationColour);
    }

    addSubMenu (m, TRANS ("Active parameter curves in Edit"), activeInEdit);
    addSubMenu (m, TRANS ("Active parameter curves for this track"), activeForTrack);
    m.addSeparator();

    if (showDragHint)
        m.addCustomItem (dragHintID, std::make_unique<DragHintComponent>(), nullptr, DragHintComponent::getHintText());

    return m;
}

void AutomationCurveEditor::applyAutomationMenuResult (Track& track, SelectionManager* selectionManager, int result)
{
    // The fixed ids are tested before the result is read as a list position, so their values must
    // stay clear of 1 to all.size().
    if (result == hideCurvesID)
    {
        track.setCurrentAutomationParameter (nullptr);
        return;
    }

    if (result == selectOwnerID)
    {
        // The parameter is read again here because it may have been cleared while the menu was
        // open. If it belongs to neither a filter nor an LFO, the selection stays as it was.
        if (auto* p = track.getCurrentAutomationParameter(); p != nullptr && selectionManager != nullptr)
        {
            if (auto* filter = p->getOwnerFilter())
                selectionManager->selectOnly (filter);
            else if (auto* lfo = p->getOwnerLFO())
                selectionManager->selectOnly (lfo);
        }

        return;
    }

    // Looked up afresh: the list may have changed while the menu was open.
    const auto all = track.edit.getAllAutomatableParameters (true);

    // The range test lets 0 through, hence the separate check for a dismissed menu. With 12
    // parameters, ids 1 to 12 pass and map to indexes 0 to 11; 13 is ignored.
    if (! juce::isPositiveAndNotGreaterThan (result, all.size()) || result == 0)
        return;

    auto* p = all.getUnchecked (result - 1);

    // Parameters under an LFO are offered in the menu and can be picked, so they are turned away
    // here, before the track is touched. The lane keeps the parameter it had.
    if (p->getLFO() != nullptr)
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Error"),
            TRANS ("This parameter can not be controlled by an automation curve, it is already being controlled by an LFO"));
        return;
    }

    track.setCurrentAutomationParameter (p);

    if (selectionManager != nullptr)
        selectionManager->selectOnly (p);
}

void AutomationCurveEditor::showAutomationMenu (Track& track, SelectionManager* selectionManager,
                                                Track* ownerTrack, bool showDragHint)
{
    // ownerTrack and showDragHint only shape the menu. The returned id alone carries the choice,
    // so applying it needs neither.
    const int result = ApplicationServices::get().showMenu (createAutomationMenu (track, selectionManager, ownerTrack, showDragHint));

    // The menu ran modally: the track may have gone meanwhile.
    if (Selectable::isSelectableValid (&track))
        applyAutomationMenuResult (track, selectionManager, result);
}
