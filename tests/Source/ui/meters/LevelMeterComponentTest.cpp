/*
 * Drives level meters with a hand-set clock and known readings, then checks the positions, colours
 * and repaint areas that result. A test stores a decibel value in the meter's client record, or
 * runs audio through the measurer, sets the clock and refreshes; the meter turns the reading into
 * a bar, a held peak and a latched overload. Clock, play state and meter settings are shared by
 * the application, so the fixture sets them before each test and puts the settings back
 * afterwards. Many expected heights come from the meter's own dbToMeterPosition, whose scale the
 * first test pins to fixed numbers.
 */
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"
#include "ui/meters/HorizontalLevelMeterComp.h"
#include "ui/meters/LevelMeterComponent.h"
#include "ui/meters/LevelMeterComponentManager.h"
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include <fervaline_engine/utilities/fervaline_MeterSettings.h>
#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>
#include <thread>

using namespace fervaline_engine;

namespace
{
    constexpr float silence = LevelMeasurer::minusInfinityDb;

    // A meter whose client record the test writes as the audio thread would.
    class TestMeter  : public LevelMeterComponent
    {
    public:
        using LevelMeterComponent::LevelMeterComponent;

        // Replaces the pending reading outright, so of several writes before a refresh only the
        // last is seen. The channel indexes the record directly and must be one it has.
        void write (int channel, float db)          { levels[channel].levelDb.store (db); }
        void writeMidi (float db)                   { midiLevelDb.store (db); }
    };

    // Tests build meters as locals on the fixture's measurer, which outlives them as a member.
    // Their arithmetic relies on the 2000 ms peak hold and the 48 dB per second decay set here,
    // unless a test sets its own hold.
    class LevelMeterTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            // The function captures this fixture, so TearDown has to replace it before the fixture
            // is destroyed. It reads the member on each call, which lets a test move time by
            // assigning clock.
            LevelMeterComponentManager::setClockForTests ([this] { return clock; });
            LevelMeterComponentManager::setPlaying (false);
            savedHold = getMeterSettings().getPeakHoldMs();
            savedDecay = getMeterSettings().getMeterDecaySpeed();
            getMeterSettings().setPeakHoldMs (2000);
            getMeterSettings().setMeterDecaySpeed (48.0f);
        }

        void TearDown() override
        {
            getMeterSettings().setPeakHoldMs (savedHold);
            getMeterSettings().setMeterDecaySpeed (savedDecay);
            LevelMeterComponentManager::setClockForTests ({});
            WindowTest::TearDown();
        }

        /** Advances the clock and refreshes the meter, as one tick of the manager. */
        void tickAt (LevelMeterComponent& meter, juce::uint32 ms)
        {
            // The clock must move first, because the refresh works out hold and decay from the
            // time it reads.
            clock = ms;
            meter.updateLevels();
        }

        // The height matters beyond layout: it picks the scale. The 200-pixel meters used by most
        // tests get the extended one, which ends at +5 dB.
        std::unique_ptr<TestMeter> makeMeter (int w, int h, bool stereo = false)
        {
            auto m = std::make_unique<TestMeter> (measurer, "meter", stereo);
            m->setBounds (0, 0, w, h);
            return m;
        }

        LevelMeasurer measurer;
        juce::uint32 clock = 1000;
        int savedHold = 0;
        float savedDecay = 0.0f;
    };
}

