/*
 * Drives the time-stretch, beat-point and loop-marker controls of the audio clip panel against
 * real wave clips, without showing the panel. A test describes its clips as XML, opens them as an
 * Edit, and then either calls the static functions of AudioClipBaseSelectableClass directly or
 * goes through set(), which takes the same setProperty() path as a panel row. Where a row opens a
 * menu, its answer has to be queued in services beforehand. Results are read back from the clip's
 * state or loop info, and rows and menus are flattened to text so that one comparison covers
 * content and order.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/propertypanels/AudioClipBaseSelectableClass.h"
#include "ui/propertypanels/AudioClipBeatSensitivityComp.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/OptionComp.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The panel classes as the program registers them, a listed project for sox-made sources, and
    an Edit of wave clips on one track. */
class AudioClipStretchOptionsTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and goes last in TearDown(), since appDataFolder and the
        // managers are used in between.
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);

        auto f = appDataFolder.getChildFile ("Stretch").getChildFile ("Stretch.fervaline");
        f.getParentDirectory().createDirectory();
        {
            // The inner scope drops this pointer before the manager is handed the same file, by
            // which time the id and name have been saved to it.
            Project::Ptr p = new Project (f);
            p->createNewProjectId();
            p->setProjectProperty ("name", "Stretch");
            p->save();
        }
        auto* pm = ProjectManager::getInstance();
        project = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
        ASSERT_NE (project, nullptr);
    }

    void TearDown() override
    {
        // The Edit goes before the project because its clips name project items as their sources.
        // The null check below matters because googletest runs TearDown() even when the ASSERT in
        // SetUp() has failed.
        edit = nullptr;

        if (project != nullptr)
            project->save();

        project = nullptr;
        AudioFileManager::getInstance().clearFiles();
        WindowTest::TearDown();
    }

    /** 88200 samples at 44.1 kHz of sox's clicks (a square burst each half second), as an item. */
    ProjectItem::Ptr makeClicks()
    {
        // One round is 0.01 s of tone plus 0.49 s of silence, so 0.5 s or 22050 samples. "repeat
        // 3" plays it three more times: 4 x 22050 = 88200. The tests' expected positions depend on
        // this length and rate.
        auto f = project->getDirectory().getChildFile ("clicks.wav");
        EXPECT_TRUE (runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", f.getFullPathName(),
                               "synth", "0.01", "square", "1000", "pad", "0", "0.49", "repeat", "3" }));
        return project->createNewItem (f, "wave", "clicks", {}, 5, false);
    }

    // Builds the XML of one wave clip. The strings go in unescaped, so names, attributes and
    // children must already be valid XML.
    static juce::String clip (const juce::String& name, double start, const juce::String& attributes = {},
                              const juce::String& children = {})
    {
        // Static and never reset, so clips keep distinct ids across all tests of one run. Starting
        // at 900 hex also keeps them off the track's id, 1234/A.
        static int nextId = 0x900;
        // XML allows an attribute only once per element, so the default of 2 seconds is left out
        // when the caller gives a length.
        const auto length = attributes.contains ("length=") ? juce::String() : juce::String ("length=\"2\" ");
        return "<CLIP type=\"wave\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" " + length + "mediaId=\"1234/"
                 + juce::String::toHexString (nextId++) + "\" " + attributes + ">" + children + "</CLIP>";
    }

    Edit& open (const juce::String& clipsXml)
    {
        return openEditFromXml ("<EDIT><TRACK name=\"A\" mediaId=\"1234/A\">" + clipsXml + "</TRACK></EDIT>");
    }

    // Returns the first clip with this name, so names within an Edit should be unique. A missing
    // name throws, and so does a clip of another type, through the reference cast. The reference
    // is good only while the Edit is open.
    WaveAudioClip& clipNamed (const juce::String& name) const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (c->getName() == name)
                    return dynamic_cast<WaveAudioClip&> (*c);

        throw std::runtime_error (("no clip " + name).toStdString());
    }

    SelectableList selectionOf (std::initializer_list<const char*> names) const
    {
        SelectableList list;

        for (auto* n : names)
            list.add (&clipNamed (n));

        return list;
    }

    // Sends a value to the panel class as a row would. The class is looked up from the first
    // selected item. Rows that only open a menu or act as a button need no value. The ASSERT
    // leaves this helper only, not the calling test.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value = {})
    {
        auto* c = SelectableClass::findClassFor (selection.getFirst());
        ASSERT_NE (c, nullptr);
        dynamic_cast<SelectableClassWithPropertyPanel&> (*c).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    /** Each item of a menu as "id:text", with "(off)" when greyed and "*" when ticked. */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        // Separators are skipped, and submenus are not entered. The marks follow the text in a
        // fixed order, so a greyed and ticked item ends in "(off)*".
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (! item.isSeparator)
                items.add (juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : "(off)") + (item.isTicked ? "*" : ""));
        }

        return items;
    }

    SelectableClass::Registrations registrations;
    // Null until SetUp() has added the file to the manager; makeClicks() depends on it.
    Project::Ptr project;
};

