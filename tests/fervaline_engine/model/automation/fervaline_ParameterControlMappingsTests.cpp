/*
 * Checks the table that ties a MIDI controller id and channel to an automatable parameter of an
 * Edit. Rows come from addMapping, from a loaded CONTROLLERMAPPINGS tree or from learning;
 * handleMidiControllerMessage then moves the parameters of the matching rows or, while learning,
 * hands the controller to a row. A row can outlive its parameter: it stays in the table unbound
 * and is saved with the path it was loaded with. Learning writes its row later, on the message
 * loop, so those tests call deliverPendingMessages before they read the table.
 */
#include "fervaline_ControllerMappingTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/playback/devices/fervaline_MidiControllerParser.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "../../playback/fervaline_TransportTestSupport.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    // An id holds the kind of controller in the bits from 0x10000 up and the number below them, so
    // this is controller 7. In the XML further down the same id is written in decimal, 65543.
    constexpr int cc7 = 0x10007;

    // Both plug-ins are called Synth, so the track name is what tells their parameter paths apart:
    // "Bass >> Synth >> Param 1" against "Keys >> Synth >> Param 1".
    const char* twoTracks = "<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\"><FILTER type=\"mappable\" name=\"Synth\"/></TRACK>"
                            "<TRACK name=\"Keys\" mediaId=\"1234/b\"><FILTER type=\"mappable\" name=\"Synth\"/></TRACK></EDIT>";
}

