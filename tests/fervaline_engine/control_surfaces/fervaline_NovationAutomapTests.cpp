/*
 * Runs the Automap surface against a fake client library that records every operation the surface
 * sends and lets a test call back as the server would. The fixture points the library setting at
 * the fake, and a test opens its Edit before adding the surface, because the host mapping is built
 * and loaded when the surface is enabled. From then on, changes in the Edit are looked for in the
 * fake's log, while calls on a client are checked against the Edit. Reports and rebuilds happen
 * later on the message thread, so tests pump it, and they reset the log first to see only what
 * follows.
 */
#include "fervaline_ControlSurfaceTestSupport.h"

#include "fervaline_engine/control_surfaces/types/fervaline_NovationAutomap.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"
#include "fervaline_engine/model/tracks/fervaline_FolderTrack.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"

#include <unistd.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** The fake client library (tests/fakes/fervaline_FakeAutomapClient.cpp) and its hooks. */
    struct FakeAutomap
    {
        FakeAutomap()
        {
            // The engine loads the library from this same path, and the loader shares one image
            // for one file, so these hooks see the state that the surface's calls change.
            library.open (path().getFullPathName());
            // The symbols are looked up by name and cast by hand, so the compiler cannot check
            // that these signatures match the library's.
            reset = (void (*) (int, int)) library.getFunction ("FakeAutomap_reset");
            log = (const char* (*)()) library.getFunction ("FakeAutomap_log");
            numClients = (int (*)()) library.getFunction ("FakeAutomap_numClients");
            client = (Automap::Client* (*) (int)) library.getFunction ("FakeAutomap_client");
            ticks = (int (*)()) library.getFunction ("FakeAutomap_ticks");
        }

        static juce::File path()    { return getTestBinaryFolder().getChildFile ("fakes/fervaline_fake_automap.so"); }

        /** The recorded operations of the connection, without its number. */
        juce::StringArray operationsOf (int connection) const
        {
            juce::StringArray result;
            // The space after the number keeps connection 1 from also matching the lines of
            // connection 12.
            auto prefix = juce::String (connection) + " ";

            for (auto& line : juce::StringArray::fromLines (log()))
                if (line.startsWith (prefix))
                    result.add (line.substring (prefix.length()));

            return result;
        }

        // Must stay open as long as the pointers below are used, since they point into it.
        juce::DynamicLibrary library;
        void (*reset) (int, int) = nullptr;
        const char* (*log)() = nullptr;
        int (*numClients)() = nullptr;
        Automap::Client* (*client) (int) = nullptr;
        int (*ticks)() = nullptr;
    };

    // Takes over as the current logger for its own lifetime and puts the earlier one back when
    // destroyed, so it belongs in the narrowest scope whose messages are wanted.
    struct CapturingLogger  : public juce::Logger
    {
        CapturingLogger()           { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& m) override   { lines.add (m); }

        juce::StringArray lines;
        juce::Logger* previous = nullptr;
    };
}

//==============================================================================
class NovationAutomapTest  : public ControlSurfaceTest
{
protected:
    FakeAutomap fake;

    // The base fixture goes first. A failed assertion here keeps the test body from running, so
    // the bodies need not check the hooks. Version 10 is the one the surface accepts; 9 and 11 are
    // refused in a test below.
    void SetUp() override
    {
        ControlSurfaceTest::SetUp();
        ASSERT_TRUE (FakeAutomap::path().existsAsFile());
        ASSERT_NE (fake.reset, nullptr);
        fake.reset (10, 0);
        GlobalFunctions::setSettingValue (SettingKeys::automapClientLibrary, FakeAutomap::path().getFullPathName());
    }

    // The manager takes ownership of the surface, so the reference is good only until its
    // controller is deleted. Open the Edit before calling this.
    NovationAutomap& addAutomap (bool enable = true)
    {
        auto* c = manager->addController (std::make_unique<NovationAutomap> (*manager));
        c->setEnabled (enable);
        return *dynamic_cast<NovationAutomap*> (c->getSurface());
    }

    /** The connection number of the host mapping just made (it is made after the plug-ins'). */
    int hostConnection() const      { return fake.numClients() - 1; }
    // Looked up on each call, so it follows the newest mapping. Tests use it after fake.reset()
    // too, which works only because a reset leaves the client count alone.
    Automap::Client& host() const   { return *fake.client (hostConnection()); }

