/*
 * Clicks on a component that shows one selectable object and checks what happens to the selection.
 * The object, the selection managers and the component are real; Shown adds just enough to pass
 * the mouse on and count reports. One test walks a table of modifier keys and starting states, the
 * other follows one object from selected to deselected to deleted. Selection changes reach the
 * component as messages, so the tests deliver pending ones before they count reports.
 */
#include "../../support/MouseDriver.h"
#include "support/fervaline_ServicesTest.h"

#include "ui/edit/trackitems/SelectableComponent.h"

#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    struct Item  : public fe::Selectable
    {
        // Listeners are told while the Item part still exists. The deletion test relies on this:
        // after the object goes, getSelectable() must give null and not a dangling pointer.
        ~Item() override                                { notifyListenersOfDeletion(); }
        juce::String getDescription() override          { return "item"; }
    };

    struct Shown  : public juce::Component,
                    public SelectableComponent
    {
        Shown (fe::Selectable* s, fe::SelectionManager& m) : SelectableComponent (s, m)   { setSize (20, 20); }

        // The selection logic is fed on release, so a press without a release changes nothing
        // here.
        void mouseUp (const juce::MouseEvent& e) override   { userPressedMouse (e); }
        void selectionStatusChanged() override               { ++reports; }
        void objectChanged() override                  {}

        int reports = 0;
    };

    using Mods = juce::ModifierKeys;

    /** Objects count as alive (selectable) only while the process-wide register exists. */
    class SelectableComponentTest  : public ::testing::Test
    {
    protected:
        void SetUp() override   { fe::SelectableUpdateTimer::getInstance(); }
    };
}

TEST_F (SelectableComponentTest, AClickReplacesShiftAddsAndCtrlTogglesInEverySelection)
{
    fe::SelectionManager manager, other;
    Item shownItem, otherItem;

    // Modifiers x whether the shown object was selected, with another object selected too.
    struct Case { const char* name; int mods; bool wasSelected; bool shownAfter, otherAfter; };
    const Case cases[] =
    {
        { "plain, unselected",       0,                                      false, true,  false },
        { "plain, selected",         0,                                      true,  true,  false },
        { "shift, unselected",       Mods::shiftModifier,                    false, true,  true },
        { "shift, selected",         Mods::shiftModifier,                    true,  true,  true },
        { "ctrl, unselected",        Mods::ctrlModifier,                     false, true,  true },
        { "ctrl, selected",          Mods::ctrlModifier,                     true,  false, true },
        { "ctrl+shift, selected",    Mods::ctrlModifier | Mods::shiftModifier, true, false, true },
        { "ctrl+shift, unselected",  Mods::ctrlModifier | Mods::shiftModifier, false, true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager.selectOnly (&otherItem);

        // The object is also selected in a second manager that the component does not know, so
        // that a Ctrl-click can be seen to reach beyond its own manager.
        if (c.wasSelected)
        {
            manager.addToSelection (&shownItem);
            other.selectOnly (&shownItem);
        }

        // Built after the selection is in place: the component has to read its starting state from
        // the manager, as no later change would tell it.
        Shown shown (&shownItem, manager);
        EXPECT_EQ (shown.isShownSelected(), c.wasSelected);
        MouseDriver (shown).click ({ 5.0f, 5.0f }, Mods (c.mods));

        EXPECT_EQ (manager.isSelected (&shownItem), c.shownAfter);
        EXPECT_EQ (manager.isSelected (&otherItem), c.otherAfter);
        EXPECT_EQ (shown.isShownSelected(), c.shownAfter);

        // A Ctrl-click that deselects takes the object out of every manager.
        if (c.wasSelected && ! c.shownAfter)
            EXPECT_FALSE (other.isSelected (&shownItem));

        // The managers and items outlive each round, so both selections are emptied and the
        // messages delivered before the next case starts.
        manager.deselectAll();
        other.deselectAll();
        deliverPendingMessages();
    }
}

TEST_F (SelectableComponentTest, OnlyARealChangeIsReportedAndADeletedObjectIsForgotten)
{
    fe::SelectionManager manager;
    auto item = std::make_unique<Item>();
    Item unrelated;
    manager.selectOnly (item.get());

    Shown shown (item.get(), manager);
    ASSERT_TRUE (shown.isShownSelected());
    // A message left over from selectOnly may arrive now. The object was already selected when the
    // component was made, so it must not count as a change.
    deliverPendingMessages();
    EXPECT_EQ (shown.reports, 0);

    // A change message that leaves the object selected reports nothing.
    manager.addToSelection (&unrelated);
    deliverPendingMessages();
    EXPECT_EQ (shown.reports, 0);

    manager.deselect (item.get());
    deliverPendingMessages();
    EXPECT_EQ (shown.reports, 1);
    EXPECT_FALSE (shown.isShownSelected());

    // The object goes: the component forgets it, and a plain click still clears the selection.
    item = nullptr;
    EXPECT_EQ (shown.getSelectable(), nullptr);
    MouseDriver (shown).click ({ 5.0f, 5.0f });
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
}

} // namespace fervaline_test
