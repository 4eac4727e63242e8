#include "support/fervaline_TestSupport.h"

#include "ui/mainwindow/HoverZones.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** A window on the display with zones over it, whose ticks read a pointer the test moves. */
    class HoverZonesTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display");

            owner.setBounds (100, 100, 400, 300);
            owner.addToDesktop (0);
            owner.setVisible (true);
            zones = std::make_unique<HoverZones> (owner);
            zones->setMouseReader ([this] { return HoverZones::MouseState { owner.localPointToGlobal (mouse), buttons }; });
        }

        void TearDown() override
        {
            zones = nullptr;
        }

        /** A zone whose callbacks count their calls and confirm as told. */
        void addZone (const juce::String& name, juce::Rectangle<int> trigger, juce::Rectangle<int> hold,
                      juce::String linked = {})
        {
            zones->setZoneCallbacks (name,
                                     [this, name] { enters.add (name); return confirmEnter; },
                                     [this, name] { leaves.add (name); return true; },
                                     [linked] { return linked; });
            zones->setZoneAreas (name, owner, trigger, hold);
        }

        /** Ticks with the pointer at p for the time (whole 50 ms ticks). */
        void stayAt (juce::Point<int> p, int ms)
        {
            mouse = p;
            zones->tick();

            for (int t = 0; t < ms; t += HoverZones::tickIntervalMs)
                zones->tick();
        }

        juce::Component owner;
        std::unique_ptr<HoverZones> zones;
        juce::Point<int> mouse;
        int buttons = 0;
        bool confirmEnter = true;
        juce::StringArray enters, leaves;
    };
}

// The bottom strip of the window: a 10-pixel trigger band and a taller hold area.
TEST_F (HoverZonesTest, TheMouseMustRestInTheTriggerAreaToEnterAndLeaveTheHoldAreaToLeave)
{
    addZone ("controls", { 0, 290, 400, 20 }, { 0, 200, 400, 110 });

    // Passing through: a tick at each of several places in the band never rests.
    for (int x = 10; x < 400; x += 40)
        stayAt ({ x, 295 }, 0);

    EXPECT_TRUE (enters.isEmpty());

    // 200 ms of rest is not yet more than 200 ms; the next tick (250 ms) enters.
    stayAt ({ 50, 295 }, 200);
    EXPECT_TRUE (enters.isEmpty());
    zones->tick();
    EXPECT_EQ (enters, juce::StringArray ("controls"));
    EXPECT_TRUE (zones->isZoneActive ("controls"));

    // Inside the hold area nothing leaves; resting again enters nothing twice.
    stayAt ({ 200, 220 }, 400);
    EXPECT_TRUE (leaves.isEmpty());
    EXPECT_EQ (enters.size(), 1);

    // Dragging out keeps the zone; the release outside leaves it at the next tick.
    buttons = 1;
    stayAt ({ 200, 50 }, 100);
    EXPECT_TRUE (leaves.isEmpty());
    buttons = 0;
    zones->tick();
    EXPECT_EQ (leaves, juce::StringArray ("controls"));
    EXPECT_FALSE (zones->isZoneActive ("controls"));
}

TEST_F (HoverZonesTest, ARefusedEnterIsAskedAgainAfterTheNextRest)
{
    addZone ("controls", { 0, 290, 400, 20 }, { 0, 200, 400, 110 });
    confirmEnter = false;

    stayAt ({ 50, 295 }, 300);
    EXPECT_EQ (enters.size(), 1);
    EXPECT_FALSE (zones->isZoneActive ("controls"));

    // Still at rest: the test ran for this rest already.
    stayAt ({ 50, 295 }, 300);
    EXPECT_EQ (enters.size(), 1);

    confirmEnter = true;
    stayAt ({ 51, 295 }, 300);
    EXPECT_EQ (enters.size(), 2);
    EXPECT_TRUE (zones->isZoneActive ("controls"));
}

// Linked zones share their trigger areas only when these overlap with some area; touching edges
// keep them apart (the overlapping pair is the control).
TEST_F (HoverZonesTest, LinkedZonesJoinTriggerAreasOnlyWhenTheyOverlap)
{
    struct Case { const char* what; juce::Rectangle<int> second; bool joined; };
    const Case cases[] = {
        { "touching",    { 100, 0, 100, 50 }, false },
        { "overlapping", {  90, 0, 100, 50 }, true },
    };

    for (auto& c : cases)
    {
        addZone ("a", { 0, 0, 100, 50 }, { 0, 0, 100, 80 }, "b");
        addZone ("b", c.second, c.second.withHeight (80), "a");

        EXPECT_EQ (zones->getTriggerArea ("a") == juce::Rectangle<int> (0, 0, 100, 50), ! c.joined) << c.what;
        EXPECT_EQ (zones->getTriggerArea ("a").contains (juce::Point<int> (150, 10)), c.joined) << c.what;

        zones->removeZone ("a");
        zones->removeZone ("b");
    }

    // An active linked zone lends its hold area: below a's own area but inside b's, a stays
    // entered while linked to b, and is left without the link (the control).
    for (bool linked : { true, false })
    {
        addZone ("a", { 0, 0, 100, 50 }, { 0, 0, 300, 80 }, linked ? "b" : "");
        addZone ("b", { 200, 0, 100, 50 }, { 200, 0, 100, 120 }, linked ? "a" : "");
        stayAt ({ 50, 10 }, 300);
        stayAt ({ 250, 10 }, 300);
        ASSERT_TRUE (zones->isZoneActive ("a") && zones->isZoneActive ("b"));

        stayAt ({ 250, 100 }, 0);
        EXPECT_EQ (zones->isZoneActive ("a"), linked) << (linked ? "linked" : "not linked");
        EXPECT_TRUE (zones->isZoneActive ("b"));

        stayAt ({ 250, 200 }, 0);
        EXPECT_FALSE (zones->isZoneActive ("a"));
        EXPECT_FALSE (zones->isZoneActive ("b"));

        zones->removeZone ("a");
        zones->removeZone ("b");
    }
}
