/*
 * Turns the actions registered by a user-interface control into MIDI-learn menu items and passes
 * the chosen item on as a pending action. Item ids carry the meaning: buildMenu adds a control or
 * fader index to the action id, and handleMenuResult forwards that sum unchanged to the active
 * Edit's ParameterChangeHandler. Both the sub-menus and the fader index depend on the external
 * controller manager's active custom controller.
 */
#include "fervaline_MidiAssignable.h"
#include "fervaline_MidiLearn.h"
#include "fervaline_ParameterChangeHandler.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_MenuModel.h"

namespace fervaline_engine
{

namespace
{
    ExternalControllerManager::LearningController* findActiveCustomController()
    {
        if (auto* manager = ExternalControllerManager::getInstance())
            return manager->getActiveCustomController();

        return nullptr;
    }
}

MidiAssignable::MidiAssignable() = default;

MidiAssignable::~MidiAssignable()
{
    entries.clear();
}

// When an id is repeated the first name stays and the new one is ignored.
void MidiAssignable::addParameter (const juce::String& name, int actionID)
{
    for (auto& e : entries)
        if (e.actionID == actionID)
            return;

    entries.add ({ name, actionID });
}

// For a control on a track, the fader index is folded into the id: action 1100 on fader index 2
// becomes item 1102.
void MidiAssignable::buildMenu (MenuModel& menu)
{
    for (auto& e : entries)
    {
        if (e.actionID == automatableParametersAction
             || e.actionID == selectClipInTrackAction
             || e.actionID == selectFilterInTrackAction)
        {
            if (auto* controller = findActiveCustomController())
            {
                const auto itemName = e.actionID == automatableParametersAction ? TRANS ("Parameter")
                                                                                : TRANS ("Track");
                // A controller without a surface counts as having no controls, so its sub-menu is
                // added empty.
                const int numControls = controller->hasSurface() ? controller->getNumParameterControls() : 0;

                MenuModel subMenu;

                // Labels count from 1 but ids from the action id itself: with 8 controls, action
                // 1600 gives "Parameter #1" as 1600 up to "Parameter #8" as 1607.
                for (int i = 1; i <= numControls; ++i)
                    subMenu.addItem (e.actionID + i - 1, itemName + " #" + juce::String (i));

                menu.addSubMenu (e.name, subMenu, true);
            }

            // Reached with or without a controller, so these actions never fall through to the
            // plain item below.
            continue;
        }

        // A control of a track outside the bank gets the id less one; it is then not
        // assignable, so such an item is never chosen.
        menu.addItem (getTrack() != nullptr ? e.actionID + getFaderIndex() : e.actionID, e.name);
    }
}

void MidiAssignable::handleMenuResult (int result)
{
    auto* learn = MidiLearn::getInstance();

    // A result of 0 means that a menu was dismissed without a choice, so it must not become an
    // action.
    if (learn == nullptr || ! learn->isActive() || result <= 0)
        return;

    if (auto* edit = ApplicationServices::get().getActiveEdit())
        edit->getParameterChangeHandler().actionFunctionTriggered (result);
}

int MidiAssignable::getFaderIndex()
{
    auto* track = getTrack();

    if (track == nullptr)
        return -1;

    auto* manager = ExternalControllerManager::getInstance();
    auto* controller = manager != nullptr ? manager->getActiveCustomController() : nullptr;

    if (controller == nullptr || ! controller->hasSurface())
        return -1;

    // The manager cannot be null here, because a non-null controller was obtained through it.
    auto channel = manager->getChannelForTrackIndex (track->getIndexInEditTrackList());

    if (channel < 0)
        return -1;

    // With channel offset 8 and 8 fader channels, channel 10 gives index 2, while channel 17 gives
    // 9 and so -1.
    auto c = channel - controller->getChannelOffset();
    return juce::isPositiveAndBelow (c, controller->getNumFaderChannels()) ? c : -1;
}

} // namespace fervaline_engine
