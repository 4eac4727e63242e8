/*
 * Checks the object that macro scripts call and the manager that runs a script for a command ID.
 * The first fixture registers a `MacroClass` in an engine of its own, evaluates short scripts and
 * judges them by the value returned or by the bubbles that the fixture's services recorded. The
 * second goes through the shared `MacrosManager`, by command ID or by script text, and compares
 * its action list with the built-in command table. Some state lives outside the fixtures, such as
 * the MIDI tool status and the manager's time limit, so the order of the steps within a test
 * matters.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_LogCapture.h"

#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/MacroClass.h"
#include "ui/macros/MacrosManager.h"
#include "ui/midi/MidiToolStatus.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
    /** The macro manager's object in a JavaScript engine of the test's own, without windows or
        an Edit: what a script gets when the program has nothing open. */
    class MacroClassTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            object = new MacrosManager::MacroClass();
            // Scripts reach the object by this global name. The fixture keeps its own counted
            // reference, so a test can call the very object that its scripts see.
            engine.registerNativeObject ("Fervaline", object.get());
        }

        // A failed script is recorded as a test failure along with its text, but the test goes on.
        // Scripts that are meant to fail therefore go to the engine directly. A call whose number
        // of values fits no map passes through here, so it must end as an ok result and not as a
        // script error.
        juce::var evaluate (const juce::String& code)
        {
            auto result = juce::Result::ok();
            auto value = engine.evaluate (code, &result);
            EXPECT_TRUE (result.wasOk()) << code << ": " << result.getErrorMessage();
            return value;
        }

        // Keeps the order of showing and leaves out items of other kinds, so comparing the whole
        // array checks the number of bubbles as well as their texts.
        juce::StringArray getBubbles() const
        {
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == "bubble")
                    texts.add (item.text);

            return texts;
        }

        ScriptEngine engine;
        juce::ReferenceCountedObjectPtr<MacrosManager::MacroClass> object;
    };
}

//==============================================================================
TEST_F (MacroClassTest, TheMapsHold143EntriesOf142NamesWithTheMidiEditorsInTheirPlaces)
{
    // Each entry pairs a map number with a name. A name held by two maps appears twice here but
    // once in the set, which is how 143 entries give 142 names.
    auto entries = object->getAllEntries();
    EXPECT_EQ (entries.size(), 143u);

    std::map<int, int> perMap;
    std::set<std::string> names;

    for (auto& [map, name] : entries)
    {
        ++perMap[map];
        names.insert (name);
    }

    EXPECT_EQ (names.size(), 142u);

    // The counts add up to 143. Comparing whole maps also catches a map number that is missing or
    // unexpected, which the total alone would not.
    const std::map<int, int> expected { { 1, 91 }, { 2, 4 }, { 3, 5 }, { 4, 3 }, { 5, 4 }, { 6, 4 }, { 7, 10 },
                                        { 8, 1 }, { 9, 1 }, { 10, 7 }, { 11, 6 }, { 12, 6 }, { 13, 1 } };
    EXPECT_EQ (perMap, expected);

    // The one name of two signatures; the MIDI editor's switches in map 1, its tool in map 9.
    for (auto& [map, name] : entries)
    {
        // These branches judge only the entries that are present; a lost name shows up in the
        // totals above.
        if (name == "mergeSelectedClips")
        {
            EXPECT_TRUE (map == 1 || map == 5);
        }

        if (name == "toggleMidiStepEntry" || name == "insertMidiStepRest")
        {
            EXPECT_EQ (map, 1);
        }

        if (name == "midiTool")
        {
            EXPECT_EQ (map, 9);
        }
    }

    EXPECT_EQ (object->countMapsHolding ("mergeSelectedClips"), 2);
    EXPECT_EQ (object->countMapsHolding ("flipScreens"), 1);
    // The lookup respects case: one small letter in place of a capital finds no map.
    EXPECT_EQ (object->countMapsHolding ("flipscreens"), 0);
}

