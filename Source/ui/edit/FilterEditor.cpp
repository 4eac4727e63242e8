/*
 * Shows one automation curve of a clip's plug-in effect, with a menu to choose the parameter. The
 * effect's currentCurve holds the choice as a parameter index: createParameterMenu ticks it,
 * applyParameterMenuResult writes it and CurveEditor::getParameterToShow reads it. The row can
 * outlast neither the menu nor the message loop's pending calls for certain, so the menu's answer
 * goes through a weak reference.
 */
#include "FilterEditor.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/clips/fervaline_FilterEffect.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

//==============================================================================
FilterEditor::FilterEditor (EditViewState& vs, SelectionManager& sm, FilterEffect& e)
    : CurveClipEffectEditor (e), filterEffect (e)
{
    // The hold is taken before the curve editor is made and kept until the destructor.
    if (auto* inhibitor = e.getUnloadInhibitor())
        pluginHold = std::make_unique<FilterUnloadInhibitor::HoldGuard> (*inhibitor);

    setCurveEditor (std::make_unique<CurveEditor> (*this, vs, sm));

    if (e.plugin != nullptr && e.plugin->getNumAutomatableParameters() > 0)
    {
        automationButton = std::make_unique<ParameterButton>();
        automationButton->onClick = [this] { showParameterMenu(); };
        addAndMakeVisible (*automationButton);
        // Places the new button at once, as otherwise it would have no bounds until the row is
        // next resized.
        resized();
    }
}

FilterEditor::~FilterEditor()
{
    // Deselected before the hold is let go, so the plug-in is still held while the selection
    // managers drop it.
    if (filterEffect.plugin != nullptr)
        SelectionManager::deselectFromAllManagers (filterEffect.plugin.get());

    pluginHold = nullptr;
    automationButton = nullptr;
}

void FilterEditor::resized()
{
    CurveClipEffectEditor::resized();

    // Two pixels in from the top right corner: a row 200 wide puts it from x = 186 to 198.
    if (automationButton != nullptr)
        automationButton->setBounds (getWidth() - 14, 2, 12, 12);
}

//==============================================================================
juce::PopupMenu FilterEditor::createParameterMenu() const
{
    juce::PopupMenu m;

    if (filterEffect.plugin == nullptr)
        return m;

    const auto params = filterEffect.plugin->getAutomatableParameters();
    const auto plainColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::textColourId);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = params.getUnchecked (i);
        const auto name = p->getParameterName();

        // Just the part after the last separator is shown: "A >> B >> Gain" becomes "Gain".
        juce::PopupMenu::Item item (name.contains (" >> ") ? name.fromLastOccurrenceOf (" >> ", false, false) : name);
        // Ids start at 1 because JUCE returns 0 for a menu closed without a choice; parameter 0
        // has id 1, and applyParameterMenuResult takes the 1 off again.
        item.itemID = i + 1;
        item.isEnabled = p->hasOwner();
        item.isTicked = i == filterEffect.currentCurve.get();
        // Parameters whose curve already has points stand out in the automation colour.
        item.colour = p->getCurve().getNumPoints() > 0 ? AutomationCurveEditor::getAutomationColour() : plainColour;
        m.addItem (std::move (item));
    }

    return m;
}

void FilterEditor::applyParameterMenuResult (int result)
{
    if (result < 1)
        return;

    // Choosing the parameter shown again only refreshes: no undo step for nothing.
    if (result - 1 != filterEffect.currentCurve.get())
        filterEffect.currentCurve = result - 1;

    if (auto* c = getCurveEditor())
        c->updateFromModel();
}

void FilterEditor::showParameterMenu()
{
    // The answer runs from the message loop: the row may be gone by then.
    juce::MessageManager::callAsync ([menu = createParameterMenu(), row = juce::WeakReference<FilterEditor> (this)]
                                     {
                                         const int result = ApplicationServices::get().showMenu (menu);

                                         // Checked after showMenu returns, not before, since the
                                         // row can be deleted while the menu is open.
                                         if (row != nullptr)
                                             row->applyParameterMenuResult (result);
                                     });
}

//==============================================================================
FilterEditor::CurveEditor::CurveEditor (FilterEditor& r, EditViewState& vs, SelectionManager& sm)
    : AutomationCurveEditor (vs, nullptr, sm), row (r)
{
}

AutomatableParameter* FilterEditor::CurveEditor::getParameterToShow()
{
    auto& plugin = row.filterEffect.plugin;

    if (plugin == nullptr)
        return nullptr;

    // The index is read from the effect on each call and not cached, so a new choice takes effect
    // at the next call.
    return plugin->getAutomatableParameter (row.filterEffect.currentCurve.get());
}