    juce::StringArray paramNames (Automap::Client& c) const
    {
        juce::StringArray names;

        for (int i = 0; i < c.GetParamCount(); ++i)
        {
            Automap::ParamInfo info;
            // A marker in a field that the callee must not write; it has to come back as 77 for
            // each parameter. An index that GetParamInfo() refuses adds no name, so the result can
            // be shorter than the parameter count.
            info.keptByCaller = 77;

            if (c.GetParamInfo (i, &info))
            {
                names.add (info.name);
                EXPECT_EQ (info.keptByCaller, 77);
                EXPECT_EQ (info.one, 1);
            }
        }

        return names;
    }

    // Gives 15 host parameters, five for each track in order: 0 to 4 for the first audio track, 5
    // to 9 for the second and 10 to 14 for the folder. The tests address them by number, for
    // example 2 and 7 for the audio tracks' mutes and 13 for the folder's, which comes one place
    // later because Expand precedes it.
    static juce::String twoTracksAndAFolder()
    {
        return SurfaceTestEdit().withTracks (2)
                 .withExtraTrackXml ("<FOLDERTRACK name=\"Folder\" mediaId=\"1234/900\"><FILTER type=\"volume\"/></FOLDERTRACK>")
                 .toXml();
    }
};

//==============================================================================
TEST_F (NovationAutomapTest, TheHostPublishesTheMixerAndNoPluginsByDefault)
{
    openSurfaceEdit (twoTracksAndAFolder());
    auto& surface = addAutomap();

    ASSERT_NE (surface.getHostMapping(), nullptr);
    EXPECT_TRUE (surface.getPluginMappings().empty());
    auto ops = fake.operationsOf (hostConnection());
    // Created, focused and loaded; the controller's first refresh follows with the switches of
    // each track (the first mute entry: 1: Mute, 2: Mute, fldr1: Mute) and the transport.
    ASSERT_GE (ops.size(), 3);
    // These three are compared by position because their order matters; the entries after them are
    // only searched for.
    EXPECT_EQ (ops[0] + "," + ops[1], "op0,op19");
    EXPECT_TRUE (ops[2].startsWith ("op7 {"));      // the load with the Edit's GUID
    EXPECT_TRUE (ops.contains ("op2 2 0") && ops.contains ("op2 7 0") && ops.contains ("op2 13 0")) << ops.joinIntoString (",");
    EXPECT_TRUE (ops.contains ("op3 0 0.00"));

    auto names = paramNames (host());
    ASSERT_EQ (names.size(), 15);
    EXPECT_EQ (names.joinIntoString (","),
               "1: Vol,1: Pan,1: Mute,1: Solo,1: Arm,2: Vol,2: Pan,2: Mute,2: Solo,2: Arm,"
               "fldr1: Vol,fldr1: Pan,fldr1: Expand,fldr1: Mute,fldr1: Solo");

    Automap::ParamInfo info;
    // A continuous value such as volume has 255 steps, while a switch such as mute, at index 2,
    // has 1.
    ASSERT_TRUE (host().GetParamInfo (0, &info));
    EXPECT_EQ (info.resolution, 255);
    ASSERT_TRUE (host().GetParamInfo (2, &info));
    EXPECT_EQ (info.resolution, 1);

    // Out-of-range indexes and null buffers from the server.
    EXPECT_FALSE (host().GetParamInfo (15, &info));
    // The valid indexes are 0 to 14, so 15 and -1 are the nearest ones outside. A refused index
    // reads as 0, and a null text buffer must not stop a valid index from being answered. The last
    // two calls return nothing to compare; they only have to come back.
    EXPECT_FALSE (host().GetParamInfo (-1, &info));
    EXPECT_FALSE (host().GetParamInfo (0, nullptr));
    EXPECT_EQ (host().GetParamValue (99, nullptr), 0.0f);
    EXPECT_EQ (host().GetParamValue (2, nullptr), 0.0f);
    host().SetParamValue (-5, 1.0f);
    host().GetName (nullptr);

    char type[32];
    host().GetType (type);
    EXPECT_STREQ (type, "Mixer");
    EXPECT_TRUE (AutomapText::areEqual (host().GetGuid(), HostAutoMap::getHostGuid()));
}

