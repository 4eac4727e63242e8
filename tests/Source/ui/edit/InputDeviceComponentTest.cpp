#include "EditWindowTestFixture.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/HeaderChildPicture.h"
#include "ui/edit/InputDeviceComponent.h"
#include "ui/edit/InputDeviceRecButton.h"
#include "ui/edit/TrackComponent.h"
#include "ui/MidiLearnOverlay.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/meters/HorizontalLevelMeterComp.h"
#include "ui/meters/LevelMeterComponentManager.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;

namespace
{
    //==============================================================================
    /** Three tracks in a window over an Edit that plays on a fake card, with three machine
        inputs "Input 1" .. "Input 3" (mono, on channel 0) enabled. */
    class InputBlockTest  : public fervaline_test::EditWindowTest
    {
    protected:
        void SetUp() override
        {
            EditWindowTest::SetUp();
            cleanup = std::make_unique<fervaline_test::ScopedDeviceListCleanup>();
            card = std::make_unique<fervaline_test::ScopedFakeAudioCard>();

            for (int i = 1; i <= 3; ++i)
            {
                auto name = "Input " + juce::String (i);
                auto* d = DeviceManager::getInstance()->addWaveInputDevice (
                              std::make_unique<fervaline_test::TransportTestInput> (name, name, InputDevice::waveDevice, 0, -1));
                d->setEnabled (true);
                devices.add (d);
            }

            fervaline_test::deliverPendingMessages();
        }

        void TearDown() override
        {
            window = nullptr;
            selection = nullptr;
            edit = nullptr;
            card = nullptr;
            cleanup = nullptr;
            EditWindowTest::TearDown();
        }

        void openPlayable (const juce::String& tracks)
        {
            edit = openEdit ("<EDIT>" + tracks + "</EDIT>", fervaline_test::EditWindowTest::projectNumber, 0);
            auto& v = edit->getViewState();
            v.viewLeft = 0.0;
            v.viewRight = 10.0;
            ASSERT_TRUE (fervaline_test::pumpUntil ([&] { edit->getTransport().makeContextIfNeeded();
                                                           return edit->getTransport().isPlaybackContextAllocated(); }, 5000));
            // The Edit gives each track an input of its own when it opens; the tests start bare.
            for (auto* instance : edit->getAllInputDevices())
                instance->removeFromAllTracks();

            selection = std::make_unique<SelectionManager>();
            selection->setEditViewState (&v, edit.get());
            window = std::make_unique<StripWindow> (v, edit->getTransport(), *selection);
            window->setBounds (0, 0, 1000, 600);
            update();
        }

        void openThree (int maxInputs = 1)
        {
            const auto attributes = "height=\"60\" maxInputs=\"" + juce::String (maxInputs) + "\"";
            openPlayable (track ("a", {}, attributes) + track ("b", {}, attributes) + track ("c", {}, attributes));
        }

        AudioTrack* audio (int i) const                 { return collectAudioTracks (*edit)[i]; }
        InputDeviceInstance* instance (int i) const     { return edit->getCurrentInstanceForInputDevice (devices[i]); }

        InputDeviceComponent& block (int trackIndex, int slot = 0)
        {
            auto* row = stack().findTrackComponentFor (audio (trackIndex));
            auto* b = dynamic_cast<InputDeviceComponent*> (row->getInputComponent (slot));
            jassert (b != nullptr);
            return *b;
        }

        /** Which input sits in each track's slot 0 ("-" for none). */
        juce::String slots() const
        {
            juce::StringArray s;

            for (auto* t : collectAudioTracks (*edit))
                s.add (t->getInputDevice (0) != nullptr ? t->getInputDevice (0)->getName() : juce::String ("-"));

            return s.joinIntoString (",");
        }

        /** The stack painted into an image, with the header's kept pictures allowed or not. */
        juce::Image paintStack (bool keeping)
        {
            HeaderChildPicture::setPicturesAllowed (keeping);
            auto image = fervaline_test::paintToImage (stack());
            HeaderChildPicture::setPicturesAllowed (true);
            return image;
        }