TEST_F (MacroClassTest, ACallFindsItsMapByNameAndArgumentCount)
{
    // What each call leaves behind: the bubble it shows, or none when no map holds the name
    // for that many values (the action does not run).
    struct Case { const char* script; const char* bubble; };
    // Words given as values are matched exactly too: 'audio ' with its trailing space and 'Files'
    // with its capital are refused. In the row with `call`, the first value is the name and the
    // rest are its arguments, so 'showMessage' with one more value finds the one-value form and
    // shows "by call".
    const Case cases[] =
    {
        { "Fervaline.showMessage ('hello');",                     "hello" },    // map 7
        { "Fervaline.showMessage ('hello', 1);",                  nullptr },    // no map of two values
        { "Fervaline.showMessage();",                             nullptr },
        { "Fervaline.toggleVisibility ('Up');",                   "Unknown panel identifier" },
        { "Fervaline.toggleTransport ('audio ');",                "Unknown transport identifier" },
        { "Fervaline.showWindow ('colourEditor');",               "Unknown window identifier" },
        { "Fervaline.showSidePanel ('Files');",                   "Unknown panel identifier" },
        { "Fervaline.showSidePanel ('files');",                   nullptr },    // known: no edit window to show it in
        { "Fervaline.enableSearchLibrary ('loops', true);",       "Unknown library identifier" },  // map 8
        { "Fervaline.insertGlobalChange ('Tempo');",              "Unknown global change" },
        { "Fervaline.midiTool ('brush', true, 0);",               "Unknown MIDI tool" },           // map 9
        { "Fervaline.midiTool ('brush', true);",                  nullptr },    // three values only
        { "Fervaline.call ('showMessage', 'by call');",           "by call" },
        { "Fervaline.call (5, 'not a name');",                    nullptr },
        { "Fervaline.selectItem ('Up');",                         nullptr },    // unknown words are silent
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        // Shown items pile up across scripts, so without this a row expecting none would see the
        // bubble of the row before.
        services.clearShownItems();
        evaluate (c.script);

        auto bubbles = getBubbles();

        if (c.bubble == nullptr)
        {
            EXPECT_TRUE (bubbles.isEmpty()) << bubbles.joinIntoString (", ");
        }
        else
        {
            // An array of one text: a second bubble, even with the same words, fails the row.
            EXPECT_EQ (bubbles, juce::StringArray (c.bubble));
        }
    }
}

