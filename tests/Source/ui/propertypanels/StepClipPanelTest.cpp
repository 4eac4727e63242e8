/*
 * Drives the property panel classes for step clips and their sections without a real pane, by
 * building small Edits from XML text and calling the classes directly. A test opens its Edit
 * through open(), picks clips by name or sections by position, sends a row's value through set()
 * and then checks the model, its saved state or the row's text from get(). Menus and messages go
 * through the test services, so a menu's answer is queued before the call that shows it. The
 * manager takes part only where the selection itself matters, as set() and get() receive their
 * selection as an argument.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "projects/PresetLibrary.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/MidiClipSelectableClass.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/StepClipPatternSelectableClass.h"
#include "ui/propertypanels/StepClipSelectableClass.h"
#include "ui/propertypanels/StepLengths.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Two channels and four patterns: 0 and 1 of 16 quarter-beat steps (0 lights channel 0 on
        steps 0 and 2), 2 of 8 steps of 0.3 beats (no length of the table), 3 of 16 again. */
    juce::String fourPatterns()
    {
        // A pattern string is read from the left, one digit per step, and steps past its end are
        // off: "101" lights steps 0 and 2 of 16. Rows follow the order of the channels, so pattern
        // 1 needs an empty first row to light step 0 of channel 1.
        return "<CHANNELS><CHANNEL note=\"36\" name=\"Kick\"/><CHANNEL note=\"38\"/></CHANNELS>"
               "<PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL pattern=\"101\"/></PATTERN>"
               "<PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL/><CHANNEL pattern=\"10\"/></PATTERN>"
               "<PATTERN numNotes=\"8\" noteLength=\"0.3\"/>"
               "<PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL pattern=\"1\"/></PATTERN></PATTERNS>";
    }

    // The clip is 2 s long, which at 120 bpm is 4 beats, the length of one pattern of 16
    // quarter-beat steps. The offset is there for the preset test, which checks that it is left
    // out of a preset.
    juce::String stepClip (const juce::String& name, double start, const juce::String& sequence = "0,1,2,3")
    {
        // Static, so that clips built by different calls, also in later tests of the same run, get
        // different media ids.
        static int nextId = 0xb00;
        return "<CLIP type=\"sequencer\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\"2\" offset=\"0.5\""
                 " mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" sequence=\"" + sequence + "\">"
                 + fourPatterns() + "</CLIP>";
    }

    juce::String midiClip (const juce::String& name, double start)
    {
        return "<CLIP type=\"midi\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\"2\" mediaId=\"1234/c0"
                 + name + "\"><MIDISEQUENCE ver=\"1\"/></CLIP>";
    }
}

//==============================================================================
/** The panel classes as the program registers them and an Edit at 120 bpm in 4/4 whose tracks
    hold the clips given, one track per text. */
class StepClipPanelTest  : public WindowTest
{
protected:
    // The base class is set up first, then the panel classes are registered, so that classFor()
    // can find them in the test's body.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    // The selection is emptied and the manager dropped before the base class tears down, because
    // open() gave the manager the Edit and its view state. The manager is null when a test ends
    // without having opened an Edit.
    void TearDown() override
    {
        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        WindowTest::TearDown();
    }

    // Each text becomes the content of one track, so joined clips share a track while separate
    // texts give separate tracks. At 120 bpm a beat lasts 0.5 s, and in 4/4 a bar has 4 beats; the
    // bar counts and note positions expected below rest on this.
    Edit& open (const juce::StringArray& tracks)
    {
        juce::String xml ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/>"
                          "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>");

        for (int i = 0; i < tracks.size(); ++i)
            xml << "<TRACK name=\"T" << i << "\" mediaId=\"1234/" << (100 + i) << "\">" << tracks[i] << "</TRACK>";

        auto& e = openEditFromXml (xml + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        return e;
    }

    // Gives the first match in track order, so names must differ within a test. It throws rather
    // than returning null, which makes a misspelt name fail the test with that name in the
    // message.
    Clip& clipNamed (const juce::String& name) const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (c->getName() == name)
                    return *c;