        struct PictureChange { const char* change; std::function<void()> apply; };

        /** Before and after each change a paint from kept pictures shows what a fresh paint
            shows, with every picture kept before it (isKept of tracks 0 to 2), and the change
            shows (a stale picture would differ from the fresh paint); switched off, track 1's
            picture is dropped. */
        void expectKeptPicturesShowFreshPaints (std::initializer_list<PictureChange> changes,
                                                const std::function<bool (int)>& isKept)
        {
            for (auto& c : changes)
            {
                SCOPED_TRACE (c.change);
                // A fresh paint drops the pictures; the two paints after it make them and copy them.
                const auto freshBefore = paintStack (false);
                paintStack (true);
                const auto before = paintStack (true);
                EXPECT_TRUE (isKept (0) && isKept (1) && isKept (2));
                EXPECT_EQ (fervaline_test::countDifferingPixels (before, freshBefore), 0);

                c.apply();
                const auto kept = paintStack (true);
                const auto fresh = paintStack (false);
                EXPECT_EQ (fervaline_test::countDifferingPixels (kept, fresh), 0);

                if (juce::String (c.change) != "nothing")
                {
                    EXPECT_GT (fervaline_test::countDifferingPixels (before, fresh), 0);
                }
            }

            paintStack (true);
            paintStack (true);
            EXPECT_TRUE (isKept (1));
            paintStack (false);
            EXPECT_FALSE (isKept (1));
        }

        int numMenus() const
        {
            int n = 0;

            for (auto& item : services.getShownItems())
                n += item.kind == "menu";

            return n;
        }

        juce::Array<InputDevice*> devices;
        std::unique_ptr<fervaline_test::ScopedDeviceListCleanup> cleanup;
        std::unique_ptr<fervaline_test::ScopedFakeAudioCard> card;
    };
}