TEST_F (NovationAutomapTest, SwitchesSetOnlyOnExactlyOneAndServerChangesAreNotEchoed)
{
    openSurfaceEdit (twoTracksAndAFolder(), 0);
    addAutomap();
    auto* track = audioTrack (0);

    struct Case { float value; bool muted; };
    // Each value flips the state left by the one before, so a call that did nothing would fail its
    // case. 0.99 has to switch the mute off, not merely leave it as it was.
    const Case cases[] = { { 1.0f, true }, { 0.99f, false }, { 1.0f, true }, { 0.0f, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        host().SetParamValue (2, c.value);
        EXPECT_EQ (track->isMuted (false), c.muted);

        char text[32];
        EXPECT_EQ (host().GetParamValue (2, text), c.muted ? 1.0f : 0.0f);
        EXPECT_STREQ (text, c.muted ? "On" : "Off");
    }

    // A volume the server sets is applied but not reported back; one the user sets is.
    auto* volume = track->getVolumeAndPanFilter()->getAutomatableParameter (0);
    // Empties the log, so that an "op2" found below can only come from the change that follows.
    fake.reset (10, 0);
    host().SetParamValue (0, 0.25f);
    EXPECT_NEAR (host().GetParamValue (0, nullptr), 0.25f, 0.01f);
    pumpFor (120);      // fixed: two ticks at least, and no report may come
    EXPECT_FALSE (juce::String (fake.log()).contains ("op2"));

    // Sets the parameter directly instead of through the client, so this change has to be
    // reported.
    volume->setNormalisedParameter (0.75f);
    // The text fixes the connection, parameter 0 and just the first digit of the value, so a
    // slightly rounded 0.75 still matches. The report waits for a tick, hence the pumping.
    EXPECT_TRUE (pumpUntil ([&] { return juce::String (fake.log()).contains (juce::String (hostConnection()) + " op2 0 0"); }));
}

TEST_F (NovationAutomapTest, TheTempoIsReportedOnlyWhenItMovesByMoreThanAQuarterBeat)
{
    openSurfaceEdit (twoTracksAndAFolder());
    auto& surface = addAutomap();
    auto* tempo = edit->getTempoSequence().getTempoAt (0.0);
    ASSERT_NE (tempo, nullptr);

    struct Case { double bpm; bool reported; };
    // The comparison is with the last reported tempo, not the last one seen. 120.2 is 0.2 away
    // from 120.0 and stays silent; 120.3 is only 0.1 from 120.2 but 0.3 from the reported 120.0,
    // so it goes out. Repeating 120.3 is a difference of 0. The order of the cases therefore
    // matters.
    const Case cases[] = { { 120.0, true }, { 120.2, false }, { 120.3, true }, { 120.3, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        fake.reset (10, 0);
        tempo->setBpm (c.bpm);
        // The tempo is sent from within this call, so the log can be read at once without pumping.
        surface.timecodeChanged (1, 1, 0, 0, true, false);
        // Slot 6 carries the tempo with two decimals, as in "op3 6 120.30".
        EXPECT_EQ (fake.operationsOf (hostConnection()).contains ("op3 6 " + juce::String (c.bpm, 2)), c.reported);
    }
}

TEST_F (NovationAutomapTest, ABurstOfTrackChangesRebuildsOnceAndARenameNotAtAll)
{
    openSurfaceEdit (twoTracksAndAFolder());
    auto& surface = addAutomap();
    surface.faderBankChanged (0, {});     // the first signature

    // The first signature itself causes a rebuild. It has to be over before the log is reset, or
    // it would be taken for one caused by the rename.
    ASSERT_TRUE (pumpUntil ([&] { return fake.operationsOf (hostConnection()).contains ("op5"); }));
    fake.reset (10, 0);

    audioTrack (0)->setName ("Renamed");
    // The same notification that a real track change gives, so it is the unchanged signature that
    // must hold the rebuild back, not the lack of a call.
    surface.faderBankChanged (0, {});
    pumpFor (300);      // fixed: well past the rebuild delay, no rebuild may come
    EXPECT_FALSE (fake.operationsOf (hostConnection()).contains ("op5"));

    for (int i = 0; i < 3; ++i)
    {
        edit->insertNewAudioTrack (nullptr, {});
        surface.faderBankChanged (0, {});
    }

    // The message loop has not run since the inserts, so the delayed rebuild is still pending and
    // the old list is in use.
    EXPECT_EQ (host().GetParamCount(), 15);     // not yet
    ASSERT_TRUE (pumpUntil ([&] { return fake.operationsOf (hostConnection()).contains ("op5"); }));
    pumpFor (300);      // fixed: a second rebuild would come within this
    // First and last position are equal only if "op5" occurs once. Both would also be -1 if it
    // were absent, but the wait above has already ruled that out.
    EXPECT_EQ (fake.operationsOf (hostConnection()).joinIntoString (",").indexOf ("op5"),
               fake.operationsOf (hostConnection()).joinIntoString (",").lastIndexOf ("op5"));
    // Three new audio tracks with five parameters each: 15 + 3 * 5 = 30.
    EXPECT_EQ (host().GetParamCount(), 30);
}

TEST_F (NovationAutomapTest, ATrackDeletedBetweenRebuildsAnswersSafely)
{
    openSurfaceEdit (twoTracksAndAFolder());
    addAutomap();

    // Nothing is pumped after this, so the host keeps entries 5 to 9 for a track that is no longer
    // in the Edit.
    edit->deleteTrack (audioTrack (1));
    EXPECT_EQ (host().GetParamCount(), 15);     // the list still has its entries

    // Filled beforehand to show that a stale entry leaves the caller's buffer untouched instead of
    // clearing it.
    char text[32] = "kept";
    EXPECT_EQ (host().GetParamValue (5, text), 0.0f);
    EXPECT_STREQ (text, "kept");
    // Index 7 was the deleted track's mute; the call has to return without a target to act on.
    host().SetParamValue (7, 1.0f);
    Automap::ParamInfo info;
    EXPECT_FALSE (host().GetParamInfo (5, &info));
    // The first track's entries keep answering, so only the deleted track's are affected.
    EXPECT_TRUE (host().GetParamInfo (0, &info));
}

TEST (AutomapText, AnswersAreCutAtCharacterBoundariesToFitThirtyTwoBytes)
{
    const juce::String thirty = juce::String::repeatedString ("a", 30);

    struct Case { juce::String text; int bytes; };
    // At most 31 bytes of text fit beside the terminator. Thirty letters and a two-byte character
    // need 32, so the character is dropped and 30 remain; with 29 letters it ends exactly at 31.
    // The three-byte character plus "x" gives 4, which shows that bytes are counted, not
    // characters.
    const Case cases[] = {
        { thirty + "b",                                 31 },
        { thirty + "bc",                                31 },     // cut before the character that does not fit
        { thirty + juce::String::fromUTF8 ("\xc3\xa9"), 30 },    // a two-byte character is left out whole
        { juce::String::repeatedString ("a", 29) + juce::String::fromUTF8 ("\xc3\xa9"), 31 },
        { juce::String::fromUTF8 ("\xe2\x82\xac") + "x", 4 },
        { {},                                           0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // One byte longer than the 32 that write() may use. The fill makes a missing terminator
        // show up, and the last byte must still be 'Z' afterwards.
        char buffer[33];
        std::memset (buffer, 'Z', sizeof (buffer));
        AutomapText::write (buffer, c.text);
        EXPECT_EQ ((int) std::strlen (buffer), c.bytes);
        EXPECT_EQ (buffer[32], 'Z');
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (buffer, 32));
        EXPECT_TRUE (c.text.startsWith (juce::String::fromUTF8 (buffer)));
    }

    AutomapText::write (nullptr, "nothing to write into");
}

TEST_F (NovationAutomapTest, TheEditGuidComesFromTheAutomapNode)
{
    openSurfaceEdit (twoTracksAndAFolder());
    auto& node = edit->getAutomapState();

    // Text that is not of GUID length yields a fresh GUID on each call. The two results differ, so
    // the call does not store what it made in the node.
    node.setProperty ("guid", "{short}", nullptr);
    auto first = NovationAutomap::getEditGuid (*edit), second = NovationAutomap::getEditGuid (*edit);
    EXPECT_FALSE (AutomapText::areEqual (first, second));
    EXPECT_FALSE (AutomapText::areEqual (first, Automap::Guid()));

    // The length is right here but one digit is not hexadecimal, and this gives the default Guid
    // instead of a fresh one.
    node.setProperty ("guid", "{0123456X-89AB-CDEF-0123-456789ABCDEF}", nullptr);
    EXPECT_TRUE (AutomapText::areEqual (NovationAutomap::getEditGuid (*edit), Automap::Guid()));

    const juce::String good ("{0123456A-89AB-CDEF-0123-456789ABCDEF}");
    node.setProperty ("guid", good, nullptr);
    // Converting back must reproduce the text exactly, with braces, dashes and capitals.
    EXPECT_EQ (AutomapText::toString (NovationAutomap::getEditGuid (*edit)), good);

    // Save writes the GUID and hands it to the server; a disabled surface clears the node.
    auto& surface = addAutomap();
    // The surface is added only now because its load operation carries the GUID that the node
    // holds at that moment.
    EXPECT_TRUE (fake.operationsOf (hostConnection()).contains ("op7 " + good));
    surface.save (*edit);
    EXPECT_TRUE (fake.operationsOf (hostConnection()).contains ("op6 " + good));
    EXPECT_EQ (node["guid"].toString(), good);

    surface.initialiseDevice (false);
    // A child is added so that the save has to remove children as well as properties.
    node.appendChild (juce::ValueTree ("MAP"), nullptr);
    surface.save (*edit);
    EXPECT_EQ (node.getNumProperties(), 0);
    EXPECT_EQ (node.getNumChildren(), 0);
}

TEST_F (NovationAutomapTest, AnUnusableLibraryLogsOneErrorAndLeavesTheSurfaceInert)
{
    auto folder = juce::File::createTempFile ("automapdir");
    folder.createDirectory();
    auto loop = folder.getChildFile ("loop.so");
    // The link points to itself, so a directory entry exists but can never be resolved to a file.
    ASSERT_EQ (symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);

    struct Case { const char* name; juce::String path; int version; };
    // The first four fail on the path while the version is the accepted 10. The two version cases
    // use the real fake library, so it is the version alone that makes them fail.
    const Case cases[] = {
        { "missing",       folder.getChildFile ("none.so").getFullPathName(), 10 },
        { "relative",      "fakes/fervaline_fake_automap.so",                  10 },
        { "a folder",      folder.getFullPathName(),                            10 },
        { "a symlink loop", loop.getFullPathName(),                             10 },
        { "too old",       FakeAutomap::path().getFullPathName(),               9 },
        { "too new",       FakeAutomap::path().getFullPathName(),               11 },
        { "empty",         {},                                                  10 },
    };

    openSurfaceEdit (twoTracksAndAFolder());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fake.reset (c.version, 0);
        GlobalFunctions::setSettingValue (SettingKeys::automapClientLibrary, c.path);
        auto before = fake.numClients();

        // Created anew for each case, after the reset, so every case counts its own messages from
        // zero.
        CapturingLogger logger;
        auto* controller = manager->addController (std::make_unique<NovationAutomap> (*manager));
        controller->setEnabled (true);
        auto* surface = dynamic_cast<NovationAutomap*> (controller->getSurface());
        // Switching off and on again tries the same library a second time, and the two changes
        // after it reach a surface with no connection. None of this may add to the log or make a
        // client.
        surface->initialiseDevice (false);
        surface->initialiseDevice (true);
        surface->paramChanged (audioTrack (0)->getVolumeAndPanFilter()->getAutomatableParameter (0));
        surface->playStateChanged (true);

        EXPECT_EQ (fake.numClients(), before);
        // The host mapping object does exist; it merely has no connection, so callers must not
        // take its presence as a sign of one.
        EXPECT_FALSE (surface->getHostMapping()->hasConnection());
        // Compared as a whole, so a second error from the repeated attempt, or any other message,
        // fails the case.
        EXPECT_EQ (logger.lines.joinIntoString ("|"), "*** ERROR: Automap connection failed");
        EXPECT_EQ (juce::String (fake.log()), "");
        // Removes the surface so that the next case does not run beside it.
        manager->deleteController (controller);
    }

    // The control: the same steps with the fake at version 10 connect.
    fake.reset (10, 0);
    GlobalFunctions::setSettingValue (SettingKeys::automapClientLibrary, FakeAutomap::path().getFullPathName());
    CapturingLogger logger;
    EXPECT_TRUE (addAutomap().getHostMapping()->hasConnection());
    EXPECT_FALSE (logger.lines.joinIntoString ("|").contains ("*** ERROR"));
    EXPECT_TRUE (logger.lines.joinIntoString ("|").contains ("Automap client library loaded: " + FakeAutomap::path().getFullPathName()));

    loop.deleteFile();
    folder.deleteRecursively();
}

TEST_F (NovationAutomapTest, NativePluginsGetMappingsThatGoWithThem)
{
    // Has to be set before the surface is enabled, since the plug-in mappings are made then.
    GlobalFunctions::setSettingValue (SettingKeys::automapNative, true);
    openSurfaceEdit (SurfaceTestEdit().withTracks (1)
                       .withExtraTrackXml ("<TRACK mediaId=\"1234/2\" name=\"Fx\"><FILTER type=\"volume\"/><FILTER type=\"delay\"/></TRACK>")
                       .toXml());
    auto& surface = addAutomap();

    ASSERT_EQ (surface.getPluginMappings().size(), 1u);     // the delay; volume plug-ins are not mapped
    auto* plugin = surface.getPluginMappings()[0]->getPlugin();
    // Plug-in clients are made before the host's, so with a single mapped plug-in its client is
    // the last but one: of 2 clients it is number 0 and the host number 1.
    auto& client = *fake.client (0 + fake.numClients() - 2);

    char name[32];
    client.GetType (name);
    EXPECT_STREQ (name, "Native");
    client.GetInstanceName (name);
    // The instance name ends with the name of the plug-in's track in square brackets.
    EXPECT_TRUE (juce::String (name).endsWith ("[Fx]"));
    EXPECT_EQ (client.GetParamCount(), plugin->getNumAutomatableParameters());
    EXPECT_EQ (client.GetPresetCount(), 0);
    // With no presets there is no current one, which is answered with -1, and a null buffer is
    // accepted.
    EXPECT_EQ (client.GetCurrentPreset (nullptr), -1);

    // One GUID per plug-in kind, kept in the settings.
    auto guid = client.GetGuid();
    EXPECT_TRUE (AutomapText::areEqual (client.GetGuid(), guid));
    EXPECT_TRUE (GlobalFunctions::getSettingValue (SettingKeys::automapGuids2).toString().contains (AutomapText::toString (guid)));

    // Selecting the plug-in gives its client the focus; selecting something else then gives it
    // back to the host, once.
    const int pluginConnection = fake.numClients() - 2;
    fake.reset (10, 0);
    selection->selectOnly (plugin);
    EXPECT_TRUE (pumpUntil ([&] { return fake.operationsOf (pluginConnection).contains ("op19"); }));
    // Checked once the plug-in's focus has arrived, so the host must not have asked for it in the
    // meantime.
    EXPECT_FALSE (fake.operationsOf (hostConnection()).contains ("op19"));

    selection->selectOnly (audioTrack (0));
    EXPECT_TRUE (pumpUntil ([&] { return fake.operationsOf (hostConnection()).contains ("op19"); }));
    // Cleared between the two track selections: the host has the focus already, so moving on to
    // another track must not request it again.
    fake.reset (10, 0);
    selection->selectOnly (audioTrack (1));
    pumpFor (100);      // fixed: no second hand-back may come
    EXPECT_FALSE (fake.operationsOf (hostConnection()).contains ("op19"));

    plugin->removeFromParent();
    // The mapping goes some time after the plug-in is removed, so the list is polled instead of
    // read at once.
    EXPECT_TRUE (pumpUntil ([&] { return surface.getPluginMappings().empty(); }));
}

TEST_F (NovationAutomapTest, TenThousandChangesInOneBlockReportWithoutLoss)
{
    openSurfaceEdit (twoTracksAndAFolder());
    auto& surface = addAutomap();
    // Parameter 1 of the second track's filter is its pan, which the host lists at 5 + 1 = 6.
    auto* pan = audioTrack (1)->getVolumeAndPanFilter()->getAutomatableParameter (1);
    fake.reset (10, 0);

    // Calls paramChanged() from a second thread, as audio processing would. Joining it before any
    // pumping means all 10000 calls are made before the message thread handles them, and that the
    // captured references outlive the thread.
    std::thread audio ([&] { for (int i = 0; i < 10000; ++i) surface.paramChanged (pan); });
    audio.join();

    // Asks that the pan is reported at all after the flood, not that there is one report for each
    // change.
    ASSERT_TRUE (pumpUntil ([&] { return fake.operationsOf (hostConnection()).contains ("op2 6 0"); }));
}

} // namespace fervaline_test