//==============================================================================
TEST_F (AudioClipStretchOptionsTest, TheStretchBlockShowsTheRowsTheSelectedClipsCanUse)
{
    struct Case
    {
        const char* what;
        // The list does not own its names. The array behind it lives as long as the table, because
        // the table is initialised in place.
        std::initializer_list<const char*> selected;
        const char* rows;       // the rows of the block, with their cells
    };

    // Auto-tempo takes a loop that can follow the tempo; auto-pitch a root note.
    const juce::String loop = "<LOOPINFO numBeats=\"4\" numerator=\"4\" denominator=\"4\" rootNote=\"0\"/>";

    const Case cases[] =
    {
        { "plain clip",                   { "plain" },          "Stretch 16,0,8 Speed 16,1,8 Change Speed<p> 16,2,8 Pitch 16,3,8 Change Pitch<p> 16,4,8" },
        { "no stored mode, auto-tempo",   { "tempo" },          "Stretch 16,0,7 Stretch Options 23,0,1 Speed Info 16,1,8 Pitch 16,3,8 Change Pitch<p> 16,4,8" },
        { "stored Efficient, auto-tempo", { "efficient" },      "Stretch 16,0,8 Speed Info 16,1,8 Pitch 16,3,8 Change Pitch<p> 16,4,8" },
        { "auto-tempo mixed",             { "tempo", "plain" }, "Stretch 16,0,8 Pitch 16,3,8 Change Pitch<p> 16,4,8" },
        { "auto-pitch",                   { "pitch" },          "Stretch 16,0,7 Stretch Options 23,0,1 Speed 16,1,8 Change Speed<p> 16,2,8 Pitch Info 16,3,8" },
        { "the plug-in mode, auto-pitch", { "ara" },            "Stretch 16,0,8 Speed 16,1,8 Change Speed<p> 16,2,8 Show Melodyne UI 16,3,8 Convert to MIDI clip 16,4,8" },
    };

    // The clips lie end to end, each with the default length of 2 seconds. "plain" has neither
    // automatic mode nor loop info, which makes it the contrast for the others.
    open (clip ("plain", 0) + clip ("tempo", 2, "autoTempo=\"1\"", loop) + clip ("efficient", 4, "autoTempo=\"1\" elastiqueMode=\"7\"", loop)
            + clip ("pitch", 6, "autoPitch=\"1\"", loop) + clip ("ara", 8, "autoPitch=\"1\" elastiqueMode=\"5\"", loop));

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SelectableList selection;

        for (auto* n : c.selected)
            selection.add (&clipNamed (n));

        PropertyCompSet set (selection);
        AudioClipBaseSelectableClass::addTimeStretchRows (edit.get(), selection, set);
        juce::StringArray rows;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            rows.add (row->getName() + " " + juce::String (row->gridX) + "," + juce::String (row->gridY) + "," + juce::String (row->gridWidth));
        }

        // Comparing the joined text catches a missing, extra, moved or reordered row alike.
        EXPECT_EQ (rows.joinIntoString (" "), juce::String (c.rows));
    }
}