TEST_F (MacroClassTest, WithNothingOpenEveryResultIsItsRowsDefault)
{
    struct Case { const char* script; juce::var expected; };
    // A void `var` marks a call that gives no value at all, which differs from a call that answers
    // 0, false or an empty string.
    const Case cases[] =
    {
        { "Fervaline.getWindowTabIndex()",                  -1 },
        { "Fervaline.getTrackAreaHeight()",                 0 },
        { "Fervaline.getPosition ('cursor')",               0.0 },
        { "Fervaline.getPosition ('markOut')",              0.0 },
        { "Fervaline.isPluginSelectorVisible()",            false },
        { "Fervaline.isMute (1)",                           false },
        { "Fervaline.isSoloIsolate (1, 2, 3)",              false },
        { "Fervaline.getName (1)",                          juce::String() },
        { "Fervaline.startPlayback()",                      juce::var() },
        { "Fervaline.zoom (1, 1)",                          juce::var() },
        { "Fervaline.insertTrack ('audio')",                juce::var() },
        { "Fervaline.getEditElements ('track')",            juce::var() },
        { "Fervaline.insertPlugin (0, 'Master Mix', 0)",    juce::var() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        auto value = evaluate (c.script);
        // The kind is compared before the value because `equals` converts between types: an int 0
        // equals false, so a bool row answering 0 would pass on value alone. An int and a double
        // of the same value are not told apart.
        EXPECT_EQ (value.isVoid() || value.isUndefined(), c.expected.isVoid());
        EXPECT_EQ (value.isBool(), c.expected.isBool()) << "a bool row answered another kind of value";
        EXPECT_EQ (value.isString(), c.expected.isString());

        if (! c.expected.isVoid())
        {
            EXPECT_TRUE (value.equals (c.expected)) << value.toString();
        }
    }

    // Rows that complain without an Edit say so; the others are silent.
    services.clearShownItems();
    // Three calls in one script must leave exactly one bubble, and the script must still end ok,
    // so a complaint does not stop the calls after it.
    evaluate ("Fervaline.quickCopyAndPasteProjectItems(); Fervaline.stopSafeRecord(); Fervaline.undo();");
    EXPECT_EQ (getBubbles(), juce::StringArray ("This function only works if there's an edit currently open"));
}

TEST_F (MacroClassTest, NamesAreExactAndAScriptReachesNothingButTheNamedActions)
{
    // Control: the exact name runs.
    auto ok = juce::Result::ok();
    // The engine is used directly because the fixture's helper would count the failures expected
    // below against the test.
    engine.evaluate ("Fervaline.showMessage ('x');", &ok);
    EXPECT_TRUE (ok.wasOk());

    // An unknown name is an error that fails the script, unlike a known name with the wrong number
    // of values, which quietly does nothing.
    for (auto* script : { "Fervaline.ShowMessage ('x');", "Fervaline.flipscreens();",
                          "Fervaline.system ('ls');", "File ('/etc/passwd');", "require ('fs');",
                          "XMLHttpRequest ('x');", "Fervaline.getProperty ('x');" })
    {
        SCOPED_TRACE (script);
        // A fresh result for each script, so a failure cannot carry over from the one before.
        auto result = juce::Result::ok();
        engine.evaluate (script, &result);
        EXPECT_TRUE (result.failed());
    }
}

//==============================================================================
namespace
{
    class MacrosManagerTest  : public fervaline_test::WindowTest {};
}

TEST_F (MacrosManagerTest, TheActionListMatchesTheCommandTable)
{
    // The shared pointer makes the manager if nobody holds it yet and keeps it alive until the end
    // of the test.
    juce::SharedResourcePointer<MacrosManager> macros;
    EXPECT_EQ (macros->getNamedActionCommandIDs(), BuiltInCommandTable::getAllCommandIDs());

    for (auto& c : BuiltInCommandTable::getCommands())
    {
        SCOPED_TRACE (c.acceleratorName);
        EXPECT_EQ (macros->getNameForCommandID (c.commandID), juce::String (c.text));
        EXPECT_EQ (macros->getCategoryForCommandID (c.commandID), juce::String (c.category));
        EXPECT_EQ (macros->wantsKeyUpDownCallbacks (c.commandID), c.wantsKeyUpDownCallbacks);
        EXPECT_TRUE (macros->findTreeForCommandID (c.commandID)["script"].toString().startsWith ("Fervaline.")
                      || c.commandID == (juce::CommandID) 0xc0f58084);   // the few-seconds zoom starts with a var
    }

    // An ID outside the table is answered with false and an empty name.
    EXPECT_FALSE (macros->isKnownCommand (0x12345));
    EXPECT_EQ (macros->getNameForCommandID (0x12345), juce::String());
    // The hexadecimal texts are ints once read, negative ones included.
    EXPECT_TRUE (macros->findTreeForCommandID (0x6dbd1d66)["commandID"].isInt());
    // 0xd487bbe3 is above the largest int, so as an int it is -729302045; both sides are cast so
    // that the same signed value is compared.
    EXPECT_EQ ((int) macros->findTreeForCommandID ((juce::CommandID) 0xd487bbe3)["commandID"], (int) 0xd487bbe3);
}

TEST_F (MacrosManagerTest, ACommandRunsItsScriptWithTheInvocationsKeyState)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    const auto& safeRecord = fervaline_engine::SettingKeys::safeRecord;
    // Copied as a plain bool before anything runs, so the test holds whichever way the setting
    // starts.
    const bool before = fervaline_engine::GlobalFunctions::getUserSetting (safeRecord);

    // Control: an ID without an action runs nothing and says so.
    EXPECT_FALSE (macros->perform (juce::ApplicationCommandTarget::InvocationInfo (0x12345)));
    EXPECT_EQ ((bool) fervaline_engine::GlobalFunctions::getUserSetting (safeRecord), before);

    EXPECT_TRUE (macros->perform (juce::ApplicationCommandTarget::InvocationInfo (0x34e9f578)));   // toggleSafeRecord
    EXPECT_EQ ((bool) fervaline_engine::GlobalFunctions::getUserSetting (safeRecord), ! before);

    // The script text decides what runs; this info supplies the key state that the script reads.
    // The three fields below come back joined as "fromKeyPress up 250".
    juce::ApplicationCommandTarget::InvocationInfo release (0x34e9f578);
    release.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    release.isKeyDown = false;
    release.millisecsSinceKeyPressed = 250;
    ASSERT_TRUE (macros->runScript ("Fervaline.showMessage (Fervaline.invocationMethod + ' ' + (Fervaline.isKeyDown ? 'down' : 'up')"
                                    " + ' ' + Fervaline.millisecsSinceKeyPressed);", release).wasOk());
    // Calling `back()` on an empty list is undefined, so the test stops here if nothing was shown.
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "fromKeyPress up 250");

    // Control: a direct call is "direct" and down.
    ASSERT_TRUE (macros->runScript ("Fervaline.showMessage (Fervaline.invocationMethod + ' ' + (Fervaline.isKeyDown ? 'down' : 'up'));").wasOk());
    EXPECT_EQ (services.getShownItems().back().text, "direct down");
}