        throw std::runtime_error (("no clip " + name).toStdString());
    }

    // The cast is to a reference, so a clip of another kind throws std::bad_cast instead of giving
    // a null pointer.
    StepClip& step (const juce::String& name) const     { return dynamic_cast<StepClip&> (clipNamed (name)); }

    // Keeps the order of the names. That matters because classFor() is asked about the first item
    // only. The manager's own selection is not touched.
    SelectableList selectionOf (std::initializer_list<const char*> names) const
    {
        SelectableList list;

        for (auto* n : names)
            list.add (&clipNamed (n));

        return list;
    }

    // The numbers are places in the clip's sequence, not pattern numbers: with the sequence
    // "4,2,2,2", position 0 is the section that plays pattern 4. The order given is kept, so a
    // test can hand over sections out of order.
    SelectableList sectionsOf (StepClip& clip, std::initializer_list<int> positions) const
    {
        SelectableList list;

        for (auto p : positions)
            list.add (clip.getPatternInstances()[p].get());

        return list;
    }

    // Throws both when no class is found and when the class found has no property panel, as the
    // cast gives null in either case.
    SelectableClassWithPropertyPanel& classFor (Selectable* s) const
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (s));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    // Stands for an edit in the pane, or for a press when the row is a button. The class of the
    // first item handles the change for the whole selection, with the open Edit and its view state
    // as context, so open() must have run.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        classFor (selection.getFirst()).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return classFor (selection.getFirst()).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    // Collects both kinds of bubble and leaves out other shown items, such as menus. Items pile up
    // until clearShownItems(), so a test clears them before the step whose message it wants to
    // see.
    juce::StringArray bubbles()
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble" || item.kind == "editWindowBubble")
                texts.add (item.text);

        return texts;
    }

    // Reads the saved property, a comma-separated list of zero-based pattern indices with one
    // entry per section. It is an empty text when the clip has no sections.
    static juce::String sequenceOf (StepClip& clip)     { return clip.state[IDs::sequence].toString(); }

    // A member, so that the registrations last for the whole test and not just for SetUp().
    SelectableClass::Registrations registrations;
    // Null until open() makes one for the Edit it has just opened.
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (StepClipPanelTest, StepClipsAndTheirSectionsHaveTheirOwnPanelsWithRowsForOneOrSeveralClips)
{
    open ({ stepClip ("S", 0) + stepClip ("U", 4) + midiClip ("M", 8) });

    EXPECT_NE (dynamic_cast<StepClipSelectableClass*> (SelectableClass::findClassFor (&step ("S"))), nullptr);
    EXPECT_NE (dynamic_cast<StepClipPatternSelectableClass*> (SelectableClass::findClassFor (step ("S").getPatternInstances()[0].get())),
               nullptr);
    EXPECT_NE (dynamic_cast<MidiClipSelectableClass*> (SelectableClass::findClassFor (&clipNamed ("M"))), nullptr) << "control";

    // The first row is "Name" for a single clip and "Rename" for several. The "<p>" is part of the
    // row's key and has to be spelt out for findComponent().
    struct Case { std::initializer_list<const char*> clips; const char* firstRow; juce::StringArray present, absent; };
    const Case cases[] = {
        { { "S" },      "Name",   { "Velocity", "Speed", "Reset Ratio", "Create Preset<p>", "Render to MIDI Clip", "Add Channel" }, { "Create Comp" } },
        { { "S", "U" }, "Rename", { "Velocity", "Create Comp", "Render Clip" }, { "Create Preset<p>" } },
        // Mixed kinds get the plain clip panel.
        { { "S", "M" }, "Rename", { "Colour" }, { "Velocity", "Create Preset<p>", "Add Channel" } },
    };

    for (auto& c : cases)
    {
        const auto selection = selectionOf (c.clips);
        SCOPED_TRACE (selection.size());
        // The class is chosen by the first item alone, so in the case of S with M it is the step
        // clip's class that is asked, and it has to give up its own rows for a mixed selection.
        const auto rows = classFor (selection.getFirst()).createPropertySet (selection);
        ASSERT_GT (rows.getNumComponents(), 0);
        EXPECT_EQ (rows.getComponent (0)->getName(), c.firstRow);

        for (auto& key : c.present)
            EXPECT_NE (rows.findComponent (key), nullptr) << key;

        for (auto& key : c.absent)
            EXPECT_EQ (rows.findComponent (key), nullptr) << key;
    }
}