//==============================================================================
TEST (InputDeviceDisplayText, NarrowBlocksShowOnlyTheDigitsOfTheName)
{
    struct Case { const char* name; int buttonX; const char* expected; };
    const Case cases[] = {
        { "Input 3", 19, "3" },
        { "Input 3", 20, "Input 3" },
        { "Mic", 5, "Mic" },
        { "In 1/2", 0, "12" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (InputDeviceComponent::getDisplayTextFor (c.name, c.buttonX), c.expected);
    }
}

// The block names its input, offers "Record" in its menu while it is 20 pixels high or less,
// and a narrow one shows only the input's number.
TEST_F (InputBlockTest, TheBlockNamesItsInputAndALowOneOffersRecordInItsMenu)
{
    openThree();
    instance (2)->setTargetTrack (audio (0), 0);
    auto& b = block (0);
    b.update();
    EXPECT_EQ (b.getName(), "Input 3");
    EXPECT_TRUE (b.getRecordButton().isVisible());
    EXPECT_NE (b.getLevelMeter(), nullptr);

    for (int h : { 20, 21 })
    {
        SCOPED_TRACE (h);
        b.setSize (80, h);
        EXPECT_EQ (b.createInputMenu().findTextForID (1003).isNotEmpty(), h <= 20);
    }

    b.setSize (30, 20);   // the button (14 px) starts at x 16
    EXPECT_EQ (b.getDisplayText(), "3");
    b.setSize (80, 20);
    EXPECT_EQ (b.getDisplayText(), "Input 3");

    // The menu: no input, the machine's inputs (this one ticked), the tracks, the slot count.
    EXPECT_EQ (b.createInputMenu().describe(),
               "Record [1003]\n---\n<No input> [1000]\n---\nInput 1 [1]\nInput 2 [2]\nInput 3 [3] (ticked)\n"
               "Audio Tracks >\n  2. b [5001]\n  3. c [5002]\n---\nMIDI Tracks >\n  2. b [6001]\n  3. c [6002]\n---\n"
               "Number of inputs >\n  1 [4001] (ticked)\n  2 [4002]\n  3 [4003]\n  4 [4004]\n---\n"
               "Assign all inputs to consecutive tracks [1001]\nEnable/Disable all devices for recording [1002]\n");
}

// A block keeps its text laid out between paints: a new input or a new width shows as a block
// made afresh for the same slot draws it.
TEST_F (InputBlockTest, TheBlocksTextFollowsItsInputAndItsWidth)
{
    openThree();
    instance (2)->setTargetTrack (audio (0), 0);
    auto& b = block (0);
    b.setSize (80, 20);
    b.update();
    const auto first = fervaline_test::paintToImage (b);

    auto matchesAFreshBlock = [&]
    {
        InputDeviceComponent fresh (*edit, *selection, *stack().findTrackComponentFor (audio (0)), 0);
        fresh.setSize (b.getWidth(), b.getHeight());
        fresh.update();
        EXPECT_EQ (fresh.getDisplayText(), b.getDisplayText());
        return fervaline_test::countDifferingPixels (fervaline_test::paintToImage (fresh), fervaline_test::paintToImage (b)) == 0;
    };

    instance (2)->removeFromAllTracks();
    instance (0)->setTargetTrack (audio (0), 0);
    b.update();
    EXPECT_EQ (b.getDisplayText(), "Input 1");
    EXPECT_GT (fervaline_test::countDifferingPixels (first, fervaline_test::paintToImage (b)), 0);
    EXPECT_TRUE (matchesAFreshBlock());

    b.setSize (30, 20);
    EXPECT_EQ (b.getDisplayText(), "1");
    EXPECT_TRUE (matchesAFreshBlock());
}

// The first left click on an input only selects its device; a second opens the menu; a right
// click opens it at once; a block without an input opens it on the first click.
TEST_F (InputBlockTest, TheFirstClickSelectsTheSecondOpensTheMenuAndARightClickOpensItAtOnce)
{
    openThree();
    instance (0)->setTargetTrack (audio (0), 0);
    auto& b = block (0);
    b.update();
    b.setSize (80, 30);
    fervaline_test::MouseDriver mouse (b, &services);

    mouse.click ({ 10.0f, 10.0f });
    fervaline_test::deliverPendingMessages();
    EXPECT_TRUE (selection->isSelected (devices[0]));
    EXPECT_EQ (numMenus(), 0);

    services.addAnswer (0);
    mouse.click ({ 10.0f, 10.0f });
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (numMenus(), 1);

    selection->deselectAll();
    services.addAnswer (0);
    mouse.click ({ 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (numMenus(), 2);

    auto& empty = block (1);
    empty.setSize (80, 30);
    services.addAnswer (0);
    fervaline_test::MouseDriver (empty, &services).click ({ 10.0f, 10.0f });
    fervaline_test::deliverPendingMessages();
    EXPECT_EQ (numMenus(), 3);
}

// Choices of the menu: a machine input moves to this block's slot (leaving the track it was
// on); the ticked entry changes nothing; "no input" empties the slot.
TEST_F (InputBlockTest, ChoosingAnInputMovesItHereAndTheTickedOneChangesNothing)
{
    openThree();
    instance (1)->setTargetTrack (audio (1), 0);
    EXPECT_EQ (slots(), "-,Input 2,-");

    block (0).handleMenuResult (2);
    EXPECT_EQ (slots(), "Input 2,-,-");
    EXPECT_TRUE (selection->isSelected (devices[1]));

    const auto before = edit->state.toXmlString();
    block (0).createInputMenu();
    block (0).handleMenuResult (2);
    EXPECT_EQ (edit->state.toXmlString(), before);

    block (0).handleMenuResult (1000);
    EXPECT_EQ (slots(), "-,-,-");

    // The slot count.
    block (0).handleMenuResult (4003);
    EXPECT_EQ (audio (0)->getMaxNumOfInputs(), 3);
    EXPECT_EQ (stack().findTrackComponentFor (audio (0))->getNumInputComponents(), 3);
}

// "Assign all inputs to consecutive tracks" from the last audio track gives it the first input
// and leaves the others without a track; from the first, each track gets one.
TEST_F (InputBlockTest, AssignAllFromTheLastTrackGivesItTheFirstInputAndTheRestNone)
{
    openThree();
    instance (2)->setTargetTrack (audio (1), 0);

    block (2).handleMenuResult (1001);
    EXPECT_EQ (slots(), "-,-,Input 1");
    EXPECT_FALSE (instance (1)->isAssignedToTrack());
    EXPECT_FALSE (instance (2)->isAssignedToTrack());

    block (0).handleMenuResult (1001);
    EXPECT_EQ (slots(), "Input 1,Input 2,Input 3");
}

// A track's own output cannot be its input; nor can the output of a track that this track
// already feeds (it would hear itself). The output of a track it does not feed can.
TEST_F (InputBlockTest, ATracksOwnOutputAndTheOutputOfATrackItFeedsAreRefused)
{
    openThree();
    audio (0)->getOutput().setOutputToTrack (audio (1));   // a feeds b
    auto warnings = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "warning" && item.title == "Can't add input!" && item.text == "You can't add a track's output to its own input!";

        return n;
    };

    block (0).handleMenuResult (5000);   // a's own output
    EXPECT_EQ (warnings(), 1);
    EXPECT_EQ (audio (0)->getInputDevice (0), nullptr);

    block (0).handleMenuResult (5001);   // b's output into a, which feeds b: a loop
    EXPECT_EQ (warnings(), 2);
    EXPECT_EQ (audio (0)->getInputDevice (0), nullptr);

    block (2).handleMenuResult (5001);   // b's output into c: fine
    EXPECT_EQ (warnings(), 2);
    EXPECT_EQ (audio (2)->getInputDevice (0), &audio (1)->getWaveInputDevice());
    EXPECT_EQ (block (2).getName(), audio (1)->getWaveInputDevice().getAlias() + " (A)");

    // Assign-all skips a's own output for a.
    block (0).handleMenuResult (1001);
    EXPECT_NE (audio (0)->getInputDevice (0), &audio (0)->getWaveInputDevice());
}

// Choosing a track's output for one block leaves the other inputs armed as they were.
TEST_F (InputBlockTest, ChoosingATrackOutputKeepsTheOtherInputsArmed)
{
    openThree();
    instance (0)->setTargetTrack (audio (0), 0);
    instance (0)->setRecordingEnabled (true, true);
    instance (1)->setTargetTrack (audio (2), 0);

    block (1).handleMenuResult (5002);   // c's output into b
    EXPECT_EQ (audio (1)->getInputDevice (0), &audio (2)->getWaveInputDevice());
    ASSERT_NE (instance (0), nullptr);
    EXPECT_TRUE (instance (0)->isRecordingEnabled());
    EXPECT_FALSE (instance (1)->isRecordingEnabled());
}

// The arm button arms the input, the Edit's input state says so (what a save writes), the
// button turns red; a second click disarms.
TEST_F (InputBlockTest, TheArmButtonArmsTheInputAndTheEditKeepsIt)
{
    openThree();
    instance (0)->setTargetTrack (audio (0), 0);
    auto& b = block (0);
    b.update();
    b.setSize (80, 30);
    auto& button = b.getRecordButton();
    auto centre = [&] { return fervaline_test::paintToImage (button).getPixelAt (button.getWidth() / 2 - 6, button.getHeight() / 2 + 4); };
    const auto off = centre();

    fervaline_test::MouseDriver (button, &services).click ({ 5.0f, 10.0f });
    EXPECT_TRUE (instance (0)->isRecordingEnabled());
    EXPECT_TRUE (button.getToggleState());

    auto armedInState = [&]
    {
        auto devicesState = edit->state.getChildWithName (IDs::DEVICESEX);

        for (auto d : devicesState)
            if (d.getProperty (IDs::name).toString() == "Input 1")
                return (bool) d.getProperty (IDs::armed);

        return false;
    };

    EXPECT_TRUE (armedInState());
    const auto on = centre();
    EXPECT_GT (on.getRed(), on.getGreen() + 80) << on.toDisplayString (true);
    EXPECT_LT (off.getRed(), off.getGreen() + 80) << "the control: unarmed, the button is light";

    fervaline_test::MouseDriver (button, &services).click ({ 5.0f, 10.0f });
    EXPECT_FALSE (instance (0)->isRecordingEnabled());
    EXPECT_FALSE (armedInState());
}

// An inputs preset of three entries dropped on the second block of a two-slot track makes it
// three slots and fills them from slot 0. A longer preset fills at most the four slots a track
// has, and an entry naming no device leaves its slot alone.
TEST_F (InputBlockTest, AThreeEntryInputsPresetFillsTheTracksSlotsFromTheFirst)
{
    openThree (2);

    auto presetDrag = [] (juce::StringArray names)
    {
        juce::ValueTree preset (IDs::PRESET), inputs (IDs::INPUTS);
        preset.appendChild (inputs, nullptr);

        for (auto& name : names)
        {
            juce::ValueTree entry ("INPUT");
            entry.setProperty (IDs::name, name, nullptr);
            inputs.appendChild (entry, nullptr);
        }

        return juce::DragAndDropTarget::SourceDetails { juce::var (new ReferenceCountedValueTree (preset)), nullptr, { 2, 2 } };
    };

    auto drop = [] (InputDeviceComponent& target, const juce::DragAndDropTarget::SourceDetails& drag)
    {
        ASSERT_TRUE (target.isInterestedInDragSource (drag));
        target.itemDragEnter (drag);
        target.itemDropped (drag);
    };

    juce::ValueTree other ("SOMETHING");
    EXPECT_FALSE (block (0, 1).isInterestedInDragSource ({ juce::var (new ReferenceCountedValueTree (other)), nullptr, {} }));

    drop (block (0, 1), presetDrag ({ "Input 3", "Input 1", "Input 2" }));
    EXPECT_EQ (audio (0)->getMaxNumOfInputs(), 3);
    EXPECT_EQ (stack().findTrackComponentFor (audio (0))->getNumInputComponents(), 3);
    EXPECT_EQ (audio (0)->getInputDevice (0), devices[2]);
    EXPECT_EQ (audio (0)->getInputDevice (1), devices[0]);
    EXPECT_EQ (audio (0)->getInputDevice (2), devices[1]);

    drop (block (1), presetDrag ({ "Nothing", "Input 1", "Input 2", "Input 3", "Input 1", "Input 2" }));
    EXPECT_EQ (audio (1)->getMaxNumOfInputs(), 4);
    EXPECT_EQ (audio (1)->getInputDevice (0), nullptr);
    EXPECT_EQ (audio (1)->getInputDevice (1), devices[0]);
    EXPECT_EQ (audio (1)->getInputDevice (3), devices[2]);
}

// The arm button is MIDI-learnable as "Arm" (1300), named after its track.
TEST_F (InputBlockTest, TheArmButtonLearnsAsArmOfItsTrack)
{
    openThree();
    auto& button = block (1).getRecordButton();
    ASSERT_EQ (button.getEntries().size(), 1);
    EXPECT_EQ (button.getEntries()[0].actionID, 1300);
    EXPECT_EQ (button.getEntries()[0].name, "Arm");
    EXPECT_EQ (button.getTrack(), audio (1));
    EXPECT_EQ (button.getAssignableName(), MidiLearnOverlay::getTrackPrefix (*audio (1)) + "Arm");
    EXPECT_NE (MidiLearnOverlay::getTrackPrefix (*audio (1)), MidiLearnOverlay::getTrackPrefix (*audio (0)));
}

// A block whose device went while its menu was open: the answer picks nothing (rather than the
// device that moved into its place in the list).
TEST_F (InputBlockTest, AnAnswerForADeviceThatWentMeanwhileChoosesNothing)
{
    openThree();
    auto& b = block (0);
    b.createInputMenu();   // lists Input 1 .. 3 as 1 .. 3

    // Input 2 goes; the context's list now has Input 3 second.
    devices[1]->setEnabled (false);
    { EditPlaybackContext::DeviceListReleaseScope rebuild (*edit->getCurrentPlaybackContext(), true); }
    ASSERT_EQ (edit->getCurrentInstanceForInputDevice (devices[1]), nullptr);

    b.handleMenuResult (2);
    EXPECT_EQ (slots(), "-,-,-") << "the disabled device is not assigned";

    b.createInputMenu();   // the control: a fresh menu lists Input 3 second
    b.handleMenuResult (2);
    EXPECT_EQ (slots(), "Input 3,-,-");
}

// The block's meter shows what its input hears: a level fed into the device's measurer turns
// the bar's pixels green after the meters' refresh.
TEST_F (InputBlockTest, TheBlocksMeterShowsItsInputsLevel)
{
    openThree();
    instance (0)->setTargetTrack (audio (0), 0);
    auto& b = block (0);
    b.update();
    b.setSize (100, 40);
    auto* meter = b.getLevelMeter();
    ASSERT_NE (meter, nullptr);
    ASSERT_TRUE (meter->isVisible());

    auto barPixel = [&]
    {
        LevelMeterComponentManager::getInstance()->refreshAllMeters();
        auto image = fervaline_test::paintToImage (b);

        // Two fifths along the bar: silence leaves it dark, half scale (-6 dB) passes it.
        return image.getPixelAt (meter->getX() + meter->getWidth() * 2 / 5, meter->getBounds().getCentreY());
    };

    auto isGreen = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 60 && c.getGreen() > 120; };
    EXPECT_FALSE (isGreen (barPixel())) << "the control: silence shows no bar";

    juce::AudioBuffer<float> half (1, 512);

    for (int i = 0; i < half.getNumSamples(); ++i)
        half.setSample (0, i, (i % 2) == 0 ? 0.5f : -0.5f);

    devices[0]->getLevelMeasurer().processBuffer (half, 0, half.getNumSamples());
    EXPECT_TRUE (isGreen (barPixel())) << barPixel().toDisplayString (true);
}

// A move of 4 pixels starts no "move input" drag; 5 pixels do, and only with an input there.
TEST_F (InputBlockTest, AFourPixelDragStartsNothingAndFivePixelsStartAMove)
{
    openThree();
    instance (0)->setTargetTrack (audio (0), 0);
    block (0).update();

    struct Case { int track; float distance; bool starts; };
    const Case cases[] = { { 0, 4.0f, false }, { 0, 5.0f, true }, { 1, 8.0f, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " by " + juce::String (c.distance));
        auto& b = block (c.track);
        b.setSize (80, 30);
        fervaline_test::MouseDriver mouse (b, &services);
        services.addAnswer (0);
        mouse.down ({ 10.0f, 10.0f });
        mouse.drag ({ 10.0f + c.distance, 10.0f });
        EXPECT_EQ (b.hasStartedDrag(), c.starts);
        mouse.up ({ 10.0f + c.distance, 10.0f });
        fervaline_test::deliverPendingMessages();
    }
}

// The view's inputsVisible shows and hides every row's input blocks.
TEST_F (InputBlockTest, TheViewsInputsSwitchShowsAndHidesTheBlocks)
{
    openThree();
    EXPECT_TRUE (block (0).isVisible());

    edit->getViewState().inputsVisible = false;
    update();
    EXPECT_FALSE (block (0).isVisible());
    EXPECT_FALSE (block (2).isVisible());

    edit->getViewState().inputsVisible = true;
    update();
    EXPECT_TRUE (block (2).isVisible());
}

// "Enable/Disable all devices for recording" runs the command of that name: every input on a
// track is armed (none was before), and the item shows the command's key.
TEST_F (InputBlockTest, TheArmAllItemRunsTheCommandThatArmsEveryInput)
{
    FervalineCommandManager commands;
    commands.registerBuiltInCommands();
    openThree();
    services.setActiveEdit (edit.get());

    for (int i = 0; i < 3; ++i)
        instance (i)->setTargetTrack (audio (i), 0);

    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE (instance (i)->isRecordingEnabled());

    auto keys = commands.getShortcutText (BuiltInCommandTable::IDs::armOrDisarmAllInputs);
    ASSERT_TRUE (keys.isNotEmpty());
    EXPECT_TRUE (block (0).createInputMenu().findTextForID (1002).endsWith (keys));

    block (0).handleMenuResult (1002);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (instance (i)->isRecordingEnabled()) << i;

    services.setActiveEdit (nullptr);
}

//==============================================================================
// A block's kept picture (made over its row's backdrop) shows what a fresh paint shows, and a
// change of the block, of its arm button (painted live over the picture), of what it shows or
// of the row's backdrop shows at the next paint.
TEST_F (InputBlockTest, AKeptBlockPictureShowsWhatAFreshPaintShows)
{
    // Low rows, as a big arrangement shows them: the block lies beside the name.
    const juce::String low ("height=\"13\"");
    openPlayable (track ("a", {}, low) + track ("b", {}, low) + track ("c", {}, low));
    const auto lowDetailBefore = FervalineLookAndFeel::renderLowDetail;
    DarkLookAndFeel dark;
    stack().setLookAndFeel (&dark);
    instance (2)->setTargetTrack (audio (2), 0);
    block (2).update();
    update();

    auto isKept = [&] (int trackIndex)
    {
        auto* picture = dynamic_cast<HeaderChildPicture*> (block (trackIndex).getCachedComponentImage());
        return picture != nullptr && picture->isKept();
    };

    expectKeptPicturesShowFreshPaints ({
        { "nothing",               [] {} },
        { "the row's colour",      [&] { audio (0)->setColour (juce::Colour (0xff93d962)); } },
        { "an input is armed",     [&] { instance (2)->setRecordingEnabled (true, true); block (2).update(); } },
        { "an input comes",        [&] { instance (0)->setTargetTrack (audio (0), 0); block (0).update(); } },
        { "low detail",            [&] { FervalineLookAndFeel::renderLowDetail = ! lowDetailBefore; } },
        { "the input goes",        [&] { instance (0)->removeFromAllTracks(); block (0).update(); } },
        { "the row's height",      [&] { audio (0)->setHeight (20); update(); } },
    }, isKept);

    stack().setLookAndFeel (nullptr);
    FervalineLookAndFeel::renderLowDetail = lowDetailBefore;
}

// A row's kept name picture shows what a fresh paint shows, and a new name, a colour, a look or
// a height shows at the next paint.
TEST_F (InputBlockTest, AKeptNamePictureShowsWhatAFreshPaintShows)
{
    const juce::String low ("height=\"13\"");
    openPlayable (track ("a", {}, low) + track ("bass", {}, low) + track ("c", {}, low));
    const auto lowDetailBefore = FervalineLookAndFeel::renderLowDetail;
    DarkLookAndFeel dark;
    stack().setLookAndFeel (&dark);
    update();

    expectKeptPicturesShowFreshPaints ({
        { "nothing",            [] {} },
        { "a new name",         [&] { audio (1)->setName ("bass 2"); update(); } },
        { "letters swapped",    [&] { audio (1)->setName ("bsas 2"); update(); } },     // the same area
        { "letters past their boxes", [&] { audio (1)->setName ("jiffy fjord Wavy VA"); update(); } },
        { "the row's colour",   [&] { audio (1)->setColour (juce::Colour (0xff93d962)); } },
        { "low detail",         [&] { FervalineLookAndFeel::renderLowDetail = ! lowDetailBefore; } },
        { "the light look",     [&] { stack().setLookAndFeel (nullptr); } },
        { "the row's height",   [&] { audio (1)->setHeight (40); update(); } },
    }, [&] (int trackIndex) { return stack().findTrackComponentFor (audio (trackIndex))->getNamePicture().isKept(); });

    stack().setLookAndFeel (nullptr);
    FervalineLookAndFeel::renderLowDetail = lowDetailBefore;
}