//==============================================================================
TEST (ParameterControlMappingsNames, ControllerNamesFollowTheIdScheme)
{
    // The standard names are taken from JUCE rather than typed in, and the two assertions make
    // sure that one case has a name to show in brackets and the other has none.
    auto juceName = [] (int n) { return juce::String (juce::MidiMessage::getControllerName (n)); };
    ASSERT_TRUE (juceName (7).isNotEmpty());
    ASSERT_TRUE (juceName (3).isEmpty());   // the control case: a controller without a standard name

    struct Case { int id, channel; juce::String expected; };
    // 0x10000 is the lowest id that gets a name: 0 and 0xffff, just below it, give an empty
    // string. The number is what remains after the kind is taken off, so 0x20000 + 300 reads NRPN
    // #300. Channel pressure has no number, which leaves the "#" followed by two spaces.
    const Case cases[] =
    {
        { 0x10007,           1,  "Controller #7 (" + juceName (7) + ") [1]" },
        { 0x10003,           16, "Controller #3 [16]" },
        { 0x30000 + 5,       2,  "RPN #5 [2]" },
        { 0x20000 + 300,     1,  "NRPN #300 [1]" },
        { 0x40000,           3,  "Channel Pressure Controller#  [3]" },
        { 0,                 1,  {} },
        { 0xffff,            1,  {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (ParameterControlMappings::getControllerName (c.id, c.channel), c.expected);
    }
}

//==============================================================================
TEST_F (ControllerMappingTest, AControllerMovesEveryRowOfItsChannelOverTheParametersRange)
{
    open (twoTracks);
    auto synths = mappables();
    ASSERT_EQ (synths.size(), 2);

    auto& m = mappings();
    // The result is the index of the row. The sequence 0, 1, 2, 0 shows that repeating the same
    // id, channel and parameter finds the existing row instead of adding a second one.
    EXPECT_EQ (m.addMapping (cc7, 1, *synths[0]->param (1)), 0);
    EXPECT_EQ (m.addMapping (cc7, 1, *synths[1]->param (0)), 1);     // -1..1
    EXPECT_EQ (m.addMapping (cc7, 2, *synths[1]->param (2)), 2);
    EXPECT_EQ (m.addMapping (cc7, 1, *synths[0]->param (1)), 0);     // the same row again

    // The message value is a proportion of the parameter's own range: 0.5 on -1..1 gives -1 + 0.5
    // * 2 = 0, and 1.0 gives 1. Param 2 of Keys stays put because its row listens on channel 2.
    m.handleMidiControllerMessage (0.5f, cc7, 1);
    EXPECT_FLOAT_EQ (synths[0]->param (1)->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ (synths[1]->param (0)->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (synths[1]->param (2)->getCurrentValue(), 0.0f);

    m.handleMidiControllerMessage (1.0f, cc7, 1);
    EXPECT_FLOAT_EQ (synths[1]->param (0)->getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ (synths[1]->param (2)->getCurrentValue(), 0.0f);

    // The same controller on channel 2 reaches the third row alone; Bass keeps the 1.0 it got from
    // channel 1.
    m.handleMidiControllerMessage (0.25f, cc7, 2);
    EXPECT_FLOAT_EQ (synths[1]->param (2)->getCurrentValue(), 0.25f);
    EXPECT_FLOAT_EQ (synths[0]->param (1)->getCurrentValue(), 1.0f);

    // These three describe the latest message, whichever rows it moved.
    EXPECT_EQ (m.getLastControllerID(), cc7);
    EXPECT_EQ (m.getLastControllerChannel(), 2);
    EXPECT_FLOAT_EQ (m.getLastControllerValue(), 0.25f);
}

TEST_F (ControllerMappingTest, AControllerMoveIsRecordedWhileAutomationIsWritten)
{
    ScopedFakeAudioCard card;   // the transport plays only with an audio device
    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::simplifyAfterRecording, false);
    open (twoTracks, 0);
    auto* param = mappables()[0]->param (1);
    mappings().addMapping (cc7, 1, *param);

    auto& recordManager = edit->getAutomationRecordManager();
    juce::ChangeBroadcaster transportNotices;
    // With no glide and no simplifying, the curve read back below can be compared directly with
    // the values that the messages sent.
    recordManager.setGlideLength (0.0);
    recordManager.setWritingAutomation (true);
    edit->getTransport().play (false);
    // Called by hand so that the record manager notices the running transport at once, without
    // waiting for a change message to be delivered.
    recordManager.changeListenerCallback (&transportNotices);

    // The transport position at the moment of a message is the time at which its value is
    // recorded, so it has to be set before the message: 0.8 from 1 s, 0.4 from 2 s.
    edit->getTransport().setPosition (1.0);
    mappings().handleMidiControllerMessage (0.8f, cc7, 1);
    EXPECT_TRUE (param->isRecording);
    edit->getTransport().setPosition (2.0);
    mappings().handleMidiControllerMessage (0.4f, cc7, 1);

    edit->getTransport().setPosition (3.0);
    edit->getTransport().stop (false, false, false, false);
    // The stop has to be announced as well, before the curve is read, so that the recording is
    // finished.
    recordManager.changeListenerCallback (&transportNotices);

    EXPECT_GT (param->getCurve().getNumPoints(), 0);
    // Both times lie halfway between two events, which shows that a value is held until the next
    // message or the stop: 0.8 from 1 to 2 s, 0.4 from 2 to 3 s.
    EXPECT_NEAR (param->getCurve().getValueAt (1.5), 0.8f, 1.0e-4f);
    EXPECT_NEAR (param->getCurve().getValueAt (2.5), 0.4f, 1.0e-4f);
}

TEST_F (ControllerMappingTest, RowQueriesAndRemoval)
{
    open (twoTracks);
    auto synths = mappables();
    auto& m = mappings();
    // Two rows share one parameter, so the query and the removal below each have to choose; both
    // take the earlier row.
    m.addMapping (cc7, 4, *synths[0]->param (1));
    m.addMapping (0x10008, 5, *synths[0]->param (1));

    int channel = 0, id = 0;
    EXPECT_TRUE (m.getParameterMapping (*synths[0]->param (1), channel, id));
    EXPECT_EQ (channel, 4);
    EXPECT_EQ (id, cc7);

    // On failure both outputs are overwritten with -1, so the 4 and cc7 of the previous call do
    // not linger in them.
    EXPECT_FALSE (m.getParameterMapping (*synths[1]->param (1), channel, id));
    EXPECT_EQ (channel, -1);
    EXPECT_EQ (id, -1);

    // The first row of the parameter goes; past the end nothing does.
    EXPECT_TRUE (m.removeParameterMapping (*synths[0]->param (1)));
    // A row is described as id in hex, channel and parameter path. What is left is the second row,
    // now at index 0.
    EXPECT_EQ (describeRows(), "10008/5/Bass >> Synth >> Param 1");
    EXPECT_FALSE (m.removeParameterMapping (*synths[1]->param (1)));
    m.removeMapping (7);
    EXPECT_EQ (m.getNumMappings(), 1);

    // Asking for a row past the end is allowed and gives an empty one with zeros, unlike
    // getParameterMapping, which reports -1.
    auto none = m.getMapping (3);
    EXPECT_EQ (none.parameter, nullptr);
    EXPECT_EQ (none.controllerID, 0);
    EXPECT_EQ (none.channel, 0);
}

//==============================================================================
TEST_F (ControllerMappingTest, LoadingBindsByPathNameWithTheOwnerTest)
{
    // The two plug-ins have the same track and name, so the path alone cannot separate them;
    // filterid names the plug-in that owns the parameter.
    open (juce::String ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">"
                        "<FILTER type=\"mappable\" name=\"Synth\" id=\"0/10\"/><FILTER type=\"mappable\" name=\"Synth\" id=\"0/11\"/></TRACK>"
                        "<CONTROLLERMAPPINGS>"
                        // empty filterid: the later of the two equal paths
                        "<MAP id=\"65543\" channel=\"1\" param=\"Bass &gt;&gt; Synth &gt;&gt; Param 1\" filterid=\"\"/>"
                        // the owner id picks the first
                        "<MAP id=\"65544\" channel=\"2\" param=\"Bass &gt;&gt; Synth &gt;&gt; Param 1\" filterid=\"0/10\"/>"
                        // the master volume whatever its filterid says; channel absent reads 1
                        "<MAP id=\"65545\" param=\"Master volume\" filterid=\"7/7\"/>"
                        "</CONTROLLERMAPPINGS></EDIT>"));
    auto synths = mappables();
    ASSERT_EQ (synths.size(), 2);
    ASSERT_EQ (mappings().getNumMappings(), 3);

    // Rows keep the order of the MAP elements, so the indices here follow the XML above.
    EXPECT_EQ (mappings().getMapping (0).parameter.get(), synths[1]->param (1));
    EXPECT_EQ (mappings().getMapping (1).parameter.get(), synths[0]->param (1));
    EXPECT_EQ (mappings().getMapping (2).parameter.get(), edit->getMasterVolumeFilter()->getVolumeParameter());
    EXPECT_EQ (mappings().getMapping (2).channel, 1);
}

TEST_F (ControllerMappingTest, RowsWhoseParameterIsMissingAreKeptAndSavedBack)
{
    // A plug-in missing on this machine, and a master row written in another language.
    const juce::String maps = "<MAP id=\"65543\" channel=\"3\" param=\"Bass &gt;&gt; Gone &gt;&gt; Drive\" filterid=\"0/99\"/>"
                              "<MAP id=\"65546\" channel=\"1\" param=\"Volume principal\" filterid=\"0/1\"/>";
    // The track has no plug-ins, so neither path can be resolved and both rows load without a
    // parameter.
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\"/><CONTROLLERMAPPINGS>" + maps + "</CONTROLLERMAPPINGS></EDIT>");

    ASSERT_EQ (mappings().getNumMappings(), 2);
    // An unbound row shows "-" for its path. 65543 is 0x10007 and 65546 is 0x1000a.
    EXPECT_EQ (describeRows(), "10007/3/-, 1000a/1/-");
    // Without a parameter to ask, the path name comes from the text that was loaded.
    EXPECT_EQ (mappings().getParameterPathName (0), "Bass >> Gone >> Drive");

    juce::ValueTree saved (IDs::CONTROLLERMAPPINGS);
    mappings().saveTo (saved);
    ASSERT_EQ (saved.getNumChildren(), 2);
    // The whole element has to come back, filterid included, or the row could no longer find its
    // plug-in where that plug-in exists. The expected text also passes through a ValueTree, so
    // differences in XML formatting do not count.
    EXPECT_EQ (saved.getChild (0).toXmlString(), juce::ValueTree::fromXml ("<MAP id=\"65543\" channel=\"3\" param=\"Bass &gt;&gt; Gone &gt;&gt; Drive\" filterid=\"0/99\"/>").toXmlString());
    EXPECT_EQ (saved.getChild (1)[IDs::param].toString(), "Volume principal");
}

TEST_F (ControllerMappingTest, BadMapEntriesAreIgnoredOrReadAsZero)
{
    struct Case { juce::String map; int expectedRows; bool logged; };
    // Channels run from 1 to 16 and a non-zero id has to be at least 0x10000, so 0, 17, -5 and 12
    // drop the entry and log an error. An unreadable filterid does not cost the row, and it is
    // still saved.
    const Case cases[] =
    {
        { "<MAP id=\"-5\" channel=\"1\" param=\"Master volume\"/>",      0, true },
        { "<MAP id=\"65543\" channel=\"0\" param=\"Master volume\"/>",   0, true },
        { "<MAP id=\"65543\" channel=\"17\" param=\"Master volume\"/>",  0, true },
        { "<MAP id=\"12\" channel=\"1\" param=\"Master volume\"/>",      0, true },
        { "<MAP id=\"banana\" channel=\"1\" param=\"Master volume\"/>",  1, false },    // reads as 0: kept, never saved
        { "<MAP id=\"65543\" channel=\"1\" param=\"Bass &gt;&gt; Synth &gt;&gt; Param 1\" filterid=\"%%garbage\"/>", 1, false },
        { "<FOO/>",                                                        0, false },    // no param: nothing to keep
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.map.toStdString());
        // Capturing has to begin before the Edit is opened, because the error is logged while the
        // mappings load.
        LogCapture log;
        open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\"><FILTER type=\"mappable\" name=\"Synth\"/></TRACK>"
              "<CONTROLLERMAPPINGS>" + c.map + "</CONTROLLERMAPPINGS></EDIT>");
        EXPECT_EQ (mappings().getNumMappings(), c.expectedRows);
        EXPECT_EQ (log.contains ("*** ERROR: A controller mapping"), c.logged);

        juce::ValueTree saved (IDs::CONTROLLERMAPPINGS);
        mappings().saveTo (saved);
        // Only the garbage filterid case is expected to be saved. The closing quote in the search
        // text matters: without it, channel="17" would match as well.
        EXPECT_EQ (saved.getNumChildren(), c.map.contains ("65543\" channel=\"1\"") ? 1 : 0);
    }

    // A tree of another type loads as an empty table.
    mappings().loadFrom (juce::ValueTree::fromXml ("<MAPPINGS><MAP id=\"65543\" param=\"Master volume\"/></MAPPINGS>"));
    EXPECT_EQ (mappings().getNumMappings(), 0);
}

