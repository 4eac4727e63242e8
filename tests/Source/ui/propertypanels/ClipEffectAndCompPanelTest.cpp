/*
 * Reads and writes the property rows of clip effects, an Edit and a comp group by row name,
 * against an Edit loaded from XML. SetUp puts a project and a wave on disk first, because the
 * Edit's clip refers to the wave through its project item's ID. The helpers look the model objects
 * up in the Edit on each call, while set() and get() go through the panel class found for the
 * first selected object. The tests then compare what a row shows with what the model holds,
 * including for out-of-range, unknown and mixed input.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/ClipEffectSelectableClasses.h"
#include "ui/propertypanels/EditAndCompSelectableClasses.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/StepClipChannelSelectableClass.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_SampleClipEffects.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_CompSection.h>
#include <fervaline_engine/model/tracks/fervaline_TrackComp.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** An Edit at 120 bpm with one wave clip whose chain is two step volume effects, a normalise
    and a make-mono effect, and a comp group of two sections in seconds. */
class ClipEffectAndCompPanelTest  : public WindowTest
{
protected:
    // The order matters: the panel classes are registered before a test looks one up, and the
    // project, wave and item exist before the Edit whose XML carries the item's ID. A failed
    // ASSERT leaves SetUp early; gtest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);

        // The step volume effect's steps cover its clip's source: the clip plays a 4 s file.
        auto f = appDataFolder.getChildFile ("Effects").getChildFile ("Effects.fervaline");
        f.getParentDirectory().createDirectory();
        {
            // The inner scope drops this reference once the project is saved; the manager below is
            // handed the file, not this object.
            Project::Ptr p = new Project (f);
            p->createNewProjectId();
            p->setProjectProperty ("name", "Effects");
            p->save();
        }
        auto* pm = ProjectManager::getInstance();
        project = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
        ASSERT_NE (project, nullptr);
        auto wave = project->getDirectory().getChildFile ("sine.wav");
        ASSERT_TRUE (runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "16", wave.getFullPathName(), "synth", "4", "sine", "100" }));
        auto item = project->createNewItem (wave, "wave", "sine", {}, 5, false);

        // The tests lean on these values: the effects' order gives the indexes 0 to 3 passed to
        // effect(), and the section ends of 2 and 4 s become 4 and 8 beats. The two step volume
        // effects start with different lengths, and the second without a pattern, so equal values
        // afterwards show that a write reached both.
        openEditFromXml ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/>"
                         "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
                         "<TRACK name=\"T\" mediaId=\"1234/100\" compGroup=\"0\">"
                         "<CLIP type=\"wave\" name=\"W\" start=\"0\" length=\"4\" mediaId=\"1234/c01\" source=\""
                         + item->getID().toString() + "\"><EFFECTS>"
                         "<EFFECT type=\"stepVolume\" noteLength=\"0.25\" crossfadeLength=\"0.01\" pattern=\"1\"/>"
                         "<EFFECT type=\"stepVolume\" noteLength=\"0.5\" crossfadeLength=\"0.02\"/>"
                         "<EFFECT type=\"normalise\" level=\"-1\"/><EFFECT type=\"makeMono\" channels=\"1\"/>"
                         "</EFFECTS></CLIP></TRACK>"
                         "<TRACKCOMPS><TRACKCOMP name=\"takes\" includedColour=\"ff00ff00\" excludedColour=\"ff808080\">"
                         "<COMPSECTION track=\"1234/100\" end=\"2\"/><COMPSECTION track=\"1234/100\" end=\"4\"/>"
                         "</TRACKCOMP></TRACKCOMPS></EDIT>");
    }

    // Takes the chain of the first audio clip that has one, so a second clip with effects in the
    // XML would go unseen. Null when no clip has a chain.
    ClipEffect* effect (int index) const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (auto* a = dynamic_cast<AudioClipBase*> (c); a != nullptr && a->getClipEffects() != nullptr)
                    return a->getClipEffects()->objects[index];

        return nullptr;
    }

    // These three rely on the order of the EFFECT elements in SetUp: 0 and 1 are step volume, 2 is
    // normalise, 3 is make-mono. Moving an element there means changing the indexes here.
    StepVolumeEffect& stepVolume (int index) const  { return *dynamic_cast<StepVolumeEffect*> (effect (index)); }
    NormaliseEffect& normalise() const              { return *dynamic_cast<NormaliseEffect*> (effect (2)); }
    MakeMonoEffect& makeMono() const                { return *dynamic_cast<MakeMonoEffect*> (effect (3)); }

    // Throws instead of returning null, so that it can return a reference and a test can check for
    // the group with ASSERT_NO_THROW.
    TrackCompManager::TrackComp& comp() const
    {
        for (auto* t : edit->getClipTracks())
            if (auto c = edit->getTrackCompManager().getTrackCompForTrack (t))
                return *c;

        throw std::runtime_error ("no comp group");
    }

    static SelectableClassWithPropertyPanel& panelOf (Selectable& s)
    {
        return *dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&s));
    }

    // The first object alone decides which panel class is asked, but the whole selection is passed
    // on, so one call can change several objects.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        panelOf (*selection.getFirst()).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return panelOf (*selection.getFirst()).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    // Draws the first steps as text, "x" for a note and "." for none: notes on steps 0 and 4 of 8
    // read "x...x...".
    static juce::String stepsOf (StepVolumeEffect& e, int count)
    {
        StepVolumeEffect::Pattern p (e);
        juce::String steps;

        for (int i = 0; i < count; ++i)
            steps << (p.getNote (i) ? "x" : ".");

        return steps;
    }

    // Undoes SetUp from the top down: the Edit goes before the project that owns its clip's wave.
    // The project is still null if SetUp stopped before adding it, hence the check.
    void TearDown() override
    {
        edit = nullptr;

        if (project != nullptr)
            project->save();

        project = nullptr;
        AudioFileManager::getInstance().clearFiles();
        WindowTest::TearDown();
    }

    // Filled by SetUp and held as a member so that it lasts through the test body and TearDown.
    SelectableClass::Registrations registrations;
    Project::Ptr project;
};

