/*
 * Clicks, menus and painting of the mute/solo control are checked against the tracks of small
 * edits built from XML. Most tests open an edit, put a control on a named track, click the centre
 * of one of its shapes and read the track's switches back. The blinking tests flip the shared
 * flash timer by hand instead of waiting for it, so both phases can be checked at once. That
 * timer's phase and its list of displays outlive a single test, so the tests set the phase or
 * compare counts relative to a starting value. Menu answers are queued before the click that opens
 * the menu.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/ColourVariables.h"
#include "ui/edit/FaderMuteSolo.h"
#include "ui/edit/MuteSoloComponent.h"
#include "ui/edit/MuteSoloFlashTimer.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    // Returns the first track with the name, or null. Most callers use the result unchecked, so a
    // name has to exist in the edit that was opened.
    Track* trackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    // Names come out in the order of collectAllTracks(), so expected strings must follow it: "a,b"
    // matches, "b,a" would not, whichever track was soloed first.
    juce::String soloedNames (const Edit& e)
    {
        juce::StringArray names;

        for (auto* t : collectAllTracks (e))
            if (t->isSolo (false))
                names.add (t->getName());

        return names.joinIntoString (",");
    }

    // The control of a header, 30 x 40 as the plug-in area gives it.
    struct Control
    {
        // The bounds are set on construction so that the shapes have an area before mute() and
        // solo() ask for their centres.
        explicit Control (Track& t) : c (t) { c.setBounds (0, 0, 30, 40); }

        // The click points are derived from the shapes themselves, so they follow a change of
        // layout.
        juce::Point<float> mute() const     { return c.getMutePath().getBounds().getCentre(); }
        juce::Point<float> solo() const     { return c.getSoloPath().getBounds().getCentre(); }

        MuteSoloComponent c;
    };

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl  = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto alt   = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    // Tracks a, b and c sit at the top level and d sits inside the folder f, so collectAllTracks()
    // covers the folder too and gives five tracks.
    juce::String fourTracks()
    {
        return "<EDIT>" + EditWindowTest::track ("a") + EditWindowTest::track ("b") + EditWindowTest::track ("c")
                 + EditWindowTest::folder ("f", EditWindowTest::track ("d")) + "</EDIT>";
    }
}

//==============================================================================
TEST_F (EditWindowTest, SoloClicksFollowTheSoloBehaviourSetting)
{
    // The setting is written to soloBehavior: with 0 a plain click adds or removes one solo, with
    // 1 it solos the track alone and Shift does the adding.
    struct Case { const char* name; int setting; juce::ModifierKeys mods; const char* soloedBefore; const char* clicked; const char* soloedAfter; };

    // Soloing alone depends on the clicked track's own state. With b and c soloed, Shift on a
    // leaves just a; with a and b soloed, the same click takes a away and leaves b.
    const Case cases[] = {
        { "default: a plain click adds a solo",            0, {},    "b",   "a", "a,b" },
        { "default: a plain click takes a solo away",      0, {},    "a,b", "a", "b" },
        { "default: Shift solos the track alone",          0, shift, "b,c", "a", "a" },
        { "default: Ctrl solos the track alone",           0, ctrl,  "b",   "a", "a" },
        { "default: Shift on a soloed track unsolos it",   0, shift, "a,b", "a", "b" },
        { "swapped: a plain click solos alone",            1, {},    "b,c", "a", "a" },
        { "swapped: Shift adds a solo",                    1, shift, "b",   "a", "a,b" },
        { "swapped: a folder is one of the tracks",        1, {},    "f",   "d", "d" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new edit for each row keeps the solos of one case out of the next.
        openEditFromXml (fourTracks());
        // Written in each row, including those that use 0, so a row does not inherit the setting
        // of the one before.
        GlobalFunctions::setUserSetting (SettingKeys::soloBehavior, c.setting);

        for (auto& n : juce::StringArray::fromTokens (c.soloedBefore, ",", {}))
            trackNamed (*edit, n)->setSolo (true);

        Control control (*trackNamed (*edit, c.clicked));
        fervaline_test::MouseDriver (control.c).click (control.solo(), c.mods);
        EXPECT_EQ (soloedNames (*edit), juce::String (c.soloedAfter));
    }
}

TEST_F (EditWindowTest, AltClickOnSoloTogglesIsolateAndNeverTouchesSolo)
{
    // Both starting states are tried, because a click that always cleared the solo would pass
    // unnoticed on an unsoloed track.
    for (bool soloed : { false, true })
    {
        SCOPED_TRACE (soloed ? "soloed" : "not soloed");
        openEditFromXml (fourTracks());
        auto* a = trackNamed (*edit, "a");
        a->setSolo (soloed);
        Control control (*a);
        fervaline_test::MouseDriver mouse (control.c);

        mouse.click (control.solo(), alt);
        EXPECT_TRUE (a->isSoloIsolate (false));
        EXPECT_EQ (a->isSolo (false), soloed);

        mouse.click (control.solo(), alt);
        EXPECT_FALSE (a->isSoloIsolate (false));
        EXPECT_EQ (a->isSolo (false), soloed);

        // The control: a plain click does change the solo.
        mouse.click (control.solo());
        EXPECT_EQ (a->isSolo (false), ! soloed);
    }
}

TEST_F (EditWindowTest, MuteClicksToggleAndTheRightButtonDoesNot)
{
    openEditFromXml (fourTracks());
    auto* a = trackNamed (*edit, "a");
    Control control (*a);
    fervaline_test::MouseDriver mouse (control.c);

    // The answer has to be queued first, since the menu asks for it during the click.
    services.addAnswer (0);   // the right button's menu, dismissed
    mouse.click (control.mute(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (a->isMuted (false));

    mouse.click (control.mute());
    EXPECT_TRUE (a->isMuted (false));
    mouse.click (control.mute());
    EXPECT_FALSE (a->isMuted (false));
}

// Only the two shapes take clicks: the 2-pixel gap between them, and the margins, reach the
// header below, which selects its track.
TEST_F (EditWindowTest, ClicksBesideTheShapesFallThroughToTheHeader)
{
    // A real header row is used here, because the test is about which component receives the click
    // and not just about the control.
    open (threeTracks());
    auto* a = trackNamed (*edit, "a1");
    auto* row = stack().findTrackComponentFor (a);
    ASSERT_NE (row, nullptr);
    auto* control = row->getMuteSoloComponent();
    ASSERT_NE (control, nullptr);
    // getComponentAt() skips hidden components, so an invisible control would make the hit checks
    // fail for the wrong reason.
    ASSERT_TRUE (control->isVisible());
    // The x values below assume this width: 15 is the middle and 29 the last column.
    ASSERT_EQ (control->getWidth(), 30);

    // The height comes from the row's layout, so the y values are fractions of it. At a height of
    // 40 they would be 10 for mute, 30 for solo and 20 for the gap.
    const auto h = control->getHeight();
    // The position is relative to the control's parent; adding it to points in the row's
    // coordinates relies on the control being a direct child of the row.
    const auto origin = control->getPosition();
    struct Case { const char* name; juce::Point<int> p; bool hitsControl; };
    const Case cases[] = {
        { "mute's middle",       { 15, h / 4 },     true },
        { "solo's middle",       { 15, 3 * h / 4 }, true },
        { "the gap",             { 15, h / 2 },     false },
        { "the top-left margin", { 0, 0 },          false },
        { "the right margin",    { 29, h / 4 },     false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // getComponentAt() asks the hitTest() of a child before settling on it, so a point the
        // control refuses comes back as the row itself.
        auto* hit = row->getComponentAt (origin + c.p);
        EXPECT_EQ (hit == control, c.hitsControl);
        EXPECT_EQ (hit == row, ! c.hitsControl);
    }

    // A click in the gap selects the track and leaves its switches alone.
    fervaline_test::MouseDriver (*row).click ((origin + juce::Point<int> (15, h / 2)).toFloat());
    // Selection proves that the click arrived at the row; the two checks after it prove that the
    // control did not act on it as well.
    EXPECT_TRUE (selection->isSelected (a));
    EXPECT_FALSE (a->isMuted (false));
    EXPECT_FALSE (a->isSolo (false));
}

//==============================================================================
TEST (MuteSoloDisplayState, DirectStatesStayLitAndIndirectOnesBlink)
{
    // The expected colours are shared variables, so a default scheme is applied first instead of
    // relying on what an earlier test left in them.
    applyColourScheme (ColourScheme());

    // The On and Off columns are the two phases of the flash clock. Equal values mean a steady
    // light, and true followed by false means blinking.
    struct Case { const char* name; int flags; bool muteOn, muteOff, soloOn, soloOff, isolate, halfMute; };
    // The flags are bits: 1 soloed itself, 2 soloed indirectly, 4 isolated, 8 muted itself, 16
    // muted through a folder. Thus 5 is isolated and soloed, lit in both phases, while 16 alone
    // lights mute in the on phase and not in the off phase.
    const Case cases[] = {
        { "nothing",                      0,      false, false, false, false, false, false },
        { "muted itself",                 8,      true,  true,  false, false, false, false },
        { "muted through a folder",       16,     true,  false, false, false, false, false },
        { "soloed itself",                1,      false, false, true,  true,  false, false },
        { "soloed through a destination", 2,      false, false, true,  false, false, false },
        { "muted and soloed",             8 | 1,  true,  true,  true,  true,  false, true },
        { "isolated while others solo",   5,      false, false, true,  true,  true,  false },
        { "isolated alone",               4,      false, false, false, false, true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The second argument is the flash phase. The last two say whether the mouse is over mute
        // or over solo, and are both false for the table.
        auto on = MuteSoloDisplayState::compute (c.flags, true, false, false);
        auto off = MuteSoloDisplayState::compute (c.flags, false, false, false);
        EXPECT_EQ (on.muteLit, c.muteOn);
        EXPECT_EQ (off.muteLit, c.muteOff);
        EXPECT_EQ (on.soloLit, c.soloOn);
        EXPECT_EQ (off.soloLit, c.soloOff);
        EXPECT_EQ (on.soloIsolate, c.isolate);

        if (c.muteOn)
        {
            // Mute is drawn at half strength when the track is also soloed. Alpha is stored in
            // eight bits, so a half may read back as 128/255, about 0.502, hence the tolerance.
            EXPECT_NEAR (on.muteFill.getFloatAlpha(), c.halfMute ? 0.5f : 1.0f, 0.01f);
        }

        EXPECT_EQ (on.muteText, c.muteOn ? muteButtonTextActive : muteButton);
    }

    // The mouse over a shape gives its text the contrast of the unlit fill.
    EXPECT_EQ (MuteSoloDisplayState::compute (8, false, true, false).muteText, light.contrasting (1.0f));
    // With the mouse over solo the mute text keeps its active colour: hovering affects just the
    // shape under the mouse.
    EXPECT_EQ (MuteSoloDisplayState::compute (8, false, false, true).muteText, muteButtonTextActive);
}

// A track inside a muted folder shows its mute lit in one phase of the shared clock and unlit
// in the other; a track muted itself shows it in both. Checked in painted pixels.
TEST_F (EditWindowTest, AnInheritedMuteBlinksWithTheSharedPhaseWhenPainted)
{
    openEditFromXml (fourTracks());
    // Muting the folder gives d an inherited mute, and a gets its own, so the two kinds can be
    // compared in the same phase.
    trackNamed (*edit, "f")->setMute (true);
    trackNamed (*edit, "a")->setMute (true);

    Control inherited (*trackNamed (*edit, "d"));
    Control own (*trackNamed (*edit, "a"));
    // This call returns null unless the timer already exists, so it must come after the controls,
    // which create it.
    auto* timer = MuteSoloFlashTimer::getInstanceWithoutCreating();
    ASSERT_NE (timer, nullptr);
    // At least two rather than exactly two, as other displays may be registered with the shared
    // timer.
    ASSERT_GE (timer->getNumFlashers(), 2);

    auto redAtMute = [] (Control& c)
    {
        // Inside the shape, right of the "M" and clear of the X that a silent track shows.
        const juce::Point<int> p (c.c.getWidth() - 4, c.c.getHeight() / 2 - 3);
        auto px = fervaline_test::paintToImage (c.c).getPixelAt (p.x, p.y);
        // Comparing red with green, with a margin of 60, recognises the lit fill without tying the
        // test to an exact colour.
        return px.getRed() > px.getGreen() + 60;
    };

    // An earlier test may have left the clock in either phase, so it is brought to the off phase
    // before the first checks.
    if (timer->getPhase())
        timer->flip();

    ASSERT_FALSE (timer->getPhase());
    EXPECT_FALSE (inherited.c.getDisplayState().muteLit);
    EXPECT_FALSE (redAtMute (inherited));
    EXPECT_TRUE (redAtMute (own));

    timer->flip();
    EXPECT_TRUE (inherited.c.getDisplayState().muteLit);
    EXPECT_TRUE (redAtMute (inherited));
    EXPECT_TRUE (redAtMute (own));

    // A second flip returns to the off phase, which shows that the inherited mute goes dark again
    // and did not just light up once.
    timer->flip();
    EXPECT_FALSE (redAtMute (inherited));
    EXPECT_TRUE (redAtMute (own));
}

TEST (MuteSoloFlashTimer, FlashersGoneBeforeATickAreNotCalled)
{
    // Deriving from MuteSoloFlasher is enough to be registered: construction adds the object to
    // the timer and destruction removes it, as the counts below show.
    struct Counter : MuteSoloFlasher
    {
        void setFlashState (bool) override  { ++calls; }
        int calls = 0;
    };

    Counter kept;
    auto* timer = MuteSoloFlashTimer::getInstanceWithoutCreating();
    ASSERT_NE (timer, nullptr);
    // kept is already included in this number, so gone must raise it by exactly one.
    const auto before = timer->getNumFlashers();

    {
        Counter gone;
        EXPECT_EQ (timer->getNumFlashers(), before + 1);
    }

    EXPECT_EQ (timer->getNumFlashers(), before);
    // One flip calls each registered flasher once. Had gone stayed registered, this would call
    // into a destroyed object.
    timer->flip();
    EXPECT_EQ (kept.calls, 1);
}

//==============================================================================
TEST_F (EditWindowTest, TheMenuShowsTheSwitchesAndResetsEveryTrack)
{
    openEditFromXml (fourTracks());
    auto* a = trackNamed (*edit, "a");
    Control control (*a);
    fervaline_test::MouseDriver mouse (control.c);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // Nothing muted or soloed: the reset is disabled (the control of the case below).
    services.addAnswer (0);
    mouse.click (control.mute(), right);
    EXPECT_EQ (services.getLastMenu().describe(),
               "Solo [1]\nSolo isolate [2]\nMute [3]\n---\nReset all muted/soloed tracks [4] (disabled)\n");

    // Answers are the numbers in square brackets in the description, so 3 picks Mute. The click is
    // on solo this time: the menu is the same for both shapes.
    services.addAnswer (3);
    mouse.click (control.solo(), right);
    EXPECT_TRUE (a->isMuted (false));

    // Together with the mute on a, the edit now has one solo, one isolate and one mute, each on a
    // different track, so the reset has all three switches to clear.
    trackNamed (*edit, "b")->setSolo (true);
    trackNamed (*edit, "f")->setSoloIsolate (true);
    services.addAnswer (4);
    mouse.click (control.solo(), right);
    // The description is of the menu as it was shown, before answer 4 took effect, so Mute is
    // still ticked although a is unmuted by now. The solo on b and the isolate on f leave their
    // items unticked, because the ticks belong to the clicked track.
    EXPECT_EQ (services.getLastMenu().describe(),
               "Solo [1]\nSolo isolate [2]\nMute [3] (ticked)\n---\nReset all muted/soloed tracks [4]\n");

    for (auto* t : collectAllTracks (*edit))
    {
        SCOPED_TRACE (t->getName());
        EXPECT_FALSE (t->isSolo (false));
        EXPECT_FALSE (t->isSoloIsolate (false));
        EXPECT_FALSE (t->isMuted (false));
    }
}

TEST_F (EditWindowTest, TheControlLearnsMuteAndSoloUnderItsTracksName)
{
    openEditFromXml (fourTracks());
    Control control (*trackNamed (*edit, "b"));

    // The size is asserted because the lines below index both entries.
    ASSERT_EQ (control.c.getEntries().size(), 2);
    EXPECT_EQ (control.c.getEntries()[0].name, "Mute");
    EXPECT_EQ (control.c.getEntries()[0].actionID, 1100);
    EXPECT_EQ (control.c.getEntries()[1].name, "Solo");
    EXPECT_EQ (control.c.getEntries()[1].actionID, 1200);
    // The number in the name is the track's place in the edit, and b comes second.
    EXPECT_EQ (control.c.getAssignableName(), "Track #2: Mute/Solo");
    EXPECT_EQ (control.c.getTrack(), trackNamed (*edit, "b"));
    EXPECT_TRUE (control.c.getTooltip().endsWith ("$muteandsolo"));
}

TEST_F (EditWindowTest, TheMixerFormSplitsTheControlIntoTwoBoxes)
{
    openEditFromXml (fourTracks());
    auto* a = trackNamed (*edit, "a");
    FaderMuteSolo fader (*a);
    fader.setBounds (0, 0, 40, 40);

    // Each box is half of the 40 x 40 area, 40 x 20, drawn in by 1 pixel on all sides: that leaves
    // 38 x 18, with the solo box starting at y = 20 + 1.
    EXPECT_EQ (fader.getMutePath().getBounds(), juce::Rectangle<float> (1.0f, 1.0f, 38.0f, 18.0f));
    EXPECT_EQ (fader.getSoloPath().getBounds(), juce::Rectangle<float> (1.0f, 21.0f, 38.0f, 18.0f));

    // The header's slanted shapes leave the left edge free at the middle; the boxes do not.
    Control header (*a);
    EXPECT_FALSE (header.c.hitTest (3, 19));
    EXPECT_TRUE (fader.hitTest (3, 10));

    // This is the centre of the solo box: x = 1 + 38 / 2 = 20 and y = 21 + 18 / 2 = 30.
    fervaline_test::MouseDriver (fader).click ({ 20.0f, 30.0f });
    EXPECT_TRUE (a->isSolo (false));
}

// Two displays made at different times flip in the same tick: the later one starts in the
// current phase and both are told the same phase from then on.
TEST (MuteSoloFlashTimer, FlashersMadeApartShowTheSamePhase)
{
    struct Recorder : MuteSoloFlasher
    {
        // The base class is constructed before the member, so the timer's phase can already be
        // read here.
        Recorder() : phase (getCurrentFlashState()) {}
        void setFlashState (bool on) override  { phase = on; ++calls; }
        bool phase;
        int calls = 0;
    };

    Recorder first;
    auto* timer = MuteSoloFlashTimer::getInstanceWithoutCreating();
    ASSERT_NE (timer, nullptr);
    // The phase moves on before second exists, so second has to pick up the current value and
    // cannot simply share the one first started with.
    timer->flip();

    Recorder second;
    EXPECT_EQ (second.phase, first.phase) << "a new display starts in step";

    // Three flips take the displays through both phases.
    for (int i = 0; i < 3; ++i)
    {
        timer->flip();
        EXPECT_EQ (first.phase, timer->getPhase());
        EXPECT_EQ (second.phase, first.phase);
    }

    // first also received the flip made before second existed: 1 + 3 = 4 calls against 3. Starting
    // in step therefore costs second no extra call.
    EXPECT_EQ (first.calls, 4);
    EXPECT_EQ (second.calls, 3);
}