TEST_F (MacrosManagerTest, AFailingOrEndlessScriptEndsWithAnErrorNotACrash)
{
    juce::SharedResourcePointer<MacrosManager> macros;
    fervaline_test::LogCapture log;

    // The call is never closed, so the script cannot be parsed; that must come back as a failed
    // result.
    auto syntax = macros->runScript ("Fervaline.showMessage (");
    EXPECT_TRUE (syntax.failed());

    macros->setMaximumExecutionTime (juce::RelativeTime::milliseconds (200));
    auto started = juce::Time::getMillisecondCounterHiRes();
    auto endless = macros->runScript ("while (true) {}");
    EXPECT_TRUE (endless.failed());
    EXPECT_TRUE (endless.getErrorMessage().containsIgnoreCase ("timed")) << endless.getErrorMessage();
    // The bound is far above the 200 ms limit on purpose: it shows that the loop was ended without
    // depending on the speed of the machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);

    // Control: a loop that ends runs to its end under the same limit.
    EXPECT_TRUE (macros->runScript ("var n = 0; while (n < 1000) { n = n + 1; }").wasOk());
    // The limit belongs to the manager, which other holders may share, so the default is put back.
    macros->setMaximumExecutionTime (juce::RelativeTime::seconds (MacrosManager::defaultMaximumExecutionSeconds));
}

// The tool keys: a press sets the tool; let go within half a second it stays, held longer the
// tool before it comes back; an unknown name changes nothing. Listeners hear each change once.
TEST_F (MacroClassTest, ATappedToolKeyKeepsItsToolAndAHeldOneLastsWhileHeld)
{
    // Records each new tool in the order heard, so both missing and repeated notifications show.
    struct Counting  : public MidiToolStatus::Listener
    {
        void toolChanged (MidiToolStatus&, int newTool) override     { heard.add (newTool); }
        void toolPropertyChanged (MidiToolStatus&) override          {}
        juce::Array<int> heard;
    };

    auto& status = MidiToolStatus::getInstance();
    // Set before the listener is added, so this reset is not heard and a tool left by earlier code
    // does not matter.
    status.setTool (MidiToolStatus::pencilTool);
    Counting listener;
    status.addListener (&listener);

    struct Case { const char* script; int tool; };
    // The rows build on each other. The third value is the time since the press in milliseconds: a
    // release at 500 still counts as a tap and keeps tool 2, while one at 501 counts as held and
    // brings back tool 2 from tool 0.
    const Case cases[] = {
        { "Fervaline.midiTool ('eraser', true, 0);",        2 },
        { "Fervaline.midiTool ('eraser', false, 500);",     2 },    // a tap: kept
        { "Fervaline.midiTool ('selection', true, 0);",     0 },
        { "Fervaline.midiTool ('selection', false, 501);",  2 },    // held: the eraser again
        { "Fervaline.midiTool ('line', true, 0);",          3 },
        { "Fervaline.midiTool ('brush', true, 0);",         3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        evaluate (c.script);
        EXPECT_EQ (status.getTool(), c.tool);
    }

    // Six calls but four changes: the tap's release and the unknown 'brush' leave the tool as it
    // was and must not be announced.
    EXPECT_EQ (listener.heard, juce::Array<int> ({ 2, 0, 2, 3 }));
    // The listener is a local while the status outlives the test, so it has to be removed before
    // it goes out of scope. The loop above uses checks that do not return early, so this line is
    // reached even after a failed row.
    status.removeListener (&listener);
    status.setTool (MidiToolStatus::pencilTool);
}

TEST_F (MacroClassTest, EachInvocationMethodHasItsName)
{
    using Info = juce::ApplicationCommandTarget::InvocationInfo;
    // The method is held as an int so that the last row can pass 7, a value with no name of its
    // own, which must read as "direct".
    struct Case { int method; const char* name; };
    const Case cases[] = { { Info::direct, "direct" }, { Info::fromKeyPress, "fromKeyPress" }, { Info::fromMenu, "fromMenu" },
                           { Info::fromButton, "fromButton" }, { 7, "direct" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Info info (1);
        info.invocationMethod = (Info::InvocationMethod) c.method;
        info.isKeyDown = c.method == Info::fromKeyPress;
        info.millisecsSinceKeyPressed = 10 * c.method;
        // The same object takes new call info for each row, and the scripts must then read the new
        // values, not those of the row before.
        object->setCallInfo (info);

        EXPECT_EQ (evaluate ("Fervaline.invocationMethod").toString(), c.name);
        EXPECT_EQ ((bool) evaluate ("Fervaline.isKeyDown"), info.isKeyDown);
        EXPECT_EQ ((int) evaluate ("Fervaline.millisecsSinceKeyPressed"), 10 * c.method);
    }
}