//==============================================================================
class ControllerMappingFileTest  : public ControllerMappingTest
{
protected:
    // A failed run returns its exit code and output as the result, so the comparison that follows
    // fails and shows the cause. The code starts at -1 and counts as a failure unless runProgram
    // sets it to 0.
    static juce::String xmllint (const juce::StringArray& args)
    {
        int exitCode = -1;
        auto out = runProgram (args, exitCode);
        return exitCode == 0 ? out.trim() : "exit " + juce::String (exitCode) + ": " + out;
    }
};

TEST_F (ControllerMappingFileTest, MappingsSurviveSaveAndReload)
{
    if (! juce::File ("/usr/bin/xmllint").existsAsFile())
        FERVALINE_SKIP_UNLESS_PROMISED ("xmllint is missing");

    open (twoTracks);
    auto synths = mappables();
    mappings().addMapping (cc7, 1, *synths[1]->param (2));
    mappings().addMapping (0x30005, 16, *edit->getMasterVolumeFilter()->getPanParameter());
    mappings().setLearntRow (mappings().getNumMappings());     // a row without a controller: not saved
    mappings().setLearntParam (false);

    auto file = appDataFolder.getChildFile ("saved.fervalineedit");
    ASSERT_TRUE (edit->writeToFile (file));

    // The file is read with xmllint first, so a mistake shared by the Edit's own writer and reader
    // would still show.
    auto ids = xmllint ({ "/usr/bin/xmllint", "--xpath", "//CONTROLLERMAPPINGS/MAP/@id", file.getFullPathName() });
    // 65543 is 0x10007 and 196613 is 0x30005. Line breaks are removed because xmllint may print
    // each attribute on a line of its own.
    EXPECT_EQ (ids.replace ("\n", ""), "id=\"65543\" id=\"196613\"");
    auto params = xmllint ({ "/usr/bin/xmllint", "--xpath", "string(//CONTROLLERMAPPINGS/MAP[1]/@param)", file.getFullPathName() });
    EXPECT_EQ (params, "Keys >> Synth >> Param 2");
    auto owner = xmllint ({ "/usr/bin/xmllint", "--xpath", "string(//CONTROLLERMAPPINGS/MAP[1]/@filterid)", file.getFullPathName() });
    EXPECT_EQ (owner, synths[1]->getID().toString());

    // The first Edit is destroyed before the file is opened again, so from here on the pointers in
    // synths are stale.
    edit.reset();
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
    // Part of the loading happens on the message thread after the constructor returns, so the rows
    // are read only once that has finished.
    ASSERT_TRUE (pumpUntil ([this] { return edit->hasMessageThreadLoadFinished(); }, 2000));
    EXPECT_EQ (describeRows(), "10007/1/Keys >> Synth >> Param 2, 30005/16/Master pan");
    // The plug-in is looked up afresh, which proves that the row is bound to the object of the
    // reloaded Edit.
    EXPECT_EQ (mappings().getMapping (0).parameter.get(), mappables()[1]->param (2));
}

