/*
 * Tests the safe record dialog from the inside out. The static functions are checked first, for
 * which key stops a take and which key the message names. Then key presses are handed directly to
 * a dialog working on a transport with a fake audio card, and finally a real press is sent through
 * the X server with xdotool. The stop key comes from the application services, so some tests
 * install services of their own, and the fixture provides the armed input without which there
 * would be no take.
 */
#include "../../fervaline_engine/model/fervaline_EditTestSupport.h"
#include "../../fervaline_engine/playback/fervaline_TransportTestSupport.h"

#include "misc/SafeRecordDialog.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    using juce::KeyPress;
    using juce::ModifierKeys;

    constexpr int ctrl = ModifierKeys::ctrlModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;

    /** Services whose key mapping assigns fixed keys to "stopSafeRecord". */
    struct ServicesWithStopKeys  : public HeadlessApplicationServices
    {
        // Other commands get an empty list, so a lookup under a wrong name falls back to
        // Ctrl+Shift+S and fails the tests.
        juce::StringArray getKeyPressesForCommand (const juce::String& name) override
        {
            return name == "stopSafeRecord" ? keys : juce::StringArray();
        }

        juce::StringArray keys;
    };

    /** Installs services for the life of a test. */
    struct ScopedServices
    {
        // Must be declared after the services it installs: it is then destroyed before them, and
        // the global pointer never refers to a dead object.
        explicit ScopedServices (ApplicationServices& s) : previous (ApplicationServices::setInstance (&s)) {}
        ~ScopedServices()   { ApplicationServices::setInstance (previous); }

        ApplicationServices* previous;
    };

    // True only for exit code 0; a program that cannot be started or is still running after 10
    // seconds counts as a failure. The call blocks the message loop, so key presses sent this way
    // are handled when the caller pumps afterwards.
    bool runsCleanly (const juce::String& commandLine)
    {
        juce::ChildProcess process;

        if (! process.start (commandLine))
            return false;

        if (! process.waitForProcessToFinish (10000))
        {
            process.kill();
            return false;
        }

        return process.getExitCode() == 0;
    }
}

class SafeRecordDialogTest  : public fervaline_test::EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        // The card comes before the Edit because an input can only be armed on a device that
        // exists.
        card = std::make_unique<fervaline_test::ScopedFakeAudioCard>();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>", projectNumber, 0);
        // A fatal failure in SetUp skips the test body, while TearDown still runs.
        ASSERT_NE (fervaline_test::armTestInput (*edit), nullptr) << "a take needs an armed input";
    }

    void TearDown() override
    {
        // The Edit goes first, as it uses the devices of the fake card.
        edit = nullptr;
        card.reset();

        // Asks for an existing manager only, so that cleaning up does not create one.
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            dm->clearAllDevices();

        EditTest::TearDown();
    }

    // A take needs an open device and an armed input.
    std::unique_ptr<fervaline_test::ScopedFakeAudioCard> card;

    TransportControl& transport()   { return edit->getTransport(); }

    std::unique_ptr<Edit> edit;
};