TEST_F (StepClipPanelTest, VelocityIsAPercentOfTheFaderPositionAndResetRatioTypesOne)
{
    open ({ stepClip ("S", 0) + stepClip ("U", 4) });
    auto& s = step ("S");

    // The level is 20 ln (percent / 100) dB: 50 gives 20 x -0.693 = -13.86. At 0, where the
    // logarithm has no value, the level is -100 dB, and 250 is limited to 100, which gives 0 dB.
    // Numbers and typed texts are both taken.
    struct Case { juce::var percent; float decibels; const char* shown; };
    const Case cases[] = { { 100.0, 0.0f, "100.0%" }, { "50", -13.86f, "50.0%" }, { 0.0, -100.0f, "0.0%" }, { "250", 0.0f, "100.0%" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.percent.toString());
        set (selectionOf ({ "S" }), "Velocity", c.percent);
        EXPECT_NEAR (s.getVolumeDb(), c.decibels, 0.01f);
        // The saved property is checked beside the getter, to show that the level reaches the
        // clip's state.
        EXPECT_NEAR ((float) s.state[IDs::volDb], c.decibels, 0.01f);
        EXPECT_TRUE (get (selectionOf ({ "S" }), "Velocity").toString().contains (c.shown)) << get (selectionOf ({ "S" }), "Velocity").toString();
    }

    // Reset Ratio goes the same way as typing 1: speed and length end up alike.
    set (selectionOf ({ "S", "U" }), "Speed", 2.5);
    ASSERT_DOUBLE_EQ (s.getSpeedRatio(), 2.5);
    // Both clips start 2 s long and have just been set to 2.5, so any difference in length
    // afterwards could only come from the two ways back to 1.
    set (selectionOf ({ "S" }), "Reset Ratio", true);
    set (selectionOf ({ "U" }), "Speed", "1");
    EXPECT_DOUBLE_EQ (s.getSpeedRatio(), 1.0);
    EXPECT_DOUBLE_EQ (step ("U").getSpeedRatio(), 1.0);
    EXPECT_DOUBLE_EQ (s.getLength(), step ("U").getLength());
}

TEST_F (StepClipPanelTest, ButtonsActOnEverySelectedClip)
{
    open ({ stepClip ("S", 0) + stepClip ("U", 4, "0") });
    auto& s = step ("S");
    auto& u = step ("U");
    const auto both = selectionOf ({ "S", "U" });

    // This row's value runs opposite to the clip's state: false mutes the clips, and a muted clip
    // reads back as false.
    set (both, "Mute", false);
    EXPECT_TRUE (s.isMuted() && u.isMuted());
    EXPECT_FALSE ((bool) get (both, "Mute"));

    set (both, "Repeat Whole Sequence", true);
    EXPECT_TRUE (s.getRepeatSequence() && u.getRepeatSequence());
    EXPECT_TRUE ((bool) get (both, "Repeat Whole Sequence"));

    set (both, "Add Channel", true);
    EXPECT_EQ (s.getChannels().size(), 3);
    EXPECT_EQ (u.getChannels().size(), 3);

    // U plays only pattern 0: the other three go; S plays all four and keeps them.
    set (both, "Delete All Unused Patterns", true);
    EXPECT_EQ (s.getPatterns().size(), 4);
    EXPECT_EQ (u.getPatterns().size(), 1);

    set (selectionOf ({ "S" }), "Clear All Patterns", true);
    // A cleared pattern has no channel rows left at all, rather than rows of zeros.
    for (auto& p : s.getPatterns())
        EXPECT_EQ (p.state.getNumChildren(), 0);
    EXPECT_TRUE (u.getPattern (0).getNote (0, 0)) << "control: the unselected clip keeps its steps";

    // The model refuses a 21st channel with its message.
    while (s.getChannels().size() < StepClip::maxNumChannels)
        s.insertNewChannel (-1);

    // Cleared here so that the bubble found below comes from the refused press and not from an
    // earlier step. The loop above stops at the limit, so it does not run into the refusal itself.
    services.clearShownItems();
    set (selectionOf ({ "S" }), "Add Channel", true);
    EXPECT_EQ (s.getChannels().size(), StepClip::maxNumChannels);
    EXPECT_TRUE (bubbles().contains ("This clip already contains the maximum number of channels!")) << bubbles().joinIntoString ("|");
}