//==============================================================================
TEST_F (ControllerMappingTest, AMessageNeverReachesADeletedPluginAndUndoBindsTheRowAgain)
{
    open (twoTracks);
    auto* bass = mappables()[0];
    // This reference keeps the parameter alive, but not its plug-in, so its value can still be
    // read after the plug-in has gone.
    AutomatableParameter::Ptr oldParam = bass->param (1);
    mappings().addMapping (cc7, 1, *oldParam);

    bass->removeFilter();
    ASSERT_EQ (mappables().size(), 1);

    // The plug-in object itself goes once nothing but the cache holds it (its change notice
    // to mirrors lets go after a moment).
    ASSERT_TRUE (pumpUntil ([&] { edit->getPluginCache().purgeUnusedFilters(); return ! oldParam->hasOwner(); }, 3000));

    // The row is still in the table here; it has merely lost its parameter, so the message finds
    // nothing to move.
    mappings().handleMidiControllerMessage (0.75f, cc7, 1);
    EXPECT_FLOAT_EQ (oldParam->getCurrentValue(), 0.0f);
    EXPECT_EQ (mappings().getMapping (0).parameter, nullptr);

    // Undo brings the plug-in back (a new object); the graph rebuild tick binds the row to it.
    edit->undo();
    ASSERT_EQ (mappables().size(), 2);
    edit->requestGraphRebuild();
    ASSERT_TRUE (pumpUntil ([this] { return mappings().getMapping (0).parameter != nullptr; }, 2000));
    // Fetched after the undo, since the parameter held in oldParam belongs to the deleted plug-in
    // and is never bound again.
    auto* newParam = mappables()[0]->param (1);
    EXPECT_EQ (mappings().getMapping (0).parameter.get(), newParam);

    mappings().handleMidiControllerMessage (0.75f, cc7, 1);
    EXPECT_FLOAT_EQ (newParam->getCurrentValue(), 0.75f);
}

