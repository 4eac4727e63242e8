/*
 * Runs ReWireSystem against a fake library that records the name of each call made to it, so the
 * tests can check which calls were made and in what order. The system is a single shared instance
 * that opens the library when getInstance() first makes it; the library setting, the fake's
 * devices and its open code must therefore be in place before that call. A test that needs several
 * starts drops the instance with resetForTests() between them. The crash test starts ReWire in
 * child processes instead, since the first of them may die.
 */
#include "../../support/fervaline_FakeReWire.h"
#include "../../support/fervaline_LogCapture.h"
#include "../../support/fervaline_ServicesTest.h"

#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fervaline_engine;

namespace
{
// Gives each test a fresh fake library and a log capture on top of the engine services.
class ReWireSystemTest  : public fervaline_test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        fake = std::make_unique<fervaline_test::FakeReWire>();
        ASSERT_TRUE (fake->isLoaded()) << fervaline_test::FakeReWire::getPath().getFullPathName();
    }

    // Undoes SetUp() in reverse: the fake goes while the services it was made under still exist.
    void TearDown() override
    {
        fake.reset();
        ServicesTest::TearDown();
    }

    std::unique_ptr<fervaline_test::FakeReWire> fake;
    fervaline_test::LogCapture log;
};
}

// Only an absolute path to a regular file that others cannot write is loaded; anything else
// reads as no library, as does a file that is no library at all (a load failure, 9).
TEST_F (ReWireSystemTest, TheLibraryComesOnlyFromATrustedAbsolutePathInTheSetting)
{
    // createTempFile() only picks an unused name; the folder exists once createDirectory() has
    // run.
    auto folder = juce::File::createTempFile ("rewire");
    ASSERT_TRUE (folder.createDirectory());
    auto writable = folder.getChildFile ("writable.so");
    // A copy of the very library that opens in the control case, so its file mode is the only
    // thing that can make this case fail.
    ASSERT_TRUE (fervaline_test::FakeReWire::getPath().copyFileTo (writable));
    ::chmod (writable.getFullPathName().toRawUTF8(), 0666);
    auto notALibrary = folder.getChildFile ("text.so");
    notALibrary.replaceWithText ("not a library");

    // The error is the untranslated text, and is empty for the case that opens.
    struct Case { juce::String setting; bool opens; const char* error; };
    const Case cases[] =
    {
        { fervaline_test::FakeReWire::getPath().getFullPathName(), true, "" },      // control
        { {},                                                      false, "ReWire DLL not found" },
        { folder.getChildFile ("missing.so").getFullPathName(),    false, "ReWire DLL not found" },
        { folder.getFullPathName(),                                false, "ReWire DLL not found" },
        { "fakes/fervaline_fake_rewire.so",                        false, "ReWire DLL not found" },
        { writable.getFullPathName(),                              false, "ReWire DLL not found" },
        { notALibrary.getFullPathName(),                           false, "Unable to load ReWire DLL" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // Without this, getInstance() would hand back the previous case's system and the new
        // setting would never be read. The fake's calls and the log are emptied too, as both are
        // checked per case.
        ReWireSystem::resetForTests();
        fake->reset();
        log.clear();
        GlobalFunctions::setSettingValue (SettingKeys::reWireLibrary, c.setting);

        auto* system = ReWireSystem::getInstance();
        ASSERT_NE (system, nullptr);
        EXPECT_EQ (system->isOpen(), c.opens);
        EXPECT_EQ (system->getLastError(), juce::String (c.error));
        // An empty call list shows that a refused file was never called into, not just that
        // opening it failed.
        EXPECT_EQ (fake->getCalls().isNotEmpty(), c.opens) << fake->getCalls();

        // A named library that fails is an error; no library named is this platform's normal state.
        EXPECT_EQ (log.hasError(), ! c.opens && c.setting.isNotEmpty()) << log.getLines().joinIntoString ("; ");

        if (! c.opens)
        {
            // getLastError() keeps the plain text, while this one is translated for the user.
            EXPECT_EQ (ReWireSystem::getUnavailableReason(), TRANS (c.error));
        }
    }

    folder.deleteRecursively();
}

TEST_F (ReWireSystemTest, AFailedOpenKeepsTheLibrarysTextAndOpensNoDevice)
{
    // Each pair is the code the fake's Open returns and the text expected for it.
    for (auto [code, text] : { std::pair (7, "ReWire in use by another application"), std::pair (6, "ReWire already open"),
                               std::pair (101, "ReWire DLL too old") })
    {
        SCOPED_TRACE (code);
        ReWireSystem::resetForTests();
        fake->reset();
        fake->addDevice ("Rack");
        fake->setOpenCode (code);
        log.clear();

        auto* system = ReWireSystem::getInstance();
        ASSERT_NE (system, nullptr);
        EXPECT_FALSE (system->isOpen());
        EXPECT_EQ (system->getLastError(), text);
        EXPECT_TRUE (log.contains (juce::String ("*** ERROR: ") + text));
        // The fake does have a Rack, but the device list is read only after a successful open, so
        // it stays empty here.
        EXPECT_TRUE (system->getDeviceNames().isEmpty());

        juce::String error;
        EXPECT_EQ (system->openDevice ("Rack", error), nullptr);
        // With an empty list the lookup fails by name, so the caller gets this text and not the
        // reason the library refused; that one stays in getLastError().
        EXPECT_EQ (error, TRANS ("Unknown device"));
        EXPECT_EQ (fake->getCalls(), "Open") << "nothing after a refused open";
    }
}

TEST_F (ReWireSystemTest, ErrorTextsAndTheirLogLines)
{
    // Success is code 1, not 0: zero, negative numbers and gaps such as 109 all read as "Unknown
    // error", while 666 has a text of its own.
    const std::pair<int, const char*> table[] = { { 1, "No Error" }, { 2, "Not enough memory for ReWire DLL" },
                                                  { 100, "ReWire DLL not found" }, { 115, "Access Denied" },
                                                  { 206, "Invalid Signature" }, { 666, "Undefined error" },
                                                  { 109, "Unknown error" }, { 0, "Unknown error" }, { -1, "Unknown error" } };

    for (auto [code, text] : table)
        EXPECT_EQ (ReWireSystem::getErrorText (code), text) << code;

    log.clear();
    // The success code must write nothing, so a result can be passed on without checking it first.
    ReWireSystem::logError (1);
    EXPECT_TRUE (log.getLines().isEmpty());
    ReWireSystem::logError (202);
    EXPECT_EQ (log.getLines().joinIntoString ("|"), "*** ERROR: Device not open");
}

// The device list is read once at opening, names within their 32 bytes; a device is opened the
// first time it is asked for and shared after that.
TEST_F (ReWireSystemTest, DevicesAreListedAtOpeningAndSharedByName)
{
    // The third channel name is 40 characters long, and 32 of them are expected back.
    fake->addDevice ("Rack", { "Mix L", "Mix R", std::string (40, 'C') });
    // 37 characters, so "spill" lies wholly past the 32 that are kept.
    fake->addDevice (std::string (32, 'A') + "spill");
    // Single bytes above 127 that are not valid UTF-8; each 0xe9 is expected back as the character
    // U+00E9, which the check below spells as the UTF-8 pair c3 a9.
    fake->addDevice ("\xe9t\xe9");

    auto* system = ReWireSystem::getInstance();
    ASSERT_NE (system, nullptr);
    ASSERT_TRUE (system->isOpen());
    EXPECT_EQ (system->getDeviceNames().joinIntoString ("|"), "Rack|" + juce::String::repeatedString ("A", 32) + "|" + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")));
    // One GetDeviceInfo for each of the three devices and no OpenDevice yet: listing a device
    // doesn't open it.
    EXPECT_EQ (fake->getCalls(), "Open GetDeviceCount GetDeviceInfo GetDeviceInfo GetDeviceInfo Idle");
    EXPECT_EQ (ReWireSystem::getInstance(), system);

    juce::String error;
    auto* first = system->openDevice ("Rack", error);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (system->openDevice ("Rack", error), first);
    EXPECT_TRUE (error.isEmpty()) << error;
    // Every successful openDevice() counts as a user, even when it returns a device that is
    // already open.
    EXPECT_EQ (first->getUserCount(), 2);
    EXPECT_EQ (first->getChannelNames().joinIntoString ("|"), "Mix L|Mix R|" + juce::String::repeatedString ("C", 32));
    // Counts by length: removing each "OpenDevice" shortens the list by 10 characters, so a
    // difference of 10 means one call and 20 would mean two.
    EXPECT_EQ (fake->getCalls().length() - fake->getCalls().replace ("OpenDevice", "").length(), juce::String ("OpenDevice").length())
        << "opened once: " << fake->getCalls();

    // A name the library never reported, and one that differs only in case.
    for (auto name : { "Nope", "rack", "" })
    {
        juce::String e;
        EXPECT_EQ (system->openDevice (name, e), nullptr) << name;
        EXPECT_EQ (e, TRANS ("Unknown device")) << name;
    }
}

// Shut-down: a device whose program still holds it is refused after its program was asked to
// quit and the library was idled; once the program lets go, a retry closes the device and the
// library, and no second system comes in that run.
TEST_F (ReWireSystemTest, ClosingWaitsForTheDevicesProgramAndThenEndsTheSystem)
{
    fake->addDevice ("Rack");
    fake->addDevice ("Unused");
    auto* system = ReWireSystem::getInstance();
    ASSERT_NE (system, nullptr);
    juce::String error;
    ASSERT_NE (system->openDevice ("Rack", error), nullptr) << error;
    // Device 0 is Rack, the first one added; its program now counts as still holding it.
    fake->setProgramHolds (0, 1);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (ReWireFilter::tryToCloseAllDanglingDevices());
    // Allows 10 ms less than the loop's 200 ms, so timer rounding can't fail the test.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 190u) << "the 200 ms idle loop";
    EXPECT_EQ (ReWireSystem::getInstanceWithoutCreating(), system);

    // Split into whole names, because a text search for "Close" would also find CloseDevice and
    // IsCloseDeviceOK.
    auto calls = juce::StringArray::fromTokens (fake->getCalls(), false);
    EXPECT_GE (calls.indexOf ("QuitPanelApp"), 0);
    EXPECT_LT (calls.indexOf ("Close"), 0) << "the library stays open";
    // Counts from the first IsCloseDeviceOK to the end: that check and at least 20 more calls must
    // have been made while waiting.
    EXPECT_GE (calls.size() - calls.indexOf ("IsCloseDeviceOK"), 21) << fake->getCalls();

    fake->setProgramHolds (0, 0);
    // Nothing gave back the use taken by openDevice() above, so a remaining user doesn't keep the
    // device open here; only its program did.
    EXPECT_TRUE (ReWireFilter::tryToCloseAllDanglingDevices());
    calls = juce::StringArray::fromTokens (fake->getCalls(), false);
    EXPECT_GE (calls.indexOf ("CloseDevice"), 0);
    // The library must be closed last, after its devices.
    EXPECT_EQ (calls[calls.size() - 1], "Close");
    EXPECT_EQ (ReWireSystem::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (ReWireSystem::getInstance(), nullptr) << "once per run";
    // With no system left there is nothing to close, and that counts as success.
    EXPECT_TRUE (ReWireFilter::tryToCloseAllDanglingDevices());
}

TEST_F (ReWireSystemTest, TheLibraryMayRefuseToCloseWithNoDeviceOpen)
{
    auto* system = ReWireSystem::getInstance();
    ASSERT_NE (system, nullptr);
    fake->setCloseRefusals (1);

    // False has two meanings here: first the library refuses and the system stays open for a
    // retry, and at the end there is nothing open to close. isOpen() tells them apart.
    EXPECT_FALSE (system->closeSystem());
    EXPECT_TRUE (system->isOpen());
    EXPECT_TRUE (system->closeSystem());
    EXPECT_FALSE (system->isOpen());
    EXPECT_FALSE (system->closeSystem()) << "not open";
}

// A crash inside the library while ReWire starts (in a child process) leaves ReWire switched
// off, with the note, for the next run; a start that survives leaves it on.
TEST_F (ReWireSystemTest, ACrashDuringTheStartSwitchesReWireOffForTheNextRun)
{
    auto helper = fervaline_test::getHelperProgram ("fervaline_rewire_start");
    ASSERT_TRUE (helper.existsAsFile());

    for (bool crash : { false, true })
    {
        SCOPED_TRACE (crash ? "crash" : "control: no crash");
        // Each round has its own folder, shared by its two runs, so the second run sees what the
        // first left behind and nothing from the other round.
        auto appData = juce::File::createTempFile ("rewireapp");
        ASSERT_TRUE (appData.createDirectory());

        auto run = [&] (const char* mode, int& exitCode)
        {
            return fervaline_test::runProgram ({ "/usr/bin/env", "FERVALINE_APPDATA=" + appData.getFullPathName(),
                                                 helper.getFullPathName(), fervaline_test::FakeReWire::getPath().getFullPathName(),
                                                 mode }, exitCode);
        };

        int exitCode = -1;
        auto first = run (crash ? "crash" : "start", exitCode);
        // Must fail exactly when a crash was asked for; an exit code of 0 in crash mode would mean
        // that the crash never happened.
        EXPECT_EQ (exitCode == 0, ! crash) << first;
        EXPECT_TRUE (first.contains ("enabled=1")) << first;

        // The second run is a plain start in both rounds, so any difference in its output comes
        // from how the first one ended.
        auto next = run ("start", exitCode);
        EXPECT_EQ (exitCode, 0) << next;

        if (crash)
        {
            EXPECT_TRUE (next.contains ("enabled=0")) << next;
            EXPECT_TRUE (next.contains ("pedal=The ReWire system failed to start up correctly last time")) << next;
            EXPECT_TRUE (next.contains ("system=none")) << next;
        }
        else
        {
            // The line break right after "pedal=" is part of the match: it shows that the note is
            // empty, where "pedal=" alone would also match a note with text.
            for (auto line : { "enabled=1", "pedal=\n", "system=open" })
                EXPECT_TRUE (next.contains (line)) << next;
        }

        appData.deleteRecursively();
    }
}