TEST_F (StepClipPanelTest, PresetStateIsTheClipTreeAsAnIndependentDecoderReadsIt)
{
    open ({ stepClip ("S", 0) });
    auto& s = step ("S");
    // Without an offset to begin with, the later check that the preset has none would pass without
    // proving anything.
    ASSERT_TRUE (s.state.hasProperty (IDs::offset));

    // Decoding is left to a Python script, so a mistake shared by the program's own writing and
    // reading cannot hide. Output that is not XML gives an invalid tree, which the caller's
    // assertion catches.
    auto decode = [] (const juce::String& text)
    {
        int exitCode = -1;
        auto out = runProgram ({ "python3", getTestSourceFolder().getChildFile ("helpers/value_tree_text_decoder.py").getFullPathName(), text },
                               exitCode);
        EXPECT_EQ (exitCode, 0) << out;
        auto xml = juce::parseXML (out.trim());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    };

    // Both sides as text values, as XML carries them.
    auto asText = [] (const juce::ValueTree& v) { return juce::ValueTree::fromXml (*v.createXml()); };

    for (bool include : { false, true })
    {
        SCOPED_TRACE (include);
        auto preset = StepClipSelectableClass::createPresetTree (s, include);
        ASSERT_TRUE (preset.hasType (IDs::PRESET));
        ASSERT_EQ (preset.getNumChildren(), 1);
        auto clip = preset.getChild (0);
        EXPECT_EQ (clip[IDs::type].toString(), "sequencer");

        const auto state = clip[IDs::state].toString();
        // Only digits may stand before the first dot, which is how the text from JUCE's
        // MemoryBlock::toBase64Encoding() begins.
        EXPECT_TRUE (state.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")) << state;
        auto decoded = decode (state);
        ASSERT_TRUE (decoded.isValid());

        // Works on a copy, since a ValueTree is a handle to shared data and removing properties
        // directly would change the clip under test. The offset goes in both cases; the sequence
        // and the patterns go only when patterns are excluded, and the channels stay.
        auto expected = s.state.createCopy();
        expected.removeProperty (IDs::offset, nullptr);

        if (! include)
        {
            expected.removeProperty (IDs::sequence, nullptr);
            expected.removeChild (expected.getChildWithName (IDs::PATTERNS), nullptr);
        }

        EXPECT_FALSE (decoded.hasProperty (IDs::offset));
        EXPECT_EQ (decoded.hasProperty (IDs::sequence), include);
        EXPECT_EQ (decoded.getChildWithName (IDs::PATTERNS).isValid(), include);
        EXPECT_TRUE (decoded.getChildWithName (IDs::CHANNELS).isValid());
        EXPECT_TRUE (asText (expected).isEquivalentTo (decoded)) << decoded.toXmlString() << "\n--\n" << expected.toXmlString();

        // Control: the full clip tree is not what was stored.
        EXPECT_FALSE (asText (s.state).isEquivalentTo (decoded));
    }
}

TEST_F (StepClipPanelTest, APresetChoiceSavesThroughTheLibraryUnlessDismissedOrTheClipHasGone)
{
    open ({ stepClip ("S", 0) });
    PresetLibrary library (appDataFolder.getChildFile ("StepPresets.fvlnpresets"), nullptr);
    // The library does not have to be loaded when its constructor returns, so the test waits
    // before it counts or saves presets.
    ASSERT_TRUE (pumpUntil ([&] { return library.isLoaded(); }));

    juce::StringArray asked;
    bool confirm = true;
    // The variable confirm is captured by reference, so setting it to false further down changes
    // the answer without installing a new question.
    library.setDetailsQuestion ([&] (PresetLibrary::Details& d) { asked.add (d.name + "|" + d.tags); return confirm; });

    // Counts only presets that hold a sequencer clip, so other presets in the library do not
    // disturb the numbers.
    auto stepPresets = [&]
    {
        juce::Array<juce::ValueTree> found;

        for (auto p : library.getState())
            if (p.getChildWithName (IDs::CLIP)[IDs::type].toString() == "sequencer")
                found.add (p);

        return found;
    };

    // 0 is the result JUCE's PopupMenu gives when it is closed without a choice.
    StepClipSelectableClass::presetMenuCallback (0, &step ("S"), library);
    EXPECT_TRUE (asked.isEmpty()) << "a dismissed menu asks nothing";

    StepClipSelectableClass::presetMenuCallback (StepClipSelectableClass::includePatternsId, &step ("S"), library);
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], "Step Clip: S|Step Clips");
    ASSERT_EQ (stepPresets().size(), 1);
    EXPECT_TRUE (stepPresets()[0].getChild (0)[IDs::state].toString().isNotEmpty());

    // Cancelled details: nothing stored, and the user hears so.
    confirm = false;
    services.clearShownItems();
    StepClipSelectableClass::presetMenuCallback (StepClipSelectableClass::excludePatternsId, &step ("S"), library);
    // Still the one preset saved before, so the cancelled one left nothing behind.
    EXPECT_EQ (stepPresets().size(), 1);
    EXPECT_TRUE (bubbles().contains ("Unable to create preset"));

    // A clip deleted while the menu was open.
    auto* gone = &step ("S");
    gone->removeFromParentTrack();
    asked.clear();
    StepClipSelectableClass::presetMenuCallback (StepClipSelectableClass::includePatternsId, gone, library);
    EXPECT_TRUE (asked.isEmpty());
}