TEST_F (ControllerMappingTest, ARemovedPluginStillCachedIsNotMovedEither)
{
    open (twoTracks);
    auto* keys = mappables()[1];
    AudioFilter::Ptr keep = keys;    // alive, but no longer part of the Edit
    mappings().addMapping (cc7, 1, *keys->param (1));

    mappings().handleMidiControllerMessage (0.5f, cc7, 1);
    ASSERT_FLOAT_EQ (keys->param (1)->getCurrentValue(), 0.5f);     // the control case

    // The plug-in object is still alive through keep, so what stops the second message is that it
    // has left the Edit. The value therefore stays at the 0.5 of the control case.
    keys->removeFilter();
    mappings().handleMidiControllerMessage (1.0f, cc7, 1);
    EXPECT_FLOAT_EQ (keys->param (1)->getCurrentValue(), 0.5f);
}

//==============================================================================
TEST_F (ControllerMappingTest, LearningInTheEditorWritesTheControllerIntoTheRow)
{
    open (twoTracks);
    auto synths = mappables();
    auto& m = mappings();
    m.addMapping (0x10001, 1, *synths[0]->param (1));

    // The extra row: one row appended, however many controller messages arrive.
    m.setLearntRow (m.getNumMappings());
    // While a row is being learnt, the message only announces the controller; the row is written
    // when the pending messages are delivered.
    m.handleMidiControllerMessage (0.5f, cc7, 3);
    deliverPendingMessages();
    m.handleMidiControllerMessage (0.6f, cc7, 3);
    deliverPendingMessages();
    // The second message writes to the learnt row 1 again, so the table stays at two rows.
    EXPECT_EQ (m.getNumMappings(), 2);
    EXPECT_EQ (m.getLearntRow(), 1);
    EXPECT_EQ (m.getMapping (1).controllerID, cc7);
    EXPECT_EQ (m.getMapping (1).channel, 3);

    // Ending the learning clears both the learnt row and the last controller, so an old controller
    // cannot leak into the next row to be learnt.
    m.setLearntParam (false);
    EXPECT_EQ (m.getLearntRow(), -1);
    EXPECT_EQ (m.getLastControllerID(), 0);

    // An existing row takes the controller and keeps its parameter.
    m.setLearntRow (0);
    m.handleMidiControllerMessage (0.2f, 0x20000 + 300, 2);
    deliverPendingMessages();
    m.setLearntParam (false);
    // 0x2012c is 0x20000 + 300. The second row has a controller but was never given a parameter,
    // hence the "-".
    EXPECT_EQ (describeRows(), "2012c/2/Bass >> Synth >> Param 1, 10007/3/-");

    // Without a controller message, ending the learning changes nothing.
    m.setLearntRow (2);
    m.setLearntParam (false);
    EXPECT_EQ (m.getNumMappings(), 2);
}