TEST_F (AudioClipStretchOptionsTest, TheOptionsMenuTogglesEachFieldAndTheClipKeepsThemAsText)
{
    open (clip ("a", 0, "elastiqueMode=\"6\""));
    auto& a = clipNamed ("a");
    const auto selection = selectionOf ({ "a" });

    // Formants off: the peak-pitch items are greyed; the stored order (64 by default) is ticked.
    const auto items = describe (AudioClipBaseSelectableClass::createTimeStretchOptionsMenu (a.getElastiqueProOptions()));
    // Items 1 to 4 are the switches, while a peak-pitch item uses the order itself as its id, from
    // 8 to 512, so the two ranges cannot collide. The frequencies are 44100 divided by the order,
    // cut to whole Hz: 44100 / 256 gives 172.
    EXPECT_EQ (items.joinIntoString ("|"),
               "1:Stereo Mode: L/R*|2:Stereo Mode: M/S|3:Synchronize Timestretch / Pitchshift|4:Preserve Formants"
               "|512:Peak Pitch: E2 / 86Hz(off)|256:Peak Pitch: E3 / 172Hz(off)|128:Peak Pitch: E4 / 344Hz(off)"
               "|64:Peak Pitch: E5 / 689Hz(off)*|32:Peak Pitch: E6 / 1378Hz(off)|16:Peak Pitch: E7 / 2756Hz(off)"
               "|8:Peak Pitch: E8 / 5512Hz(off)");

    struct Step
    {
        int answer;
        const char* stored;     // "elastiqueOptions" afterwards
    };

    // The steps build on each other. In the stored text the second field is mid/side, the third
    // synchronise, the fourth formants and the fifth the peak-pitch order. Items 3 and 4 flip
    // their field, whereas 1 and 2 set the stereo field to 0 or 1. Switching formants off keeps
    // the chosen order of 256.
    const Step steps[] =
    {
        { 4,   "1/0/0/1/64" },       // formants on
        { 256, "1/0/0/1/256" },
        { 2,   "1/1/0/1/256" },      // mid/side
        { 3,   "1/1/1/1/256" },
        { 0,   "1/1/1/1/256" },      // dismissed
        { 1,   "1/0/1/1/256" },
        { 4,   "1/0/1/0/256" },      // formants again: off
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.answer);
        // Queued before set(), because the menu takes its answer during that call and the state is
        // read straight after it.
        services.addAnswer (s.answer);
        set (selection, "Stretch Options");
        EXPECT_EQ (a.state["elastiqueOptions"].toString(), s.stored);
    }

    // With formants on, the peak pitches can be chosen.
    auto on = a.getElastiqueProOptions();
    // This changes a local copy only. The clip still has formants off, which is why the text read
    // back later has 0 in the fourth field.
    on.preserveFormants = true;
    EXPECT_TRUE (describe (AudioClipBaseSelectableClass::createTimeStretchOptionsMenu (on)).contains ("256:Peak Pitch: E3 / 172Hz*"));

    // The text goes into the saved Edit and comes back from it.
    const auto saved = edit->state.toXmlString();
    // `a` belongs to the Edit released here and must not be used from now on, so the clip is
    // looked up again by name in the reopened one.
    edit = nullptr;
    openEditFromXml (saved);
    const auto back = clipNamed ("a").getElastiqueProOptions();
    EXPECT_EQ (back.toString(), "1/0/1/0/256");
    EXPECT_TRUE (back.synchronise);
    EXPECT_EQ (back.peakPitchOrder, 256);
}

