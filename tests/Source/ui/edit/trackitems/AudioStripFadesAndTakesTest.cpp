/*
 * Drives the fade handles, fade menu, takes button and Melodyne button of audio strips with
 * simulated mouse moves and menu answers, and compares the clips afterwards. Most tests build rows
 * of clips from XML, select some, then call deliverPendingMessages() and relayOut() before they
 * touch a strip, since the fade handles exist only while a clip is selected and are made and
 * placed by that update. Menu answers are queued in the services before the menu is run, and the
 * menu shown is read back from there as a short string. The clipboard and the background job
 * manager outlive a single test, so TearDown() empties and resets them.
 */
#include "AudioStripTestFixture.h"
#include "ui/edit/trackitems/AudioStripFadeDragger.h"
#include "ui/edit/trackitems/MelodyneButton.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/edit/trackitems/TakesButton.h"
#include "../../support/ComponentTestHelpers.h"

#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiCompManager.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveCompManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

using namespace fervaline_engine;
using namespace fervaline_test;
using fervaline_test::AudioStripTest;

namespace
{
    /** The menu's shape: item ids, "-" for separators, "name>" with the ids of a sub-menu. */
    juce::String shapeOf (const std::vector<MenuModel::Item>& items)
    {
        // Separators are tested first and sub-menus before plain ids, so an item with a sub-menu
        // appears by its text and its own id is left out. A ticked item 1, a plain item 2 and a
        // separator give "1* 2 -".
        juce::StringArray s;

        for (auto& i : items)
        {
            if (i.isSeparator)
                s.add ("-");
            else if (! i.subMenu.empty())
                s.add (i.text + ">(" + shapeOf (i.subMenu) + ")");
            else
                s.add (juce::String (i.itemID) + (i.isTicked ? "*" : ""));
        }

        return s.joinIntoString (" ");
    }

    juce::String shapeOf (const MenuModel& m)   { return shapeOf (m.getItems()); }

    /** Services whose menus run something while they are open (as a modal loop may). */
    struct MenuTimeServices  : public HeadlessApplicationServices
    {
        // The callback runs before the base class picks its queued answer, so the caller gets the
        // answer when the change made by the callback has already happened.
        int runMenu (const MenuModel& m) override
        {
            if (whileOpen != nullptr)
                whileOpen();

            return HeadlessApplicationServices::runMenu (m);
        }

        // Empty by default, which makes this behave like the base class. Once set it runs for
        // every later menu too, and whatever it captures must live as long as the menus do.
        std::function<void()> whileOpen;
    };
}

//==============================================================================
class AudioStripFadesAndTakesTest  : public AudioStripTest
{
protected:
    void TearDown() override
    {
        // Comps build on the background pool: let them finish before the Edit and its files go.
        EXPECT_TRUE (pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 60000));
        // Finished jobs may have posted messages that refer to the clips, so these are delivered
        // while the Edit still exists.
        deliverPendingMessages();

        // Asks without creating, so a test that never used the clipboard does not make one here.
        // Entries left behind would change the takes menu of a later test.
        if (auto* clipboard = Clipboard::getInstanceWithoutCreating())
            clipboard->clear();

        // The fixture drops the window and the Edit first; the job manager is reset only after
        // them.
        AudioStripTest::TearDown();
        BackgroundJobManager::resetForTests();
    }

    /** Drags a handle by a time, in pixels of its strip, in three steps. */
    void dragHandle (AudioStripBase::FadeDragger& handle, double seconds)
    {
        // The handle must sit inside a strip, as the result is dereferenced unchecked.
        auto& strip = *handle.findParentComponentOfClass<AudioStripBase>();
        // Scales by the time the strip shows, not by the clip's length. On a strip 400 pixels wide
        // that shows 4 s, 1 s becomes 100 pixels and -1 s becomes -100.
        const float dx = (float) (seconds * strip.getWidth() / (strip.getVisibleEndTime() - strip.getVisibleStartTime()));
        fervaline_test::MouseDriver mouse (handle, &services);
        // The middle of the 8 by 8 handle.
        mouse.down ({ 4.0f, 4.0f });
        mouse.drag ({ 4.0f + dx / 3.0f, 4.0f });
        mouse.drag ({ 4.0f + dx, 4.0f });   // the handle moved meanwhile: positions are the strip's
        mouse.up ({ 4.0f + dx, 4.0f });
    }
};