TEST_F (SafeRecordDialogTest, StopKeyIsCtrlShiftSUntilAKeyIsAssignedAndThenOnlyThatKey)
{
    const KeyPress ctrlF5 (KeyPress::F5Key, ModifierKeys (ctrl), 0);
    // JUCE compares text characters only if both are set. This key therefore matches a press with
    // character 0 but not one with 'x'.
    const KeyPress ctrlT (KeyPress ('t', ModifierKeys (ctrl), 't'));

    struct Case
    {
        const char* name;
        juce::Array<KeyPress> assigned;
        KeyPress pressed;
        bool stops;
    };

    // The two kinds of key treat modifiers differently. The built-in key needs Ctrl and Shift and
    // tolerates Alt as well, while an assigned key must match exactly: with Ctrl+F5 assigned,
    // Ctrl+Shift+F5 does nothing. Letter codes compare without regard to case, so 'T' matches an
    // assigned 't'.
    const Case cases[] = {
        { "none assigned: Ctrl+S",              {},         KeyPress ('S', ModifierKeys (ctrl), 0),                 false },
        { "none assigned: Ctrl+Shift+S",        {},         KeyPress ('S', ModifierKeys (ctrl | shift), 0),         true },
        { "none assigned: lower-case s",        {},         KeyPress ('s', ModifierKeys (ctrl | shift), 's'),       true },
        { "none assigned: Ctrl+Shift+Alt+S",    {},         KeyPress ('S', ModifierKeys (ctrl | shift | alt), 0),   true },
        { "none assigned: Shift+S",             {},         KeyPress ('S', ModifierKeys (shift), 'S'),              false },
        { "none assigned: Space",               {},         KeyPress (KeyPress::spaceKey, ModifierKeys(), ' '),     false },
        { "assigned Ctrl+F5: Ctrl+F5",          { ctrlF5 }, KeyPress (KeyPress::F5Key, ModifierKeys (ctrl), 0),     true },
        { "assigned Ctrl+F5: F5 alone",         { ctrlF5 }, KeyPress (KeyPress::F5Key),                             false },
        { "assigned Ctrl+F5: Ctrl+Shift+F5",    { ctrlF5 }, KeyPress (KeyPress::F5Key, ModifierKeys (ctrl | shift), 0), false },
        { "assigned Ctrl+F5: Ctrl+Shift+S",     { ctrlF5 }, KeyPress ('S', ModifierKeys (ctrl | shift), 0),         false },
        { "assigned Ctrl+t: upper-case code",   { ctrlT },  KeyPress ('T', ModifierKeys (ctrl), 0),                 true },
        { "assigned Ctrl+t: other character",   { ctrlT },  KeyPress ('t', ModifierKeys (ctrl), 'x'),               false },
        { "assigned Ctrl+t: other key",         { ctrlT },  KeyPress ('y', ModifierKeys (ctrl), 't'),               false },
        { "second of two assigned",             { ctrlF5, ctrlT }, KeyPress ('t', ModifierKeys (ctrl), 't'),        true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SafeRecordDialog::isStopKey (c.pressed, c.assigned), c.stops);
    }
}

TEST_F (SafeRecordDialogTest, TheMessageNamesTheFirstAssignedKeyOrCtrlShiftS)
{
    EXPECT_EQ (SafeRecordDialog::getMessageText(), "Safe Record: press Ctrl + Shift + S to stop");
    // An empty list is what selects the built-in key, in the message as well as in isStopKey.
    EXPECT_TRUE (SafeRecordDialog::getAssignedStopKeys().isEmpty());

    ServicesWithStopKeys services;
    ScopedServices installed (services);
    services.keys = { "ctrl + F5", "shift + R" };

    // The message repeats the first assignment as it is written in the mapping, though every
    // assigned key stops the take.
    EXPECT_EQ (SafeRecordDialog::getMessageText(), "Safe Record: press ctrl + F5 to stop");
    EXPECT_EQ (SafeRecordDialog::getAssignedStopKeys(),
               (juce::Array<KeyPress> { KeyPress (KeyPress::F5Key, ModifierKeys (ctrl), 0),
                                        KeyPress ('R', ModifierKeys (shift), 0) }));
}