//==============================================================================
TEST_F (LevelMeterTest, TheScaleIsEvenBetweenItsPointsAndItsTopDependsOnTheLength)
{
    // The proportion is steps climbed over steps in the scale: 8 up to 0 dB, 9 when extended to +5
    // dB. For -6 dB that is six whole steps and 0.8 of the seventh, 6.8 / 8 = 0.85. Values off
    // either end are clamped, and NaN counts as the bottom.
    struct Case { float db; bool extended; float proportion; };
    const Case cases[] = { { -60.0f, false, 0.0f }, { -50.0f, false, 0.0f }, { -40.0f, false, 1.0f / 8.0f },
                           { -27.5f, false, 2.5f / 8.0f }, { -6.0f, false, (6.0f + 0.8f) / 8.0f },
                           { 0.0f, false, 1.0f }, { 3.0f, false, 1.0f }, { 0.0f, true, 8.0f / 9.0f },
                           { 5.0f, true, 1.0f }, { std::numeric_limits<float>::quiet_NaN(), true, 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.db) + (c.extended ? " extended" : ""));
        EXPECT_NEAR (LevelMeterComponent::getMeterProportionForDb (c.db, c.extended), c.proportion, 1.0e-5f);
    }

    // 100 pixels: the 0 dB top and a 2-pixel overload area; 101: +5 dB and 4 pixels.
    auto short100 = makeMeter (10, 100), tall101 = makeMeter (10, 101);
    EXPECT_FALSE (short100->hasExtendedScale());
    EXPECT_EQ (short100->getOverloadSize(), 2);
    // Both tops work out as height minus overload area minus one: 100 - 2 - 1 = 97 here and 101 -
    // 4 - 1 = 96 for the taller meter.
    EXPECT_EQ (short100->dbToMeterPosition (0.0f), 97);
    EXPECT_TRUE (tall101->hasExtendedScale());
    EXPECT_EQ (tall101->getOverloadSize(), 4);
    EXPECT_LT (tall101->dbToMeterPosition (0.0f), tall101->dbToMeterPosition (5.0f));
    EXPECT_EQ (tall101->dbToMeterPosition (5.0f), 96);

    // A meter without any size still has to take an overloading reading, refresh and paint, with
    // its bar position staying at 0.
    auto tiny = makeMeter (0, 0);
    tiny->write (0, 3.0f);
    tickAt (*tiny, 1000);
    EXPECT_EQ (tiny->getLevelPosition (0), 0);
    EXPECT_TRUE (tiny->getLastRepaintedArea().isEmpty() || tiny->isOverloadShown (0));
    fervaline_test::paintToImage (*tiny);
}

TEST_F (LevelMeterTest, ALevelHolds50MsThenFallsLinearlyAndBelowMinus96ItIsEmpty)
{
    // After 550 ms, 50 are hold and 500 are fall: 0.5 x 48 = 24 dB, so -6 becomes -30. The -90
    // case falls for 450 ms, 21.6 dB, which takes it past -96 and so to silence. The two cases
    // around -96 stay inside the hold and test the threshold alone.
    struct Case { float written; juce::uint32 after; float shown; };
    const Case cases[] = {
        { -6.0f,     0,   -6.0f },
        { -6.0f,     50,  -6.0f },                  // the hold
        { -6.0f,     550, -6.0f - 0.5f * 48.0f },   // then 48 dB a second
        { -96.0f,    40,  -96.0f },                 // -96 is still a level
        { -96.01f,   40,  silence },                // below it is nothing
        { -90.0f,    500, silence },                // fell below -96: gone, not -110
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.written) + " after " + juce::String ((int) c.after));
        auto meter = makeMeter (10, 200);
        tickAt (*meter, 1000);
        meter->write (0, c.written);
        // The value is written once and read here, so the hold starts at 2000. The refresh after
        // it finds no newer reading, which leaves only hold and decay to decide the level.
        tickAt (*meter, 2000);
        tickAt (*meter, 2000 + c.after);
        EXPECT_NEAR (meter->getShownLevelDb (0), c.shown, 0.01f);
    }
}

TEST_F (LevelMeterTest, ThePeakMarkHoldsForPeakHoldMsOrForEverAndThenVanishes)
{
    // The hold includes its last millisecond: 2000 still shows the mark and 2001 does not. A hold
    // of -1 has no end, and a hold of 0 shows the mark only until time moves on.
    struct Case { int holdMs; juce::uint32 after; bool peakShown; };
    const Case cases[] = { { 2000, 2000, true }, { 2000, 2001, false }, { -1, 100000, true },
                           { 0, 0, true }, { 0, 33, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.holdMs) + " ms, after " + juce::String ((int) c.after));
        getMeterSettings().setPeakHoldMs (c.holdMs);
        auto meter = makeMeter (10, 200);
        meter->write (0, -6.0f);
        tickAt (*meter, 5000);

        if (c.after > 0)
            tickAt (*meter, 5000 + c.after);

        const bool shown = meter->getPeakPosition (0) == meter->dbToMeterPosition (-6.0f);
        EXPECT_EQ (shown, c.peakShown);
    }
}