TEST_F (AudioClipStretchOptionsTest, BeatPointsMenuScalesTheBeatsAndAddsAPointAtEachBeat)
{
    auto clicks = makeClicks();
    const juce::String sourced = "source=\"" + clicks->getID().toString() + "\"";
    auto loop = [] (const char* beats) { return juce::String ("<LOOPINFO numBeats=\"") + beats + "\" numerator=\"4\" denominator=\"4\"/>"; };
    auto withPoint = juce::String ("<LOOPINFO numBeats=\"4\"><LOOPPOINTS><LOOPPOINT value=\"123\" type=\"0\"/></LOOPPOINTS></LOOPINFO>");

    open (clip ("long", 0, {}, loop ("300")) + clip ("short", 2, {}, loop ("1.5")) + clip ("four", 4, sourced, loop ("4"))
            + clip ("unread", 6, {}, withPoint));

    // Doubling and halving stay within 1 .. 512 beats.
    struct Case { const char* clip; int item; double beats; };

    // 300 doubled would be 600 and is held at 512; 1.5 halved would be 0.75 and is held at 1.
    // "four" goes to 8 and back to 4, and the beat-point check further down relies on that 4.
    for (auto& c : { Case { "long", 6, 512.0 }, Case { "short", 7, 1.0 }, Case { "four", 6, 8.0 }, Case { "four", 7, 4.0 } })
    {
        SCOPED_TRACE (juce::String (c.clip) + " " + juce::String (c.item));
        AudioClipBaseSelectableClass::applyBeatPointsChoice (c.item, clipNamed (c.clip));
        EXPECT_EQ (clipNamed (c.clip).getLoopInfo().getNumBeats(), c.beats);
    }

    // Lists a clip's loop points as "position/type". It looks the clip up on each call, so it
    // shows the current state.
    auto points = [this] (const char* name)
    {
        juce::StringArray p;
        auto& info = clipNamed (name).getLoopInfo();

        for (int i = 0; i < info.getNumLoopPoints(); ++i)
            p.add (juce::String (info.getLoopPoint (i).position) + "/" + juce::String (info.getLoopPoint (i).type));

        return p.joinIntoString (" ");
    };

    // Without loop points there is nothing to clear.
    auto& four = clipNamed ("four");
    // contains() compares whole items, so the "(off)" is part of the check, and the same text
    // without it later proves that the item is enabled.
    EXPECT_TRUE (describe (AudioClipBaseSelectableClass::createBeatPointsMenu (four)).contains ("3:Clear all beat points(off)"));

    // Four beats over the whole 88200-sample file, through the panel row.
    services.addAnswer (2);
    set (selectionOf ({ "four" }), "Beat Points<p>");
    // 88200 samples / 4 beats puts the points 22050 apart, starting at 0. The end of the file,
    // 88200, gets no point.
    EXPECT_EQ (points ("four"), "0/0 22050/0 44100/0 66150/0");
    EXPECT_TRUE (describe (AudioClipBaseSelectableClass::createBeatPointsMenu (four)).contains ("3:Clear all beat points"));

    // Control: a clip whose source can't be read only loses its points.
    ASSERT_EQ (points ("unread"), "123/0");
    AudioClipBaseSelectableClass::applyBeatPointsChoice (2, clipNamed ("unread"));
    EXPECT_EQ (points ("unread"), "");

    AudioClipBaseSelectableClass::applyBeatPointsChoice (3, four);
    EXPECT_EQ (points ("four"), "");
}