TEST_F (StepClipPanelTest, RenderingTwoStepClipsMakesMidiClipsInTheirPlaceAndSelectsThem)
{
    open ({ stepClip ("S", 2, "0"), stepClip ("U", 6, "0") });
    // The cursor is put far from both clips, so a MIDI clip placed at the cursor instead of at its
    // step clip's start would be noticed.
    edit->getViewState().cursorPosition = 20.0;
    manager->selectOnly (&step ("S"));
    manager->select (&step ("U"), true);

    set (manager->getSelectedObjects(), "Render to MIDI Clip", true);

    auto selected = manager->getSelectedObjectsOf<MidiClip>();
    ASSERT_EQ (selected.size(), 2);
    EXPECT_EQ (manager->getNumObjectsSelected(), 2);

    // The index is the MIDI clip's place in the new selection, which is expected to follow the
    // order in which the step clips were selected.
    struct Case { const char* stepClip; int index; };
    for (auto& c : { Case { "S", 0 }, Case { "U", 1 } })
    {
        SCOPED_TRACE (c.stepClip);
        auto* m = selected[c.index];
        auto& s = step (c.stepClip);
        EXPECT_EQ (m->getClipTrack(), s.getClipTrack());
        EXPECT_DOUBLE_EQ (m->getStart(), s.getStart());
        EXPECT_DOUBLE_EQ (m->getLength(), s.getLength());

        // Pattern 0 lights steps 0 and 2 of the kick: two notes, the first at the clip's start.
        auto& notes = m->getCurrentTakeList().getNotes();
        ASSERT_EQ (notes.size(), 2);
        EXPECT_DOUBLE_EQ (notes[0]->getStartBeat(), 0.0);
        // Step 2 times 0.25 beats a step gives beat 0.5, counted from the clip's start and not
        // from the start of the Edit.
        EXPECT_DOUBLE_EQ (notes[1]->getStartBeat(), 0.5);
        EXPECT_EQ (notes[0]->getNoteNumber(), 36);
    }

    // The step clips stay.
    EXPECT_EQ (step ("S").getClipTrack()->getClips().size(), 2);

    // Without a view state nothing is made.
    auto made = StepClipSelectableClass::renderToMidiClips ({ &step ("S") }, nullptr, nullptr);
    EXPECT_TRUE (made.isEmpty());
}