TEST_F (ControllerMappingTest, MidiLearnBindsTheTouchedParameterAndMovesNothing)
{
    open (twoTracks);
    auto synths = mappables();
    auto* touched = synths[1]->param (2);

    // Collects the kind of each assignment change, so that the number of notices can be checked
    // along with their type.
    struct AssignmentListener  : public MidiLearn::Listener
    {
        void midiLearnStatusChanged (bool) override {}
        void midiLearnAssignmentChanged (int type) override     { changes.add (type); }
        juce::Array<int> changes;
    } listener;

    // Learning concerns the active Edit, so this has to be set for the messages below to be learnt
    // instead of moving parameters.
    services.setActiveEdit (edit.get());
    MidiLearn::getInstance()->setActive (true);

    // Changing the value is what marks the parameter as touched; the pending event in the change
    // handler is how the next controller message finds it.
    touched->applyNewValue (0.3f, false);
    ASSERT_TRUE (edit->getParameterChangeHandler().isEventPending());

    mappings().handleMidiControllerMessage (0.9f, 0x10010, 5);
    // The controller sent 0.9, but a message used for learning leaves the value at 0.3.
    EXPECT_FLOAT_EQ (touched->getCurrentValue(), 0.3f);
    deliverPendingMessages();

    EXPECT_EQ (describeRows(), "10010/5/Keys >> Synth >> Param 2");
    EXPECT_EQ (mappings().getLearntRow(), -1);
    // The touch is used up by the assignment, so a later controller does not bind to the same
    // parameter again unless it is touched anew.
    EXPECT_FALSE (edit->getParameterChangeHandler().isEventPending());
    ASSERT_EQ (listener.changes.size(), 1);
    EXPECT_EQ (listener.changes[0], (int) MidiLearn::Listener::added);

    // While learning, an existing row of the parameter takes the new controller.
    touched->applyNewValue (0.4f, false);
    mappings().handleMidiControllerMessage (0.1f, 0x10011, 6);
    deliverPendingMessages();
    EXPECT_EQ (describeRows(), "10011/6/Keys >> Synth >> Param 2");

    // A controller with nothing touched only records itself; no parameter moves.
    mappings().handleMidiControllerMessage (1.0f, 0x10011, 6);
    deliverPendingMessages();
    EXPECT_EQ (mappings().getNumMappings(), 1);
    EXPECT_FLOAT_EQ (touched->getCurrentValue(), 0.4f);

    // MIDI learn on for another Edit: this one's mappings move their parameters.
    services.setActiveEdit (nullptr);
    // Learning is still switched on, but this Edit is no longer the active one, so the row learnt
    // above does its normal work and 1.0 reaches the parameter.
    mappings().handleMidiControllerMessage (1.0f, 0x10011, 6);
    EXPECT_FLOAT_EQ (touched->getCurrentValue(), 1.0f);
}

