/*
 * Turns a click into the automation menu and a dropped parameter into the one the track shows,
 * with the press and drag handling left to the base class.
 */
#include "AutomationButton.h"
#include "AutomationCurveEditor.h"
#include "ui/propertypanels/TrackKindSelectableClasses.h"

#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

AutomationButton::AutomationButton (Track* t, SelectionManager* sm)
    : AutomationButtonBase (t, true, "A", 2.0f), selectionManager (sm)
{
    setName ("automationButton");
}

AutomationButton::~AutomationButton() = default;

Track* AutomationButton::findOwnerTrack (Track* t)
{
    if (auto* automationTrack = dynamic_cast<AutomationTrack*> (t))
        return AutomationTrackSelectableClass::findOwnerTrack (*automationTrack);

    return t;
}

void AutomationButton::clicked()
{
    auto* owner = findOwnerTrack (getTrack());

    // A null track passes through findOwnerTrack() as null, so this one test also guards the
    // dereference of getTrack() below.
    if (owner == nullptr)
        return;

    AutomationCurveEditor::showAutomationMenu (*getTrack(), selectionManager, owner, ! hasEverBeenDraggedOntoTarget());
}

void AutomationButton::setParameter (AutomatableParameter& p)
{
    // The modulation test comes last because it opens a message box; a parameter of another Edit
    // is ignored without one.
    if (getTrack() == nullptr || ! isOfSameEdit (p) || refuseIfModulated (p))
        return;

    getTrack()->setCurrentAutomationParameter (&p);

    if (selectionManager != nullptr)
        selectionManager->selectOnly (&p);
}

juce::String AutomationButton::getTooltip()
{
    return TRANS ("Click to choose an automatable parameter, or drag this onto a filter or parameter") + "$automationbutton";
}