//==============================================================================
TEST_F (StepClipPanelTest, SectionRowsReadThePatternAndRefuseLengthsOffTheTable)
{
    open ({ stepClip ("S", 0) });
    auto& s = step ("S");

    // Pattern names count from 1, so index 0 reads "Pattern 1". The steps text is the value
    // followed by its display text in quotes. The bars are whole ones: 16 x 0.25 = 4 beats is 1
    // bar, while 8 x 0.3 = 2.4 beats does not fill one and shows 0.
    struct Case { int section; const char* pattern; const char* length; const char* steps; };
    const Case cases[] = {
        { 0, "Pattern 1", "1/4 beat", "16\"16 (1 Bars)\"" },
        { 2, "Pattern 3", "",         "8\"8 (0 Bars)\"" },     // 0.3 beats is not in the table
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.section);
        EXPECT_EQ (get (sectionsOf (s, { c.section }), "Set Active Pattern").toString(), c.pattern);
        EXPECT_EQ (get (sectionsOf (s, { c.section }), "Step Length").toString(), c.length);
        EXPECT_EQ (get (sectionsOf (s, { c.section }), "Number of Steps").toString(), c.steps);
    }

    // A button row has no value of its own and reads back as its own key.
    EXPECT_EQ (get (sectionsOf (s, { 0 }), "Common Pattern Length Setups").toString(), "Common Pattern Length Setups<p>");

    // The table both ways, and a text that is not in it.
    ASSERT_EQ (StepLengths::getStepLengthNames().size(), 12);
    EXPECT_EQ (StepLengths::getStepLengthNames()[11], "1/64 beat");
    EXPECT_EQ (StepLengths::stepLengthToText (1.0 / 3.0), "1/3 beat");
    EXPECT_FALSE (StepLengths::textToStepLength ("1/5 beat").has_value());

    set (sectionsOf (s, { 0 }), "Step Length", "1/8 beat");
    EXPECT_DOUBLE_EQ (s.getPattern (0).getNoteLength(), 0.125);
    // A length that is not in the table is ignored, so the 0.125 set just before stays.
    set (sectionsOf (s, { 0 }), "Step Length", "1/5 beat");
    EXPECT_DOUBLE_EQ (s.getPattern (0).getNoteLength(), 0.125);

    // "Set Active Pattern" acts only on the browse button.
    set (sectionsOf (s, { 0 }), "Set Active Pattern", "Pattern 2");
    EXPECT_EQ (sequenceOf (s), "0,1,2,3");
    EXPECT_TRUE (services.getShownItems().empty());
}

TEST_F (StepClipPanelTest, StepCountsAreClampedInTheModelAndThePanel)
{
    open ({ stepClip ("S", 0) });
    auto& s = step ("S");

    struct Case { juce::var typed; int stored; };
    // The range is 2 to 128, both included: -5 and 1 rise to 2, 100000 drops to 128, and 128
    // itself passes unchanged.
    const Case cases[] = { { "32", 32 }, { -5, 2 }, { "100000", 128 }, { 1.0, 2 }, { 128, 128 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toString());
        set (sectionsOf (s, { 0 }), "Number of Steps", c.typed);
        // Reads the saved property, so the limit is shown to apply to what is stored and not just
        // to what a getter returns.
        EXPECT_EQ ((int) s.getPattern (0).state[IDs::numNotes], c.stored);
    }

    // Calls the model directly, as callers other than the panel must meet the same limits.
    s.getPattern (1).setNumNotes (-3);
    EXPECT_EQ (s.getPattern (1).getNumNotes(), StepClip::Pattern::minNumNotes);
    s.getPattern (1).setNumNotes (1 << 30);
    EXPECT_EQ (s.getPattern (1).getNumNotes(), StepClip::Pattern::maxNumNotes);
}