TEST_F (LevelMeterTest, AReadingAbove0dBLatchesUntilALeftClickOnAnyMeterOfTheMeasurer)
{
    // Both meters sit on the fixture's measurer, which is what lets a click on one clear the
    // overload of the other.
    auto meter = makeMeter (10, 200), other = makeMeter (10, 200);

    meter->write (0, -0.1f);                        // the control: no overload
    other->write (0, -0.1f);
    tickAt (*meter, 1000);
    EXPECT_FALSE (meter->isOverloadShown (0));

    meter->write (0, 0.1f);
    other->write (0, 0.1f);
    tickAt (*meter, 1033);
    tickAt (*other, 1033);
    ASSERT_TRUE (meter->isOverloadShown (0));

    // These 59 quiet refreshes span almost two seconds, far beyond the 50 ms level hold, so an
    // overload that faded along with the level would be gone by the end.
    for (juce::uint32 t = 1066; t < 3000; t += 33)
    {
        meter->write (0, -20.0f);
        tickAt (*meter, t);
    }

    EXPECT_TRUE (meter->isOverloadShown (0));

    // A left click on the other meter clears both at their next refresh; a right click does not.
    fervaline_test::MouseDriver mouse (*other);
    mouse.down ({ 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.up ({ 5.0f, 5.0f });
    tickAt (*meter, 3000);
    EXPECT_TRUE (meter->isOverloadShown (0));

    mouse.down ({ 5.0f, 5.0f });
    mouse.up ({ 5.0f, 5.0f });
    // The clicked meter clears at once, without a refresh. The other one is checked only after its
    // next tick, when it catches up with the reset.
    EXPECT_FALSE (other->isOverloadShown (0));
    tickAt (*meter, 3033);
    EXPECT_FALSE (meter->isOverloadShown (0));

    // The application-wide reset does the same.
    meter->write (0, 1.0f);
    tickAt (*meter, 3066);
    ASSERT_TRUE (meter->isOverloadShown (0));
    LevelMeterComponentManager::resetAllOverloadIndicators();
    tickAt (*meter, 3100);
    EXPECT_FALSE (meter->isOverloadShown (0));
}

TEST_F (LevelMeterTest, OnlyTheChangedSpanIsRepainted)
{
    auto meter = makeMeter (10, 200);
    tickAt (*meter, 1000);
    tickAt (*meter, 1033);
    EXPECT_TRUE (meter->getLastRepaintedArea().isEmpty());     // nothing new, nothing painted

    meter->write (0, -20.0f);
    tickAt (*meter, 1066);
    const auto area = meter->getLastRepaintedArea();
    // Positions count up from the bottom while y counts down from the top, hence the subtraction.
    // The repainted area has to cover the new bar down to the bottom edge and still be shorter
    // than the whole meter.
    const auto top = 200 - meter->getLevelPosition (0);
    EXPECT_EQ (area.getWidth(), 10);
    EXPECT_LE (area.getY(), top);
    EXPECT_GE (area.getBottom(), 200);
    EXPECT_LT (area.getHeight(), 200);
}

TEST_F (LevelMeterTest, APeakWrittenByTheAudioThreadBetweenTwoRefreshesIsNeverLost)
{
    // With an endless hold a peak that was read cannot expire, so a missing peak at the end of a
    // round means that the reading was lost on its way from the audio thread.
    getMeterSettings().setPeakHoldMs (-1);
    auto meter = makeMeter (10, 400);
    // The fixed seed gives the same sequence of loud buffers on each run, although the thread
    // timing still varies.
    std::mt19937 random (7);

    juce::AudioBuffer<float> quiet (1, 64), loud (1, 64);
    quiet.clear();
    loud.clear();
    quiet.setSample (0, 10, 0.01f);     // -40 dB
    loud.setSample (0, 10, 0.7079f);    // -3 dB

    const auto expected = meter->dbToMeterPosition (-3.0f);
    ASSERT_GT (expected, meter->dbToMeterPosition (-40.0f));

    for (int round = 0; round < 100; ++round)
    {
        LevelMeterComponentManager::setPlaying (true);     // a stop forgets every level
        LevelMeterComponentManager::setPlaying (false);
        tickAt (*meter, 1000);
        // Without an empty start, the peak left by the previous round would satisfy the final
        // check even if this round had lost its own.
        ASSERT_LT (meter->getPeakPosition (0), expected);

        const int loudIndex = (int) (random() % 2000);
        std::atomic<bool> done { false };

        // Keep ASSERT macros out of the stretch from here to the join. They return from the
        // function, and destroying a std::thread that is still joinable ends the process.
        std::thread audio ([&]
        {
            for (int i = 0; i < 2000; ++i)
                measurer.processBuffer (i == loudIndex ? loud : quiet, 0, 64);

            done = true;
        });

        // Refreshing without a pause gives many chances to collide with a write. The clock stands
        // still at 1000 meanwhile, so nothing decays.
        while (! done)
            meter->updateLevels();

        audio.join();
        // The loop's last refresh may have run before the last buffers were measured. After the
        // join the writer is finished, so one more refresh collects whatever is left.
        meter->updateLevels();
        ASSERT_EQ (meter->getPeakPosition (0), expected) << "round " << round;
    }
}

TEST_F (LevelMeterTest, BrokenLevelsAndABadModeLeaveTheMeterSane)
{
    auto meter = makeMeter (10, 200);

    meter->write (0, std::numeric_limits<float>::quiet_NaN());
    meter->writeMidi (std::numeric_limits<float>::quiet_NaN());
    tickAt (*meter, 1000);
    EXPECT_EQ (meter->getLevelPosition (0), 0);
    EXPECT_FALSE (meter->isOverloadShown (0));

    // An infinite reading is shown like a very high finite one, at the top of the scale, and
    // counts as an overload.
    meter->write (0, std::numeric_limits<float>::infinity());
    tickAt (*meter, 1033);
    EXPECT_EQ (meter->getLevelPosition (0), meter->dbToMeterPosition (100.0f));
    EXPECT_TRUE (meter->isOverloadShown (0));

    meter->write (0, -std::numeric_limits<float>::infinity());
    // Infinity minus a finite fall is still infinity, so the bar can only be empty here if the
    // meter did not keep infinity as its level.
    tickAt (*meter, 5000);
    EXPECT_EQ (meter->getLevelPosition (0), 0);

    // Valid modes run from 0 to 2. Values on both sides of that range must leave the mode at 0,
    // through the meter's own setter and through the one for all meters.
    for (int bad : { -1, 3, 99 })
    {
        meter->setMode (bad);
        EXPECT_EQ (meter->getMode(), 0) << bad;
        LevelMeterComponentManager::setAllMeterModes (bad);
        EXPECT_EQ (meter->getMode(), 0) << bad;
    }

    meter->setMode (2);
    EXPECT_EQ (measurer.getMode(), LevelMeasurer::averageAndSpread);    // the control
}

TEST_F (LevelMeterTest, AMeterOutlivesItsMeasurerWithItsLastPicture)
{
    auto own = std::make_unique<LevelMeasurer>();
    auto meter = std::make_unique<TestMeter> (*own, "meter", false);
    meter->setBounds (0, 0, 10, 200);
    meter->write (0, -6.0f);
    tickAt (*meter, 1000);
    const auto position = meter->getLevelPosition (0);
    ASSERT_GT (position, 0);

    // The measurer goes first on purpose. From here the meter must report no measurer and mode 0,
    // and the mode and reset calls below must cope without one while the bar stays where it was.
    own = nullptr;
    EXPECT_EQ (meter->getMeasurer(), nullptr);
    EXPECT_EQ (meter->getMode(), 0);
    meter->setMode (1);
    meter->handleModeMenuResult (22341);
    LevelMeterComponentManager::resetAllOverloadIndicators();
    EXPECT_EQ (meter->getLevelPosition (0), position);
    EXPECT_NE (fervaline_test::PixelProbe::ofComponent (*meter).getPixel (5, 199), juce::Colours::transparentBlack);
}

TEST_F (LevelMeterTest, TheManagerRunsWhileMetersExistAndClearsThemWhenPlayStops)
{
    auto* manager = LevelMeterComponentManager::getInstance();
    ASSERT_NE (manager, nullptr);
    // The counts are compared with this one rather than with zero, so meters that exist outside
    // this test do not matter.
    const int before = manager->getNumMeters();

    {
        auto a = makeMeter (10, 200, true), b = makeMeter (10, 200);
        EXPECT_EQ (manager->getNumMeters(), before + 2);

        LevelMeterComponentManager::setPlaying (true);
        a->write (0, -6.0f);
        a->write (1, -6.0f);
        manager->refreshAllMeters();
        EXPECT_GT (a->getLevelPosition (1), 0);

        LevelMeterComponentManager::setPlaying (false);     // the measurer is cleared at once
        // Only 33 ms pass, which is inside the 50 ms level hold. Decay cannot have emptied the
        // bars yet, so the zeros below come from the stop itself.
        clock += 33;
        manager->refreshAllMeters();
        EXPECT_EQ (a->getLevelPosition (0), 0);
        EXPECT_EQ (a->getLevelPosition (1), 0);

        // A new meter takes the current play state.
        LevelMeterComponentManager::setPlaying (true);
        auto c = makeMeter (10, 200);
        LevelMeterComponentManager::setPlaying (false);
    }

    EXPECT_EQ (manager->getNumMeters(), before);
}

TEST_F (LevelMeterTest, TheModeMenuSetsThisMeterAllMetersOrResets)
{
    auto meter = makeMeter (10, 200), other = makeMeter (10, 200);
    LevelMeasurer second;
    // This meter has a measurer of its own, which separates the commands for one meter from those
    // for all: item 12341 must leave it in peak mode and 22342 must change it.
    TestMeter onSecond (second, "second", true);

    juce::PopupMenu menu;
    meter->addModeMenuItems (menu);
    juce::StringArray texts;
    juce::Array<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
        {
            texts.add (it.getItem().text);
            ids.add (it.getItem().itemID);
        }

    EXPECT_EQ (texts.joinIntoString ("|"), "Use peak mode|Use RMS mode|Use sum & difference mode|Set all to peak mode|"
                                           "Set all to use RMS mode|Set all to use sum & difference mode|"
                                           "Reset all overload indicators");
    // The last digit of a mode item is the mode: 12340 + mode sets this meter and 22340 + mode
    // sets all of them. The reset item, 12339, sits just below the first range.
    EXPECT_EQ (ids, juce::Array<int> ({ 12340, 12341, 12342, 22340, 22341, 22342, 12339 }));

    // The right button opens it after the release, on a later turn of the message loop.
    services.addAnswer (12341);
    fervaline_test::MouseDriver mouse (*meter);
    mouse.down ({ 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.up ({ 5.0f, 5.0f });
    // The answer is already queued, yet the mode is unchanged after the release, which shows that
    // the menu waits for the message loop.
    EXPECT_EQ (measurer.getMode(), LevelMeasurer::peakMode);
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (measurer.getMode(), LevelMeasurer::rmsMode);
    EXPECT_EQ (second.getMode(), LevelMeasurer::peakMode);

    meter->handleModeMenuResult (22342);
    EXPECT_EQ (second.getMode(), LevelMeasurer::averageAndSpread);
    EXPECT_EQ (measurer.getMode(), LevelMeasurer::averageAndSpread);

    meter->handleModeMenuResult (4242);     // ignored
    EXPECT_EQ (measurer.getMode(), LevelMeasurer::averageAndSpread);

    // Disabled, or released outside the meter: no menu.
    meter->setMenuEnabled (false);
    // Forgets the menu shown earlier in this test, which would otherwise be found by the check
    // below.
    services.clearShownItems();
    mouse.down ({ 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.up ({ 5.0f, 5.0f });
    fervaline_test::deliverPendingMessages();
    EXPECT_TRUE (services.getShownItems().empty());
}

//==============================================================================
TEST_F (LevelMeterTest, AMinus6dBBarFillsToItsScaleRowInTheGradientWithThePeakTickAboveAndTheOverloadRed)
{
    const int w = 10, h = 200;
    auto meter = makeMeter (w, h);
    // A known opaque background lets the test compute the blended bar colour and recognise the
    // rows where nothing was drawn.
    meter->setBackgroundColour (juce::Colours::black);
    meter->write (0, -6.0f);
    tickAt (*meter, 1000);

    const int position = meter->dbToMeterPosition (-6.0f);
    ASSERT_EQ (meter->getLevelPosition (0), position);

    const float proportion = LevelMeterComponent::getMeterProportionForDb (-6.0f, true);
    // Runs from green at the bottom to red at the top, so a scale proportion can be used as the
    // gradient position. A gain of 0.75 is about -2.5 dB, so the top of a -6 dB bar falls between
    // green and amber.
    juce::ColourGradient gradient (juce::Colour (LevelMeterComponent::barGreen), 0.0f, (float) h,
                                   juce::Colour (LevelMeterComponent::barRed), 0.0f, 0.0f, false);
    gradient.addColour (LevelMeterComponent::getMeterProportionForGain (0.92f, true), juce::Colour (LevelMeterComponent::barRed));
    gradient.addColour (LevelMeterComponent::getMeterProportionForGain (0.75f, true), juce::Colour (LevelMeterComponent::barAmber));
    const auto barColour = juce::Colours::black.overlaidWith (gradient.getColourAtPosition (proportion));

    {
        auto probe = fervaline_test::PixelProbe::ofComponent (*meter);
        EXPECT_TRUE (probe.hasColourAt (w / 2, h - position, barColour, 8));     // the bar's top row
        EXPECT_TRUE (probe.hasColourAt (w / 2, h - position - 2, juce::Colours::black));
        EXPECT_TRUE (probe.hasColourAt (w / 2, 1, juce::Colours::black));       // no overload yet
    }

    // A second later the bar has fallen and the held peak shows as a 2-pixel tick above it.
    meter->write (0, 0.5f);
    tickAt (*meter, 1033);
    meter->write (0, -60.0f);
    // The 0.5 dB reading was taken 567 ms earlier: 50 ms of hold, then 517 ms of fall, about 24.8
    // dB, put the bar near -24.3 dB. The new -60 dB reading is lower and does not matter, and the
    // peak is well within its 2000 ms.
    tickAt (*meter, 1600);
    const int peak = meter->getPeakPosition (0), level = meter->getLevelPosition (0);
    ASSERT_GT (peak, level + 2);

    auto probe = fervaline_test::PixelProbe::ofComponent (*meter);
    EXPECT_FALSE (probe.hasColourAt (w / 2, h - peak, juce::Colours::black));
    EXPECT_FALSE (probe.hasColourAt (w / 2, h - peak + 1, juce::Colours::black));
    EXPECT_TRUE (probe.hasColourAt (w / 2, h - peak + 3, juce::Colours::black));
    EXPECT_TRUE (probe.hasColourAt (w / 2, 1, juce::Colours::black.overlaidWith (juce::Colour (LevelMeterComponent::barRed))));
}

TEST_F (LevelMeterTest, TheBigHolderLabelsItsRowsByTheMode)
{
    auto* meter = new HorizontalLevelMeterComp (measurer, {}, true, true);
    BigHorizontalLevelMeterHolder holder (meter, true);
    holder.setBounds (0, 0, 300, 60);
    // Asserted because the ink count below assumes a 50-pixel label strip on the left and meter
    // rows from y = 30 to 60.
    ASSERT_EQ (meter->getBounds(), juce::Rectangle<int> (50, 30, 250, 30));

    // "L" is right-justified against the meter; "L RMS" reaches further left.
    auto inkLeftOf = [&] (int x)
    {
        // Paints afresh on each call, so the count reflects the mode that is set at that moment.
        auto probe = fervaline_test::PixelProbe::ofComponent (holder);
        int n = 0;

        for (int px = 0; px < x; ++px)
            for (int py = 30; py < 60; ++py)
                if (probe.getPixel (px, py).getAlpha() > 0)
                    ++n;

        return n;
    };

    EXPECT_EQ (inkLeftOf (30), 0);
    meter->setMode (1);
    EXPECT_GT (inkLeftOf (30), 0);
    EXPECT_EQ (BigHorizontalLevelMeterHolder::getChannelLabels (2), juce::StringArray ({ "Sum", "Diff" }));
}

TEST_F (LevelMeterTest, TheHorizontalMeterGrowsFromTheLeftAndShowsItsPeakValues)
{
    HorizontalLevelMeterComp meter (measurer, {}, false, true);
    meter.setBounds (0, 0, 200, 20);
    EXPECT_EQ (meter.getUsableLength(), 200 - 4 - 4);

    // This meter is not a TestMeter and has no write method, so the reading comes from real audio:
    // a single sample of 0.5 is a peak of about -6.02 dB.
    juce::AudioBuffer<float> buffer (1, 32);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);      // -6 dB
    measurer.processBuffer (buffer, 0, 32);
    tickAt (meter, 1000);

    const int position = meter.dbToMeterPosition (-6.0f);
    EXPECT_EQ (meter.getLevelPosition (0), position);

    auto probe = fervaline_test::PixelProbe::ofComponent (meter);
    const auto background = meterBackground;
    // The bar starts at x = 2, so its last pixel is 2 + position - 1. It is plain green there,
    // unlike the blended colour of the vertical meter at the same level.
    EXPECT_TRUE (probe.hasColourAt (2 + position - 1, 18, background.overlaidWith (juce::Colour (LevelMeterComponent::barGreen))));
    EXPECT_TRUE (probe.hasColourAt (2 + position + 6, 18, background));
}