TEST_F (ControllerMappingTest, TheParserDeliversToTheActiveEditsMappings)
{
    open (twoTracks);
    auto* param = mappables()[0]->param (2);
    mappings().addMapping (cc7, 2, *param);

    // Channel 2 and controller 7 become id 0x10007 on channel 2, the row added above, and the full
    // value 127 becomes 1.0. The same message is sent twice, so the active Edit is the only
    // difference between the two results.
    MidiControllerParser parser;
    parser.processMessage (juce::MidiMessage::controllerEvent (2, 7, 127));
    parser.flush();
    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.0f);     // no active Edit: nowhere to go

    services.setActiveEdit (edit.get());
    EXPECT_EQ (ParameterControlMappings::getActiveEditMappings(), &mappings());
    parser.processMessage (juce::MidiMessage::controllerEvent (2, 7, 127));
    parser.flush();
    EXPECT_FLOAT_EQ (param->getCurrentValue(), 1.0f);
}

TEST_F (ControllerMappingTest, TheMappingsEditorIsShownWithTheLearningStateReset)
{
    open (twoTracks);
    mappings().setLearntRow (0);
    // The message is deliberately left undelivered, so a row write is still pending when the
    // editor is shown.
    mappings().handleMidiControllerMessage (0.5f, cc7, 1);
    mappings().showMappingsEditor();

    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].kind, "mappingsEditor");
    EXPECT_EQ (mappings().getLearntRow(), -1);
    EXPECT_EQ (mappings().getNumMappings(), 0);
    // Delivering the pending write now must add nothing, because showing the editor has already
    // ended the learning.
    deliverPendingMessages();
    EXPECT_EQ (mappings().getNumMappings(), 0);
}

} // namespace fervaline_test