TEST_F (StepClipPanelTest, LengthSetUpsAndPatternMenusChangeThePatternsOfTheSections)
{
    open ({ stepClip ("S", 0) });
    auto& s = step ("S");
    manager->selectOnly (s.getPatternInstances()[1].get());
    manager->select (s.getPatternInstances()[3].get(), true);

    // Two bars of eight steps per bar: 16 steps of half a beat.
    services.addAnswer (208);
    // Acts on section 0 although the manager has sections 1 and 3 selected: the selection passed
    // in decides, not the manager's.
    set (sectionsOf (s, { 0 }), "Common Pattern Length Setups", true);
    EXPECT_EQ (s.getPattern (0).getNumNotes(), 16);
    EXPECT_DOUBLE_EQ (s.getPattern (0).getNoteLength(), 0.5);
    // The count is 16 as before, but 16 x 0.5 = 8 beats, so the same number of steps now reads as
    // 2 bars.
    EXPECT_EQ (get (sectionsOf (s, { 0 }), "Number of Steps").toString(), "16\"16 (2 Bars)\"");
    EXPECT_TRUE (services.getLastMenu().describe().contains ("2 Bars, 8 Steps Per Bar")) << services.getLastMenu().describe();

    // The active pattern of sections 1 and 3 becomes pattern 3; the same positions stay selected.
    services.addAnswer (3);
    // Only the value "$browse" opens the menu. Its answer 3 means "Pattern 3", index 2, so
    // "0,1,2,3" becomes "0,2,2,2".
    set (manager->getSelectedObjects(), "Set Active Pattern", "$browse");
    EXPECT_EQ (sequenceOf (s), "0,2,2,2");
    EXPECT_EQ (manager->getNumObjectsSelected(), 2);
    EXPECT_TRUE (manager->isSelected (s.getPatternInstances()[1].get()));
    EXPECT_TRUE (manager->isSelected (s.getPatternInstances()[3].get()));

    // A new pattern for section 0, then a copy of pattern 1 for section 3.
    set (sectionsOf (s, { 0 }), "New Pattern", true);
    ASSERT_EQ (s.getPatterns().size(), 5);
    EXPECT_EQ (sequenceOf (s), "4,2,2,2");
    EXPECT_EQ (s.getPattern (4).getNumNotes(), 16);
    // Pattern 0, which this section played until now, has steps of 0.5 beats by this point, so
    // 0.25 shows that the new pattern does not take over its step length.
    EXPECT_DOUBLE_EQ (s.getPattern (4).getNoteLength(), 0.25);

    // Section 3 played the empty pattern 2; pattern 1 has a lit step, so the comparison below also
    // shows that the steps are copied.
    s.setPatternInstance (3, 1);
    set (sectionsOf (s, { 3 }), "Copy to New Pattern", true);
    ASSERT_EQ (s.getPatterns().size(), 6);
    EXPECT_EQ (sequenceOf (s), "4,2,2,5");
    EXPECT_TRUE (s.getPattern (5).state.isEquivalentTo (s.getPattern (1).state));
}