TEST_F (SafeRecordDialogTest, EveryKeyIsSwallowedAndOnlyTheStopKeyStopsAPlayingTransport)
{
    // The dialog is never launched here; keyPressed is called directly, so neither a window nor
    // the keyboard focus plays a part.
    SafeRecordDialog dialog (transport());

    struct Case { const char* name; bool playing; KeyPress pressed; bool playingAfter; };

    // The last row shows that the stop key does not act as a toggle: on a stopped transport it is
    // swallowed and starts nothing.
    const Case cases[] = {
        { "Space while recording",          true,  KeyPress (KeyPress::spaceKey, ModifierKeys(), ' '),   true },
        { "Escape while recording",         true,  KeyPress (KeyPress::escapeKey),                      true },
        { "Ctrl+S while recording",         true,  KeyPress ('S', ModifierKeys (ctrl), 0),               true },
        { "Ctrl+Shift+S while recording",   true,  KeyPress ('S', ModifierKeys (ctrl | shift), 0),       false },
        { "Ctrl+Shift+S while stopped",     false, KeyPress ('S', ModifierKeys (ctrl | shift), 0),       false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The rows share one transport, so each sets the state it needs and does not rely on what
        // the row before left behind.
        if (c.playing)
            transport().record (false);
        else
            transport().stop ({});

        // Without this check a recording that failed to start would look like one that the key had
        // stopped.
        ASSERT_EQ (transport().isPlaying(), c.playing);
        EXPECT_TRUE (dialog.keyPressed (c.pressed));
        EXPECT_EQ (transport().isPlaying(), c.playingAfter);
    }

    // An assigned key replaces Ctrl+Shift+S.
    ServicesWithStopKeys services;
    // The dialog already exists at this point, so the checks below also show that the assigned
    // keys are looked up at each press and not kept from its construction.
    ScopedServices installed (services);
    services.keys = { "ctrl + F5" };
    transport().record (false);

    EXPECT_TRUE (dialog.keyPressed (KeyPress ('S', ModifierKeys (ctrl | shift), 0)));
    EXPECT_TRUE (transport().isPlaying());
    EXPECT_TRUE (dialog.keyPressed (KeyPress (KeyPress::F5Key, ModifierKeys (ctrl), 0)));
    EXPECT_FALSE (transport().isPlaying());
}

TEST_F (SafeRecordDialogTest, ARealCtrlShiftSPressStopsAPlayingTransport)
{
    // scripts/test starts Xvfb and installs xdotool: without them the run is broken, not skipped.
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs an X display (scripts/test starts Xvfb)";
    ASSERT_TRUE (runsCleanly ("xdotool version")) << "needs xdotool (scripts/install-deps)";

    transport().record (false);
    auto dialog = SafeRecordDialog::launch (transport());
    ASSERT_NE (dialog, nullptr);
    // The native window handle used below can only be read once the dialog has a peer.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return dialog->isShowing() && dialog->getPeer() != nullptr; }));

    // No window manager runs under Xvfb: the dialog is given the X focus in the same xdotool run
    // as the press, and the press is repeated while a test in another process took the focus away.
    auto windowId = juce::String ((juce::pointer_sized_uint) dialog->getPeer()->getNativeHandle());
    // --sync makes xdotool wait until the window has the focus, so the key that follows in the
    // same run goes to the dialog.
    auto pressInDialog = [&] (const char* keys)
    {
        return runsCleanly ("xdotool windowfocus --sync " + windowId + " key " + keys);
    };

    // A stray key first: it is swallowed and the take goes on.
    EXPECT_TRUE (pressInDialog ("space"));
    fervaline_test::pumpFor (300);     // fixed: the take must go on
    EXPECT_TRUE (transport().isPlaying());

    // Makes at most five presses, waiting up to a second after each, and ends as soon as the
    // transport has stopped. The result of a single press is ignored, since the check after the
    // loop decides.
    for (int attempt = 0; attempt < 5 && transport().isPlaying(); ++attempt)
    {
        pressInDialog ("ctrl+shift+s");
        fervaline_test::pumpUntil ([&] { return ! transport().isPlaying(); }, 1000);
    }

    EXPECT_FALSE (transport().isPlaying());

    dialog->exitModalState (0);
    // The dialog is deleted from the message loop after its modal state ends, and the pointer
    // returned by launch then turns null by itself.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return dialog == nullptr; }));
}