//==============================================================================
TEST_F (ClipEffectAndCompPanelTest, EachObjectHasItsPanelWithItsRows)
{
    // Asserted first because the table below dereferences the effects; a fourth effect means the
    // three before it exist too.
    ASSERT_NE (effect (3), nullptr) << "the clip's chain";
    ASSERT_NO_THROW (comp());

    struct Case { Selectable* object; juce::StringArray rows; };
    const Case cases[] = {
        { &stepVolume (0), { "Step Length", "Crossfade Time", "Note On Every", "Clear Channel", "Randomise Channel", "Shift Notes" } },
        { &normalise(),    { "Peak level" } },
        { &makeMono(),     { "Make mono" } },
        { edit.get(),      { "Name" } },
        { &comp(),         { "Name", "Time Format", "Included Colour", "Excluded Colour" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rows[0]);
        const auto rows = panelOf (*c.object).createPropertySet ({ c.object });
        // An ASSERT, since the loop below indexes the components by the expected rows.
        ASSERT_EQ (rows.getNumComponents(), c.rows.size());

        for (int i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ (rows.getComponent (i)->getName(), c.rows[i]);
    }

    EXPECT_NE (dynamic_cast<StepVolumeEffectSelectableClass*> (SelectableClass::findClassFor (&stepVolume (1))), nullptr);
    EXPECT_NE (dynamic_cast<TrackCompSelectableClass*> (SelectableClass::findClassFor (&comp())), nullptr);
    EXPECT_NE (dynamic_cast<EditSelectableClass*> (SelectableClass::findClassFor (edit.get())), nullptr);
}

TEST_F (ClipEffectAndCompPanelTest, StepVolumeRowsWriteEverySelectedEffect)
{
    const SelectableList both { &stepVolume (0), &stepVolume (1) };

    // The row works in milliseconds, the effect in seconds: 250 is stored as 0.25. The text read
    // back is the value followed by its display form in quotes.
    set (both, "Crossfade Time", 250);
    EXPECT_DOUBLE_EQ (stepVolume (0).crossfadeLength.get(), 0.25);
    EXPECT_DOUBLE_EQ (stepVolume (1).crossfadeLength.get(), 0.25);
    EXPECT_EQ (get (both, "Crossfade Time").toString(), "250\"250 ms\"");

    struct Case { juce::var value; double seconds; };
    // The cases run in order on the same effects. -20 is held at 0 and 9000 at 500 ms; "abc"
    // changes nothing, so its 0.5 is what the case before it left.
    const Case crossfades[] = { { "-20", 0.0 }, { 12.5, 0.0125 }, { "9000", 0.5 }, { "abc", 0.5 } };

    for (auto& c : crossfades)
    {
        SCOPED_TRACE (c.value.toString());
        set (both, "Crossfade Time", c.value);
        EXPECT_DOUBLE_EQ (stepVolume (1).crossfadeLength.get(), c.seconds);
    }

    EXPECT_EQ (get (both, "Crossfade Time").toString(), "500\"500 ms\"");

    set (both, "Step Length", "1/8 beat");
    EXPECT_DOUBLE_EQ (stepVolume (1).noteLength.get(), 0.125);
    set (both, "Step Length", "7 beats");
    EXPECT_DOUBLE_EQ (stepVolume (1).noteLength.get(), 0.125) << "not a choice: refused";
    EXPECT_EQ (get (both, "Step Length").toString(), "1/8 beat");

    // The step rows of the channel panel, made for this one, reach it through their selection.
    StepClipChannelSelectableClass::NoteTogglerPropertyComponent toggler (both);
    StepClipChannelSelectableClass::ShiftNotesPropertyComponent shifter (both);

    struct Step { std::function<void()> action; const char* steps; };
    // Each step starts from the result of the one before: button 3 puts a note on every fourth
    // step, the shift moves them all one step later, and the clear empties them.
    const Step steps[] = {
        { [&] { toggler.getButton (3)->onClick(); },        "x...x...x...x..." },
        { [&] { shifter.getButton (true).onClick(); },      ".x...x...x...x.." },
        { [&] { set (both, "Clear Channel", {}); },         "................" },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.steps);
        s.action();
        EXPECT_EQ (stepsOf (stepVolume (0), 16), s.steps);
        EXPECT_EQ (stepsOf (stepVolume (1), 16), s.steps);
    }
}

TEST_F (ClipEffectAndCompPanelTest, PeakLevelAndMonoChoice)
{
    const SelectableList level { &normalise() };
    set (level, "Peak level", "-3");
    EXPECT_DOUBLE_EQ (normalise().level.get(), -3.0);
    EXPECT_TRUE (get (level, "Peak level").toString().contains ("-3.0 dB")) << get (level, "Peak level").toString();
    // The row stops at -60 dB, so -200 is stored as -60.
    set (level, "Peak level", -200.0);
    EXPECT_DOUBLE_EQ (normalise().level.get(), -60.0) << "the row's range";

    // Assigning the property directly goes round the row's range, so the model really holds -120
    // and the row has to show a level below its own minimum.
    normalise().level = -120.0;   // as a file may hold it
    EXPECT_TRUE (get (level, "Peak level").toString().contains ("-INF dB")) << get (level, "Peak level").toString();

    const SelectableList mono { &makeMono() };
    EXPECT_EQ (get (mono, "Make mono").toString(), "Use left channel only");
    set (mono, "Make mono", "Use right channel only");
    EXPECT_EQ (makeMono().channels.get(), 2);
    set (mono, "Make mono", "Use the middle one");
    EXPECT_EQ (makeMono().channels.get(), 2) << "not a choice: refused";
    // No choice stands for 7, so the row reads as empty rather than naming a wrong channel.
    makeMono().channels = 7;
    EXPECT_EQ (get (mono, "Make mono").toString(), "");
}

TEST_F (ClipEffectAndCompPanelTest, AnEditIsRenamedThroughItsProjectItemAndOneWithoutKeepsItsName)
{
    const SelectableList loose { edit.get() };
    // The Edit opened from XML has no project item, which is the case the refused rename needs.
    ASSERT_EQ (edit->findProjectItem(), nullptr);
    const auto before = edit->getName();
    set (loose, "Name", "Renamed");
    EXPECT_EQ (edit->getName(), before);
    EXPECT_EQ (get (loose, "Name").toString(), before);

    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    ASSERT_TRUE (file.replaceWithText ("<EDIT/>"));
    auto item = project->createNewItem (file, "edit", "Song", {}, 5, false);
    ASSERT_NE (item, nullptr);
    // A second Edit, built with the new item's ID, so that findProjectItem() leads back to that
    // item.
    Edit listed (Edit::noPlayback, nullptr, 1, item->getID(), file);
    ASSERT_EQ (listed.findProjectItem(), item);

    const SelectableList both { edit.get(), &listed };
    set (both, "Name", "Chorus");
    EXPECT_EQ (item->getName(), "Chorus");
    // Compared with the Edit's own name, not with "Chorus": the new name is checked on the item
    // above.
    EXPECT_EQ (get ({ &listed }, "Name").toString(), listed.getName());
    EXPECT_EQ (edit->getName(), before) << "the one without an item is left alone";
}

TEST_F (ClipEffectAndCompPanelTest, CompGroupNameColoursAndOneConversionPerTimeFormatSwitch)
{
    const SelectableList c { &comp() };
    // Joins the sections' end times as the model holds them, in seconds or beats according to the
    // group's time format.
    auto ends = [this]
    {
        juce::StringArray texts;

        for (auto* s : comp().objects)
            texts.add (juce::String (s->getEnd()));

        return texts.joinIntoString (",");
    };

    set (c, "Name", "vocals");
    EXPECT_EQ (comp().name.get(), "vocals");
    EXPECT_EQ (get (c, "Time Format").toString(), "Seconds/milliseconds");

    // 120 bpm: 2 s is 4 beats. Choosing bars/beats twice converts once.
    edit->getUndoManager().beginNewTransaction();
    // The transaction begun above keeps the earlier rename out of the undo step tested below.
    set (c, "Time Format", "Bars/beats");
    EXPECT_EQ (ends(), "4,8");
    // A second conversion would take 4 and 8 for seconds and give 8 and 16.
    set (c, "Time Format", "Bars/beats");
    EXPECT_EQ (ends(), "4,8");
    EXPECT_EQ (get (c, "Time Format").toString(), "Bars/beats");

    edit->getUndoManager().undo();
    // 0 is the seconds format the group started with.
    EXPECT_EQ (comp().timeFormat.get(), 0);
    EXPECT_EQ (ends(), "2,4") << "one undo step takes the switch and its conversion back";

    // Colours are passed as eight hex digits, alpha first: ff0000ff is opaque blue.
    set (c, "Included Colour", "ff0000ff");
    EXPECT_EQ (comp().includedColour.get(), juce::Colour (0xff0000ff));
    EXPECT_EQ (get (c, "Included Colour").toString(), "ff0000ff");
    set (c, "Excluded Colour", "ff123456");
    EXPECT_EQ (get (c, "Excluded Colour").toString(), "ff123456");
    EXPECT_EQ (comp().includedColour.get(), juce::Colour (0xff0000ff)) << "the other stays";
}

} // namespace fervaline_test