TEST_F (StepClipPanelTest, SectionsAreInsertedAppendedRemovedAndRandomisedInPatternOrder)
{
    open ({ stepClip ("S", 0) });
    auto& s = step ("S");

    // Sections of patterns 3 and 1 (selected in that order) append 1 first, then 3.
    set (sectionsOf (s, { 3, 1 }), "Append Duplicate Section", true);
    EXPECT_EQ (sequenceOf (s), "0,1,2,3,1,3");

    // Starts a new undo transaction, so that the undo() below takes back the insertion and leaves
    // the appended sections in place.
    edit->getUndoManager().beginNewTransaction();
    set (sectionsOf (s, { 3, 1 }), "Insert Duplicate Section", true);
    // Each copy lands right after its own section: positions 1 and 3 of "0,1,2,3,1,3" are doubled,
    // and the last two sections just move along.
    EXPECT_EQ (sequenceOf (s), "0,1,1,2,3,3,1,3");

    edit->getUndoManager().undo();
    EXPECT_EQ (sequenceOf (s), "0,1,2,3,1,3") << "one undo step";

    // Three sections of patterns 2, 0, 2: patterns 0 and 2 each get one channel per step.
    s.storePatternOrder ({});
    s.insertPatternInstance (2, -1);
    s.insertPatternInstance (0, -1);
    s.insertPatternInstance (2, -1);
    // A deep copy is needed: a plain ValueTree would share the pattern's data and compare equal
    // whatever happened to it.
    const auto pattern1Before = s.getPattern (1).state.createCopy();
    set (sectionsOf (s, { 0, 1, 2 }), "Randomise Each Step", true);

    for (int index : { 0, 2 })
    {
        SCOPED_TRACE (index);
        auto p = s.getPattern (index);

        for (int step = 0; step < p.getNumNotes(); ++step)
            EXPECT_NE (p.getNote (0, step), p.getNote (1, step)) << step;
    }

    EXPECT_TRUE (s.getPattern (1).state.isEquivalentTo (pattern1Before)) << "control: an unselected pattern stays";

    // Two sections: no groove button, the plural tooltip; removing all leaves no sections.
    const auto two = sectionsOf (s, { 0, 2 });
    const auto rows = classFor (two.getFirst()).createPropertySet (two);
    EXPECT_EQ (rows.findComponent ("Apply Common Groove"), nullptr);
    ASSERT_NE (rows.findComponent ("Remove Section"), nullptr);
    EXPECT_EQ (rows.findComponent ("Remove Section")->getTooltip(), "Delete these sections");
    EXPECT_NE (classFor (two.getFirst()).createPropertySet (sectionsOf (s, { 0 })).findComponent ("Apply Common Groove"), nullptr);

    set (sectionsOf (s, { 0, 1, 2 }), "Remove Section", true);
    EXPECT_EQ (sequenceOf (s), "");
    EXPECT_TRUE (s.getPatternInstances().isEmpty());
}

TEST_F (StepClipPanelTest, AGrooveGoesToEveryChannelAndSectionsOfOneClipAreSelectedTogether)
{
    open ({ stepClip ("S", 0) + stepClip ("U", 4) });
    auto& s = step ("S");
    auto& u = step ("U");
    auto& grooves = *GrooveTemplateManager::getInstance();
    // The menu answer 1 below picks the first template, index 0, so there must be at least one.
    ASSERT_GT (grooves.getNumTemplates(), 0);

    services.addAnswer (1);
    // Only section 1 is passed, yet every channel changes, because channels belong to the clip and
    // are shared by all its sections.
    set (sectionsOf (s, { 1 }), "Apply Common Groove", true);
    const auto menu = services.getLastMenu().describe();
    EXPECT_TRUE (menu.contains ("Edit groove templates...")) << menu;

    for (auto* c : s.getChannels())
        EXPECT_EQ (c->grooveTemplate.get(), grooves.getTemplateName (0));

    EXPECT_TRUE (u.getChannels()[0]->grooveTemplate.get().isEmpty()) << "control: the other clip keeps its channels' groove";

    // Dismissed, nothing changes; the editor item says it cannot open yet.
    services.addAnswer (0);
    set (sectionsOf (u, { 0 }), "Apply Common Groove", true);
    EXPECT_TRUE (u.getChannels()[0]->grooveTemplate.get().isEmpty());

    auto& sections = *dynamic_cast<StepClipPatternSelectableClass*> (&classFor (s.getPatternInstances()[0].get()));
    EXPECT_TRUE (sections.canBeSelectedTogether (s.getPatternInstances()[0].get(), s.getPatternInstances()[2].get()));
    EXPECT_FALSE (sections.canBeSelectedTogether (s.getPatternInstances()[0].get(), u.getPatternInstances()[0].get()));

    // Deleting selected sections removes them, as "Remove Section" does.
    sections.deleteSelected (sectionsOf (u, { 1, 3 }), false);
    EXPECT_EQ (sequenceOf (u), "0,2");
}

} // namespace fervaline_test