TEST_F (AudioClipStretchOptionsTest, ASensitivityDragIsAppliedOnceAfterItStops)
{
    open (clip ("a", 0, "beatSensitivity=\"0.5\""));
    auto& a = clipNamed ("a");
    // Detection has to be off at the start, or the check after the drag could not show that the
    // delayed write switched it on.
    ASSERT_FALSE (a.getAutoDetectBeats());

    struct Counter  : public juce::ValueTree::Listener
    {
        // Adds 1 for a change of this property and 0 for any other. A ValueTree reports a property
        // only when its value differs, so storing the same value again is not counted.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override   { writes += id == juce::Identifier ("beatSensitivity"); }
        int writes = 0;
    } counter;

    // JUCE ties a listener to this very ValueTree object, so it is removed through the same
    // a.state at the end, before the counter goes out of scope. The checks in between are EXPECTs,
    // which do not return early and skip the removal.
    a.state.addListener (&counter);
    {
        AudioClipBaseSelectableClass::BeatSensitivityComp comp (a);
        EXPECT_EQ (comp.getSlider().getValue(), 0.5);

        // Three movements in one go: nothing yet, then one write of the last value.
        for (auto v : { 0.2, 0.4, 0.7 })
            comp.getSlider().setValue (v, juce::sendNotificationSync);

        // The slider notified synchronously and the message loop has not run since, so a count
        // above 0 would mean a write during the drag itself.
        EXPECT_EQ (counter.writes, 0);
        EXPECT_TRUE (pumpUntil ([&] { return counter.writes > 0; }));
        // Keeps the message loop running after the first write, so that a second, late one would
        // show up in the count.
        pumpFor (250);
        EXPECT_EQ (counter.writes, 1);
        // 0.7 has no exact binary form, hence the tolerant comparison; 0.5 above is exact and can
        // be compared directly.
        EXPECT_FLOAT_EQ (a.getBeatSensitivity(), 0.7f);
        EXPECT_TRUE (a.getAutoDetectBeats());

        // The menu's own item finds nothing left to do.
        AudioClipBaseSelectableClass::applyBeatPointsChoice (4, a);
        EXPECT_EQ (counter.writes, 1);
    }

    // A new slider starts from the clip's value; a change smaller than 0.001 is no change.
    AudioClipBaseSelectableClass::BeatSensitivityComp again (a);
    // The pending value is static, shared by all these sliders, so a new slider has to load it
    // from its own clip.
    EXPECT_FLOAT_EQ (AudioClipBaseSelectableClass::BeatSensitivityComp::getPendingSensitivity(), 0.7f);
    // 0.7005 is 0.0005 away from the stored 0.7, under the limit of 0.001.
    again.getSlider().setValue (0.7005, juce::sendNotificationSync);
    pumpFor (250);
    EXPECT_EQ (counter.writes, 1);
    a.state.removeListener (&counter);
}

TEST_F (AudioClipStretchOptionsTest, LoopStartAndEndMarkTheSourceTheClipPlays)
{
    auto clicks = makeClicks();
    const juce::String sourced = "source=\"" + clicks->getID().toString() + "\"";
    open (clip ("a", 0, sourced + " offset=\"0.5\" length=\"1\"") + clip ("b", 4, sourced + " offset=\"0.25\" length=\"1\"")
            + clip ("none", 8, "offset=\"0.5\"") + clip ("fast", 12, sourced + " offset=\"0.25\" length=\"0.5\" speed=\"2\""));

    // Item 1 sets the start, 2 the end, 3 both, and 0 is a dismissed menu. An `out` of -1 means
    // that no end marker is set.
    struct Case { const char* clip; int item; juce::int64 in, out; };

    // Markers are source samples: in = offset x speed x 44100, out = (offset + length) x speed x
    // 44100. For "fast", 0.25 x 2 x 44100 = 22050 and 0.75 x 2 x 44100 = 66150. A clip's start in
    // the Edit plays no part. The rows for "b" run in order, each starting from the markers the
    // one before left.
    const Case cases[] =
    {
        { "a",    3, 22050, 66150 },    // 0.5 s .. 1.5 s
        { "b",    1, 11025, -1 },       // the start alone
        { "b",    2, 11025, 55125 },    // then the end
        { "b",    0, 11025, 55125 },    // dismissed
        { "none", 3, 0, -1 },           // no source length: nothing set
        { "fast", 3, 22050, 66150 },    // at double speed 0.25 s .. 0.75 s of the Edit play 0.5 s .. 1.5 s of the source
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.clip) + " " + juce::String (c.item));
        AudioClipBaseSelectableClass::applyLoopStartEndChoice (c.item, clipNamed (c.clip));
        EXPECT_EQ (clipNamed (c.clip).getLoopInfo().getInMarker(), c.in);
        EXPECT_EQ (clipNamed (c.clip).getLoopInfo().getOutMarker(), c.out);
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