// A drag adds the same time to the matching fade of each selected clip, not the same end value: 1
// s to the right takes a's fade-in from 0.5 to 1.5 and b's from 0 to 1. For a fade-out the same
// direction shortens, so a goes from 1.5 to 0.5.
TEST_F (AudioStripFadesAndTakesTest, OneFadeDragChangesEverySelectedClipAsOneUndoStep)
{
    auto sine = makeSine ("s");
    openRows (row ("t1", waveClip ("a", sine, 0.0, 4.0, "fadeIn=\"0.5\" fadeOut=\"1.5\""))
              + row ("t2", waveClip ("b", sine, 5.0, 4.0, "fadeOut=\"0.5\"")));
    auto* a = dynamic_cast<AudioClipBase*> (clipNamed ("a"));
    auto* b = dynamic_cast<AudioClipBase*> (clipNamed ("b"));
    selection->selectOnly (a);
    selection->addToSelection (b);
    deliverPendingMessages();
    // The handles are looked up right below, so the selection change has to reach the strips
    // first.
    relayOut();

    auto* strip = stripNamed ("a");
    ASSERT_NE (strip, nullptr);
    ASSERT_NE (strip->getFadeInDragger(), nullptr);
    ASSERT_NE (strip->getFadeOutDragger(), nullptr);
    EXPECT_TRUE (strip->getFadeInDragger()->isFadeInHandle());
    auto& um = edit->getUndoManager();

    // The four times are the fades expected after the drag. The undoable flag also picks the
    // starting point: true starts from the XML's fades, false from no fades at all, so that a drag
    // to the left has nothing to take away.
    struct Case { const char* what; bool fadeIn; double seconds; double aIn, aOut, bIn, bOut; bool undoable; };
    const Case cases[] =
    {
        { "fade-in right 1 s",   true,  1.0,  1.5, 1.5, 1.0, 0.5, true },
        { "fade-out right 1 s",  false, 1.0,  0.5, 0.5, 0.0, 0.0, true },   // b's 0.5 s stops at 0
        { "fade-in left at 0",   true,  -1.0, 0.0, 0.0, 0.0, 0.0, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Each case starts from the fades of the clips' XML.
        a->setFadeIn (c.undoable ? 0.5 : 0.0);  a->setFadeOut (c.undoable ? 1.5 : 0.0);
        b->setFadeIn (0.0);                     b->setFadeOut (c.undoable ? 0.5 : 0.0);
        // The setters above may have recorded steps of their own. Without clearing them, canUndo()
        // would be true even in the case where the drag changes nothing.
        um.clearUndoHistory();
        relayOut();

        dragHandle (c.fadeIn ? *strip->getFadeInDragger() : *strip->getFadeOutDragger(), c.seconds);
        // The tolerance leaves room for the conversion from seconds to pixels and back.
        EXPECT_NEAR (a->getFadeIn(), c.aIn, 0.02);
        EXPECT_NEAR (a->getFadeOut(), c.aOut, 0.02);
        EXPECT_NEAR (b->getFadeIn(), c.bIn, 0.02);
        EXPECT_NEAR (b->getFadeOut(), c.bOut, 0.02);
        // Read after the mouse is up: the handle must not go on holding the transport once its
        // drag is over.
        EXPECT_FALSE (strip->getFadeInDragger()->isHoldingTransport());

        // Closes the drag's transaction before the history is questioned. The case that starts at
        // 0 recorded nothing, so there canUndo() stays false.
        um.beginNewTransaction();
        EXPECT_EQ (um.canUndo(), c.undoable);

        if (c.undoable)
        {
            um.undo();
            EXPECT_FALSE (um.canUndo());   // the steps were one transaction
        }
    }

    // Deselected, the handles go.
    selection->deselectAll();
    // The handles are removed when the selection's message arrives; the strip itself stays, so its
    // pointer may still be used.
    deliverPendingMessages();
    EXPECT_EQ (strip->getFadeInDragger(), nullptr);
}

// A fade-in handle starts where its fade ends and a fade-out handle ends where its fade starts. At
// 100 pixels per second, fades of 1 s on a 4 s clip put the left edges at 100 and at 300 - 8 =
// 292.
TEST_F (AudioStripFadesAndTakesTest, FadeHandlesSitAtTheFadesEndsSwapWhenTheyCrossAndGoOnNarrowStrips)
{
    auto sine = makeSine ("s");
    openRows (row ("t1", waveClip ("a", sine, 0.0, 4.0, "fadeIn=\"1\" fadeOut=\"1\"")));
    auto* a = dynamic_cast<AudioClipBase*> (clipNamed ("a"));
    selection->selectOnly (a);
    deliverPendingMessages();
    relayOut();
    auto* strip = stripNamed ("a");
    ASSERT_NE (strip->getFadeInDragger(), nullptr);
    auto* in = strip->getFadeInDragger();
    auto* out = strip->getFadeOutDragger();
    const double pixelsPerSecond = strip->getWidth() / (strip->getVisibleEndTime() - strip->getVisibleStartTime());
    const int top = TrackItemComponent::buttonBarHeight + 1;   // the bar of a selected strip shows

    EXPECT_EQ (in->getBounds(), juce::Rectangle<int> (juce::roundToInt (pixelsPerSecond), top, 8, 8));
    EXPECT_EQ (out->getBounds(), juce::Rectangle<int> (juce::roundToInt (3.0 * pixelsPerSecond) - 8, top, 8, 8));

    // Fades that meet in the middle of a 4 s clip: the fade-out handle (8 pixels left of the
    // fade-out's start) would stand left of the fade-in handle, so the two change sides.
    a->setFadeIn (3.5);
    a->setFadeOut (0.5);
    deliverPendingMessages();
    relayOut();
    // At 100 pixels per second both fades meet at 350. Unswapped, the fade-in handle would be at
    // 350 and the fade-out handle at 342; swapped, they are at 342 and 350 and do not overlap.
    EXPECT_EQ (in->getX(), juce::roundToInt (3.5 * pixelsPerSecond) - 8);
    EXPECT_EQ (out->getX(), juce::roundToInt (3.5 * pixelsPerSecond));

    // Two handles of 8 pixels fill 16, and the strip has to be wider than that to show them.
    // Resizing lays the strip out at once, so no messages need delivering in between.
    strip->setSize (16, strip->getHeight());
    EXPECT_FALSE (in->isVisible());
    strip->setSize (17, strip->getHeight());
    EXPECT_TRUE (in->isVisible());
}

// Clip b starts with the speed ramp and a with the gain fade, so the test can tell whose state the
// ticks show, while the pick has to reach both.
TEST_F (AudioStripFadesAndTakesTest, TheFadeMenuSetsTheBehaviourOfEverySelectedClip)
{
    auto sine = makeSine ("s");
    openRows (row ("t1", waveClip ("a", sine, 0.0, 4.0) + waveClip ("b", sine, 5.0, 4.0, "fadeOutBehaviour=\"1\"")));
    auto* a = dynamic_cast<AudioClipBase*> (clipNamed ("a"));
    auto* b = dynamic_cast<AudioClipBase*> (clipNamed ("b"));
    selection->selectOnly (a);
    selection->addToSelection (b);
    deliverPendingMessages();
    relayOut();
    auto* handle = stripNamed ("a")->getFadeOutDragger();
    ASSERT_NE (handle, nullptr);

    // Queued before the menu opens, because showFadeMenu() takes its answer while it runs.
    services.addAnswer (2);
    handle->showFadeMenu();
    // The menu was built before the answer was applied, so it still ticks item 1 although a has
    // the speed ramp by now.
    EXPECT_EQ (shapeOf (services.getLastMenu()), "1* 2");   // ticks follow the handle's own clip
    EXPECT_EQ (services.getLastMenu().findTextForID (2), "Slow Down");
    EXPECT_EQ (a->getFadeOutBehaviour(), AudioClipBase::speedRamp);
    EXPECT_EQ (b->getFadeOutBehaviour(), AudioClipBase::speedRamp);
    // A fade-out handle leaves the fade-in behaviour alone.
    EXPECT_EQ (a->getFadeInBehaviour(), AudioClipBase::gainFade);

    services.addAnswer (0);   // dismissed: nothing changes
    handle->showFadeMenu();
    EXPECT_EQ (a->getFadeOutBehaviour(), AudioClipBase::speedRamp);
}

TEST_F (AudioStripFadesAndTakesTest, TheFadeHandleDrawsItsDiagonal)
{
    for (bool fadeIn : { true, false })
    {
        SCOPED_TRACE (fadeIn ? "in" : "out");
        // The points below are pixel centres in an 8 by 8 shape with y growing downwards. A
        // fade-in's diagonal runs along x + y = 8, as in (5.5, 2.5); a fade-out's runs along x =
        // y, as in (2.5, 2.5). Each set of corners is on the line for one direction and off it for
        // the other, so a mirrored shape fails.
        auto shape = AudioStripBase::FadeDragger::createHandleShape (8, 8, fadeIn);

        // Rising for a fade-in: top right and bottom left are on the line, the other corners only frame.
        const juce::Point<float> onLine[]  = { fadeIn ? juce::Point<float> (5.5f, 2.5f) : juce::Point<float> (2.5f, 2.5f),
                                               fadeIn ? juce::Point<float> (2.5f, 5.5f) : juce::Point<float> (5.5f, 5.5f) };
        const juce::Point<float> offLine[] = { fadeIn ? juce::Point<float> (2.5f, 2.5f) : juce::Point<float> (5.5f, 2.5f),
                                               fadeIn ? juce::Point<float> (5.5f, 5.5f) : juce::Point<float> (2.5f, 5.5f) };

        for (auto p : onLine)   EXPECT_TRUE (shape.contains (p)) << p.toString();
        for (auto p : offLine)  EXPECT_FALSE (shape.contains (p)) << p.toString();
        EXPECT_TRUE (shape.contains (0.5f, 4.0f));   // the frame
    }
}

// Compares whole menus, so an item that is missing, extra or out of order fails. Take items have
// the take's index plus one as their id: current take 3, the comp, ticks item 4.
TEST_F (AudioStripFadesAndTakesTest, TheTakesMenuOffersWhatTheClipAndTheClipboardAllow)
{
    auto t1 = makeSine ("t1"), t2 = makeSine ("t2"), t3 = makeSine ("t3");
    auto takes = "<TAKES><TAKE mediaId=\"" + t1->getID().toString() + "\"/><TAKE mediaId=\"" + t2->getID().toString()
                 + "\"/><TAKE mediaId=\"" + t3->getID().toString() + "\"/></TAKES>";
    openRows (row ("t", "<CLIP type=\"wave\" name=\"w\" start=\"0\" length=\"4\" source=\"" + t1->getID().toString()
                        + "\" mediaId=\"1234/w\">" + takes + "</CLIP>"
                        + "<CLIP type=\"midi\" name=\"m\" start=\"5\" length=\"4\" mediaId=\"1234/mm\"><TAKES>"
                          "<MIDISEQUENCE/><MIDISEQUENCE/><MIDISEQUENCE/></TAKES></CLIP>"));
    auto* wave = dynamic_cast<WaveAudioClip*> (clipNamed ("w"));
    auto* midi = dynamic_cast<MidiClip*> (clipNamed ("m"));
    ASSERT_NE (wave, nullptr);
    ASSERT_NE (midi, nullptr);
    ASSERT_NE (stripNamed ("w")->getTakesButton(), nullptr);

    // A comp after the three plain takes, on each clip; the plain take is current at first.
    wave->getCompManager()->addNewComp();
    midi->getCompManager()->addNewComp();

    // The currentTake field is an index from 0: 0 to 2 are the plain takes and 3 is the comp added
    // above.
    struct Case { const char* what; Clip* clip; int currentTake; bool clipboardHasComp; const char* shape; };
    // In these cases 10006 comes only with a plain take and 10002 only with a comp. 10007 needs a
    // comp on the wave clip, and 10008 a comp on the clipboard; the MIDI clip does not offer 10008
    // even then, but has a sub-menu of its own.
    const Case cases[] =
    {
        { "wave, plain",            wave, 0, false, "10006 - 1* 2 3 - 4 - 10000 10001" },
        { "wave, plain, clipboard", wave, 1, true,  "10006 - 1 2* 3 - 4 - 10000 10001 - 10008" },
        { "wave, comp",             wave, 3, false, "1 2 3 - 4* - 10000 10001 10002 - 10007" },
        { "wave, comp, clipboard",  wave, 3, true,  "1 2 3 - 4* - 10000 10001 10002 - 10007 10008" },
        { "midi, plain, clipboard", midi, 0, true,  "10006 - 1* 2 3 - 4 - 10000 10001 Create audio comp>(10004 10005)" },
        { "midi, comp",             midi, 3, false, "1 2 3 - 4* - 10000 10001 Create audio comp>(10004 10005) 10002" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.clip->setCurrentTake (c.currentTake);
        // Cleared for each case, as an entry from the case before would add the paste item.
        Clipboard::getInstance()->clear();

        if (c.clipboardHasComp)
            Clipboard::getInstance()->addEntry (*juce::parseXML ("<AUDIOCOMP name=\"Audio Comp\"><TAKE isComp=\"1\"/></AUDIOCOMP>"));

        EXPECT_EQ (shapeOf (TakesButton::createMenu (*c.clip)), c.shape);
    }
}

// Copies the current comp, pastes it into the same clip, then tries an entry that cannot be used.
TEST_F (AudioStripFadesAndTakesTest, ACompCopiedAndPastedComesBackAndABadEntryWarns)
{
    auto t1 = makeSine ("t1"), t2 = makeSine ("t2");
    auto takes = "<TAKES><TAKE mediaId=\"" + t1->getID().toString() + "\"/><TAKE mediaId=\"" + t2->getID().toString() + "\"/></TAKES>";
    openRows (row ("t", "<CLIP type=\"wave\" name=\"w\" start=\"0\" length=\"4\" source=\"" + t1->getID().toString()
                        + "\" mediaId=\"1234/w\">" + takes + "</CLIP>"));
    auto* wave = dynamic_cast<WaveAudioClip*> (clipNamed ("w"));
    auto* comps = wave->getCompManager();
    comps->addNewComp();
    // The copy below is given only the clip and no take index, so the comp has to be the current
    // take.
    ASSERT_TRUE (wave->isCurrentTakeComp());

    ASSERT_TRUE (TakesButton::copyCompToClipboard (*wave));
    auto* clipboard = Clipboard::getInstance();
    ASSERT_EQ (clipboard->getNumEntries(), 1);
    EXPECT_TRUE (clipboard->getEntry (0)->hasTagName ("AUDIOCOMP"));
    EXPECT_EQ (clipboard->getEntry (0)->getStringAttribute ("name"), "Audio Comp");
    ASSERT_NE (clipboard->getEntry (0)->getChildByName ("TAKE"), nullptr);

    const int takesBefore = comps->getTakesTree().getNumChildren();
    EXPECT_TRUE (TakesButton::pasteCompFromClipboard (*wave));
    EXPECT_TRUE (wave->isCurrentTakeComp());
    // Only demands that no take was lost; the exact number is left open.
    EXPECT_GE (comps->getTakesTree().getNumChildren(), takesBefore);
    // A paste that works shows no message, which also means that the warning found further down
    // comes from the bad entry.
    EXPECT_TRUE (services.getShownItems().empty());

    // An entry without a TAKE changes nothing and says so.
    clipboard->clear();
    clipboard->addEntry (*juce::parseXML ("<AUDIOCOMP name=\"Audio Comp\"><SECTION/></AUDIOCOMP>"));
    // The whole tree is kept as text, so a changed take would be noticed as well as an added or
    // removed one.
    const auto takesNow = comps->getTakesTree().toXmlString();
    EXPECT_FALSE (TakesButton::pasteCompFromClipboard (*wave));
    EXPECT_EQ (comps->getTakesTree().toXmlString(), takesNow);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "warning");
    EXPECT_EQ (services.getShownItems().back().title, "Unable to Paste Comp");
}

TEST_F (AudioStripFadesAndTakesTest, AMenuAnsweredAfterItsClipWasDeletedDoesNothing)
{
    auto t1 = makeSine ("t1"), t2 = makeSine ("t2");
    auto takes = "<TAKES><TAKE mediaId=\"" + t1->getID().toString() + "\"/><TAKE mediaId=\"" + t2->getID().toString() + "\"/></TAKES>";
    openRows (row ("t", "<CLIP type=\"wave\" name=\"w\" start=\"0\" length=\"4\" source=\"" + t1->getID().toString()
                        + "\" mediaId=\"1234/w\">" + takes + "</CLIP>"));
    // The counted pointer keeps the clip alive after it has left its track, so its take can still
    // be read at the end.
    Clip::Ptr wave (clipNamed ("w"));
    auto* button = stripNamed ("w")->getTakesButton();
    ASSERT_NE (button, nullptr);

    MenuTimeServices menuServices;
    // The instance now points at a local object and must be put back before that goes out of
    // scope. Use EXPECT, not ASSERT, until then: an early return would leave the pointer dangling.
    auto* previous = ApplicationServices::setInstance (&menuServices);

    // Control: answered while the clip is there, the take changes.
    menuServices.addAnswer (2);
    // The click is delivered as a message, so the menu opens and is answered inside
    // deliverPendingMessages(). Answer 2 stands for take index 1.
    button->triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (wave->getCurrentTake(), 1);

    // The clip leaves its track while the menu is open: the answer does nothing.
    menuServices.whileOpen = [&] { wave->removeFromParentTrack(); };
    menuServices.addAnswer (1);
    button->triggerClick();
    deliverPendingMessages();
    // Shows that the menu did open and offered item 1. Otherwise the unchanged take below would
    // prove nothing.
    EXPECT_EQ (menuServices.getLastMenu().getAllItemIDs().contains (1), true);
    EXPECT_EQ (wave->getCurrentTake(), 1);

    ApplicationServices::setInstance (previous);
}

// Both limits are exclusive: the button needs more than 80 pixels of width and more than 40 of
// height, and the cases stand on either side of each.
TEST_F (AudioStripFadesAndTakesTest, TheMelodyneButtonShowsForModeFiveOnLargeEnoughStrips)
{
    auto sine = makeSine ("s");
    openRows (row ("t", waveClip ("a", sine, 0.0, 4.0, "elastiqueMode=\"5\"")));
    auto* clip = dynamic_cast<AudioClipBase*> (clipNamed ("a"));
    ASSERT_NE (clip, nullptr);

    // The rest of the test needs the Melodyne mode, so it is set here if the clip's XML did not
    // lead to it.
    if (! clip->isUsingMelodyne())
        clip->setTimeStretchMode (TimeStretcher::melodyne);

    // A strip of the test's own, outside the edit window, so that no layout of the window changes
    // the sizes set below.
    AudioStripBase strip (*clip, *selection);

    struct Case { int width, height; bool shown; };
    // The last case must stay one that shows the button: the click and the bounds check below use
    // the strip at 300 by 60.
    const Case cases[] = { { 81, 41, true }, { 80, 41, false }, { 81, 40, false }, { 300, 60, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        strip.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (strip.getMelodyneButton() != nullptr, c.shown);
    }

    // Without an ARA player a click opens nothing (and does not fail).
    strip.getMelodyneButton()->triggerClick();
    deliverPendingMessages();
    // At a width of 300 the button takes the middle third, from 100 to 200.
    EXPECT_EQ (strip.getMelodyneButton()->getBounds(), juce::Rectangle<int> (100, 22, 100, 16));

    clip->setTimeStretchMode (TimeStretcher::disabled);
    // One pixel taller than before, because setting equal bounds would not lay the strip out again
    // and the old button would stay.
    strip.setBounds (0, 0, 300, 61);
    EXPECT_EQ (strip.getMelodyneButton(), nullptr);
}