// The plug-in stretch mode (5) is offered once a plug-in that can stretch clips is known: the
// "Stretch" list then holds it, choosing it stores mode 5, and the block shows the plug-in's
// two buttons in place of the pitch rows.
TEST_F (AudioClipStretchOptionsTest, ThePluginStretchModeIsOfferedOnceSuchAPluginIsKnown)
{
    // A reference to the list of the shared manager, which outlives this test. The types are
    // therefore copied first and put back at the end.
    auto& known = FilterManager::getInstance()->getKnownPluginList();
    const auto typesBefore = known.getTypes();
    // The manager installs its check when made; earlier tests may have put another in.
    TimeStretcher::setAraStretchPluginCheck (&FilterManager::isAraStretchPluginKnown);
    const auto araName = TimeStretcher::getNameOfMode (TimeStretcher::melodyne);

    // Only this description is added to the list; addType() does not open the file, so the path
    // need not exist.
    juce::PluginDescription melodyne;
    melodyne.name = "Melodyne";
    melodyne.pluginFormatName = "VST3";
    melodyne.fileOrIdentifier = "/nowhere/Melodyne.vst3";
    melodyne.version = "2.1.0";     // below 2 would not stretch

    open (clip ("a", 0));
    auto& a = clipNamed ("a");
    const auto selection = selectionOf ({ "a" });

    // Each pass empties the list first, so the one plug-in it can hold is the one added here. The
    // pass without it shows that the check really decides.
    for (bool isKnown : { false, true })
    {
        SCOPED_TRACE (isKnown);
        known.clear();

        if (isKnown)
            known.addType (melodyne);

        PropertyCompSet before (selection);
        AudioClipBaseSelectableClass::addTimeStretchRows (edit.get(), selection, before);
        // Points into a row that belongs to `before`, so it is valid only within this pass.
        ChoicePropertyComp* stretch = nullptr;

        for (int i = 0; i < before.getNumComponents(); ++i)
            if (auto* row = dynamic_cast<ChoicePropertyComp*> (before.getComponent (i).get()); row != nullptr && row->getName() == "Stretch")
                stretch = row;

        ASSERT_NE (stretch, nullptr);
        EXPECT_EQ (stretch->getOptionButton().getChoices().contains (araName), isKnown);

        // Sent even when the list does not offer the name. In the first pass the clip must then
        // not end up in the plug-in mode.
        set (selection, "Stretch", araName);
        EXPECT_EQ (a.getTimeStretchMode() == TimeStretcher::melodyne, isKnown);

        // Rows are chosen when they are added, so a second set is needed to see the effect of the
        // new mode.
        PropertyCompSet after (selection);
        AudioClipBaseSelectableClass::addTimeStretchRows (edit.get(), selection, after);
        bool buttonShown = false;

        for (int i = 0; i < after.getNumComponents(); ++i)
            buttonShown = buttonShown || after.getComponent (i)->getName() == "Show Melodyne UI";

        EXPECT_EQ (buttonShown, isKnown);
        // Takes the clip out of the plug-in mode, so that a pass can reach it only through its own
        // choice.
        a.setTimeStretchMode (TimeStretcher::disabled);
    }

    known.clear();

    for (auto& t : typesBefore)
        known.addType (t);

    // Leaves an empty check behind, so a test that needs the plug-in mode has to install one
    // itself, as this one does at its start.
    TimeStretcher::setAraStretchPluginCheck ({});
}

} // namespace fervaline_test
