/*
 * Tests the groove template on its own and then the manager that keeps the list of them. The
 * template tests cover the beat mapping, the limits on values and the XML form, using small
 * grooves whose results can be worked out by hand. The manager tests run against a services
 * fixture, because the list is loaded from a user setting and saved to it. Where a test changes
 * that setting directly, it must reset the manager before the next access, so that the list is
 * built again from the new value.
 */
#include "fervaline_TempoTestHost.h"

#include <fervaline_engine/model/tempo/fervaline_GrooveTemplate.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <support/fervaline_ServicesTest.h>
#include <support/fervaline_TestSupport.h>

#include <cmath>
#include <limits>

using namespace fervaline_engine;

namespace
{
    // Fills the slots in order from 0 and leaves the rest untouched. The list is not cut at notes,
    // which lets a test set a slot past the end of the pattern.
    GrooveTemplate makeGrooveWithLatenesses (int notes, int perBeat, std::initializer_list<float> latenesses,
                                             const juce::String& name = "Groove")
    {
        GrooveTemplate t;
        t.setNumberOfNotes (notes);
        t.setNotesPerBeat (perBeat);
        t.setName (name);
        int slot = 0;

        for (auto l : latenesses)
            t.setLatenessProportion (slot++, l);

        return t;
    }

    // The parsed element lives only until this returns, so the template must take what it needs
    // while being constructed. Text that does not parse would pass null to the constructor.
    GrooveTemplate parseGroove (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        return GrooveTemplate (xml.get());
    }
}

//==============================================================================
TEST (GrooveTemplate, MapsBeatsByHalfASlotAndStaysContinuousAcrossSlotEdges)
{
    // Two slots at four per beat make a pattern half a beat long, so slot 1 covers 0.25 to 0.5 and
    // comes round again at 0.75 and 1.25.
    auto t = makeGrooveWithLatenesses (2, 4, { 0.0f, 0.5f });

    struct Case { double beat, expected; };
    const Case cases[] = {
        { 0.0,    0.0 },
        { 0.25,   0.3125 },    // slot 1 moves by half a slot (0.125 beats) times 0.5
        { 0.5,    0.5 },       // the pattern starts again
        { 0.75,   0.8125 },
        { -0.25, -0.25 },      // a slot before the start reads as lateness 0
        { -0.125, -0.125 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.beat);
        EXPECT_NEAR (t.beatsTimeToGroovyTime (c.beat), c.expected, 1.0e-12);
    }

    // The two points are 1e-9 beats apart, so the 1e-8 bound leaves room for stretching but not
    // for a jump. If slot 1's shift were applied as a step, the result would leap by 0.0625 beats
    // at 0.25.
    for (double edge : { 0.25, 0.5, 1.25 })
    {
        SCOPED_TRACE (edge);
        EXPECT_NEAR (t.beatsTimeToGroovyTime (edge - 1.0e-9), t.beatsTimeToGroovyTime (edge), 1.0e-8);
    }

    // Through a tempo sequence at 120 bpm: 0.125 s is beat 0.25, which plays at beat 0.3125.
    fervaline_test::TempoTestHost host;
    EXPECT_NEAR (t.editTimeToGroovyTime (0.125, host.tempoSequence), 0.15625, 1.0e-12);

    // A straight template moves nothing.
    auto straight = makeGrooveWithLatenesses (16, 2, {});
    EXPECT_DOUBLE_EQ (straight.beatsTimeToGroovyTime (3.7), 3.7);
}

TEST (GrooveTemplate, SettersAndReadValuesAreLimited)
{
    GrooveTemplate t;
    t.setLatenessProportion (0, 2.0f);
    // Slot 5 is written while slots 1 to 4 have never been set, so the gap has to be filled with
    // zeros.
    t.setLatenessProportion (5, -0.25f);
    EXPECT_EQ (t.getLatenessProportion (0), 1.0f);
    EXPECT_EQ (t.getLatenessProportion (3), 0.0f);     // padded
    EXPECT_EQ (t.getLatenessProportion (5), -0.25f);
    EXPECT_EQ (t.getLatenessProportion (99), 0.0f);    // beyond the stored slots

    // NaN fails every ordered comparison, so a plain clamp can let it through. It has to come out
    // as 0 instead.
    t.setLatenessProportion (1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (t.getLatenessProportion (1), 0.0f);

    struct Case { int notes, perBeat, expectedNotes, expectedPerBeat; };
    // The ranges are 2 to 1024 notes and 1 to 8 notes per beat. The last pair lies inside both and
    // must pass unchanged, and since one template is reused, each case also has to replace the
    // values of the one before.
    const Case cases[] = { { 1, 0, 2, 1 }, { 5000, 12, 1024, 8 }, { -5, -1, 2, 1 }, { 16, 2, 16, 2 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.notes) + "/" + juce::String (c.perBeat));
        t.setNumberOfNotes (c.notes);
        t.setNotesPerBeat (c.perBeat);
        EXPECT_EQ (t.getNumberOfNotes(), c.expectedNotes);
        EXPECT_EQ (t.getNotesPerBeat(), c.expectedPerBeat);
    }

    // Hostile stored forms are read as the setters limit them: the mapping never divides by zero.
    const char* hostile[] = {
        R"(<GROOVETEMPLATE numberOfNotes="0" notesPerBeat="0"><SHIFT delta="0.5"/></GROOVETEMPLATE>)",
        R"(<GROOVETEMPLATE numberOfNotes="-5" notesPerBeat="2"/>)",
        R"(<GROOVETEMPLATE numberOfNotes="abc" notesPerBeat="abc"/>)",
        R"(<GROOVETEMPLATE numberOfNotes="4"><SHIFT delta="nan"/><SHIFT delta="7"/></GROOVETEMPLATE>)",
    };

    for (auto* text : hostile)
    {
        SCOPED_TRACE (text);
        auto g = parseGroove (text);
        EXPECT_GE (g.getNumberOfNotes(), GrooveTemplate::minNotes);
        EXPECT_GE (g.getNotesPerBeat(), GrooveTemplate::minNotesPerBeat);

        // The beats include a negative one and one far past the end of the pattern, so finding the
        // slot has to work on both sides of the first repeat.
        for (double beat : { -3.3, 0.0, 1.3, 1000.7 })
            EXPECT_TRUE (std::isfinite (g.beatsTimeToGroovyTime (beat)));

        // A NaN would fail this comparison too, so it checks for a real number as well as for the
        // range.
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_LE (std::abs (g.getLatenessProportion (slot)), 1.0f);
    }

    // 10,000 shifts keep only the slots a pattern can have.
    juce::String many ("<GROOVETEMPLATE numberOfNotes=\"1024\">");

    // Far more shifts than the 1024 slots a pattern may have. The last legal slot must keep its
    // value, while the next one reads as 0 although a delta was given for it.
    for (int i = 0; i < 10000; ++i)
        many << "<SHIFT delta=\"0.25\"/>";

    auto big = parseGroove (many + "</GROOVETEMPLATE>");
    EXPECT_EQ (big.getLatenessProportion (1023), 0.25f);
    EXPECT_EQ (big.getLatenessProportion (1024), 0.0f);

    // Another element gives the default template.
    auto other = parseGroove (R"(<SOMETHING name="x" numberOfNotes="4"/>)");
    // The tag decides, not the attributes: the name "x" and the 4 notes are ignored because the
    // element is not a GROOVETEMPLATE.
    EXPECT_EQ (other.getName(), "Unnamed");
    EXPECT_EQ (other.getNumberOfNotes(), 16);
    EXPECT_EQ (other.getNotesPerBeat(), 2);
}

TEST (GrooveTemplate, WritesShiftsUpToTheLastLateSlotRoundedToThousandths)
{
    // Slots set to 0 count as straight, so a groove without a late slot has no SHIFT children at
    // all.
    EXPECT_EQ (makeGrooveWithLatenesses (4, 2, { 0.0f, 0.0f }).createXml()->getNumChildElements(), 0);

    // Deltas in the shortest form of 20 significant digits; the last row is the control of a
    // fixed-decimals writer ("0.50000000000000000000").
    struct Case { float shift; const char* delta; };
    // 0.1234 is first rounded to 0.123, and the long digits are the double nearest to that. 1 and
    // 0.5 are exact in binary and so stay short.
    const Case cases[] = {
        { 0.1234f, "0.12299999999999999822" },
        { -0.333f, "-0.33300000000000001821" },
        { 1.0f,    "1" },
        { 0.5f,    "0.5" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.delta);
        // The trailing zero in slot 1 must not be written, which leaves one child whose delta can
        // be compared.
        auto xml = makeGrooveWithLatenesses (4, 2, { c.shift, 0.0f }).createXml();
        ASSERT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("delta"), juce::String (c.delta));
    }

    // Only the slots up to the last late one: slot 3 of 16 gives four.
    EXPECT_EQ (makeGrooveWithLatenesses (16, 2, { 0.0f, 0.0f, 0.0f, 0.25f }).createXml()->getNumChildElements(), 4);

    // Slots at or past numberOfNotes are not written.
    EXPECT_EQ (makeGrooveWithLatenesses (2, 2, { 0.1f, 0.0f, 0.5f }).createXml()->getNumChildElements(), 1);

    // These values are whole thousandths and exact as floats, so rounding on the way out loses
    // nothing and equality can hold. A lateness of 0.1234 would come back as 0.123.
    auto original = makeGrooveWithLatenesses (8, 4, { 0.0f, 0.5f, 0.0f, -0.25f }, "Round trip");
    auto copy = GrooveTemplate (original.createXml().get());
    EXPECT_TRUE (copy == original);
    EXPECT_EQ (copy.getName(), "Round trip");

    GrooveTemplate assigned;
    assigned = original;
    EXPECT_TRUE (assigned == original);
    // Only slot 3 differs, -0.25 against 0, so equality has to look at the latenesses as well as
    // at the name and counts.
    EXPECT_FALSE (assigned == makeGrooveWithLatenesses (8, 4, { 0.0f, 0.5f }, "Round trip"));
}

//==============================================================================
class GrooveTemplateManagerTest  : public fervaline_test::ServicesTest
{
protected:
    // The services must be ready before the manager is dropped, so that the next access builds it
    // from this test's settings. TearDown goes the other way round, letting go of the manager
    // while the services it uses are still up.
    void SetUp() override
    {
        ServicesTest::SetUp();
        GrooveTemplateManager::resetForTests();
    }

    void TearDown() override
    {
        GrooveTemplateManager::resetForTests();
        ServicesTest::TearDown();
    }

    // Asks for the instance on each call instead of keeping a reference, because tests reset the
    // manager part-way and then expect the next call to show the changed setting.
    GrooveTemplateManager& manager()    { return *GrooveTemplateManager::getInstance(); }

    // An unknown name gives an empty list, so a caller that checks the size fails there without
    // following a null pointer.
    std::vector<float> latenessesOf (const juce::String& name)
    {
        std::vector<float> result;

        if (auto* t = manager().getTemplateByName (name))
            for (int i = 0; i < t->getNumberOfNotes(); ++i)
                result.push_back (t->getLatenessProportion (i));

        return result;
    }
};

TEST_F (GrooveTemplateManagerTest, AnEmptySettingGivesTheBuiltInFamiliesWithTheirListedValues)
{
    ASSERT_EQ (manager().getNumTemplates(), 176);
    EXPECT_EQ (manager().getTemplateName (0), "slightly random");
    EXPECT_EQ (manager().getTemplateName (1), "more random");
    EXPECT_EQ (manager().getTemplateName (2), "Swing 1/4 05%");
    EXPECT_EQ (manager().getTemplateName (175), "FastSlow2 25%");
    EXPECT_EQ (manager().getTemplateNames().size(), 176);

    // The false argument makes the comparison case-sensitive, so only exact repeats are dropped.
    // An unchanged size shows that each built-in can be found by its own name.
    juce::StringArray unique (manager().getTemplateNames());
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 176);

    struct Case { const char* name; int notes, perBeat; std::vector<float> expected; };
    // The percentage in a name is not always the stored lateness: "Swing 1/4 50%" holds 0.506. The
    // Push and Pull rows differ in the sign at slot 4, the FastSlow rows negate the SlowFast ones,
    // and the forms ending in 2 spread the curve over 8 slots instead of 4.
    const Case cases[] = {
        { "slightly random", 16, 2, { 0.046f, -0.033f, -0.026f, 0.039f, -0.039f, 0.0f, 0.026f, -0.046f,
                                      0.033f, -0.053f, 0.039f, -0.046f, -0.033f, 0.039f, 0.053f, -0.046f } },
        { "Swing 1/4 05%", 2, 4, { 0.0f, 0.052f } },
        { "Swing 1/4 50%", 2, 4, { 0.0f, 0.506f } },
        { "Swing 1/4 95%", 2, 4, { 0.0f, 0.959f } },
        { "Swing 1/2 50%", 2, 2, { 0.0f, 0.506f } },
        { "PushSwing 1/4 50%", 8, 4, { 0.0f, 0.5f, 0.0f, 0.5f, -0.182f, 0.5f, 0.0f, 0.5f } },
        { "PullSwing 1/2 50%", 8, 2, { 0.0f, 0.5f, 0.0f, 0.5f, 0.182f, 0.5f, 0.0f, 0.5f } },
        { "PushSnare 1/4 05%", 8, 4, { 0.0f, 0.0f, 0.0f, 0.0f, -0.052f, 0.0f, 0.0f, 0.0f } },
        { "PushSnare 1/4 50%", 8, 4, { 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f } },
        { "PullSnare 1/2 05%", 8, 2, { 0.0f, 0.0f, 0.0f, 0.0f, 0.052f, 0.0f, 0.0f, 0.0f } },
        { "SlowFast 05%", 4, 1, { 0.0f, 0.025f, 0.05f, 0.025f } },
        { "SlowFast 25%", 4, 1, { 0.0f, 0.125f, 0.25f, 0.125f } },
        { "FastSlow 25%", 4, 1, { 0.0f, -0.125f, -0.25f, -0.125f } },
        { "SlowFast2 25%", 8, 1, { 0.0f, 0.062f, 0.125f, 0.186f, 0.25f, 0.186f, 0.125f, 0.062f } },
        { "FastSlow2 25%", 8, 1, { 0.0f, -0.062f, -0.125f, -0.186f, -0.25f, -0.186f, -0.125f, -0.062f } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* t = manager().getTemplateByName (c.name);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->getNumberOfNotes(), c.notes);
        EXPECT_EQ (t->getNotesPerBeat(), c.perBeat);

        auto got = latenessesOf (c.name);
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ (got.size(), c.expected.size());

        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR (got[i], c.expected[i], 1.0e-6) << "slot " << i;
    }

    // Every family rises with its percentage.
    for (auto* family : { "Swing 1/4 ", "PushSnare 1/2 ", "SlowFast2 " })
    {
        SCOPED_TRACE (family);
        // Lies below any absolute value, so the first percentage has nothing to beat.
        float last = -1.0f;

        // Steps through 05%, 10%, 15% and so on, and stops at the first name that is not in the
        // list, so families with different top percentages can share the loop. The padding
        // matters, since "5%" would not match "05%".
        for (int p = 5; manager().getTemplateByName (family + juce::String (p).paddedLeft ('0', 2) + "%") != nullptr; p += 5)
        {
            auto values = latenessesOf (family + juce::String (p).paddedLeft ('0', 2) + "%");
            // Picks the slot furthest from 0 by size and not by sign. PushSnare holds only zeros
            // and one negative value, so a plain maximum would give 0 at each step.
            auto amount = *std::max_element (values.begin(), values.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_GT (std::abs (amount), last);
            last = std::abs (amount);
        }
    }
}

TEST_F (GrooveTemplateManagerTest, UpdatesNumberDuplicateNamesAndSavedListsReadBack)
{
    // A null list leaves the manager empty, so the names below clash only with each other and not
    // with the built-ins.
    manager().useTemplates (nullptr);
    ASSERT_EQ (manager().getNumTemplates(), 0);

    // An index equal to the current count appends, which is how the list grows from here on.
    manager().updateTemplate (0, makeGrooveWithLatenesses (4, 2, { 0.0f, 0.5f }, "Groove"));
    manager().updateTemplate (1, makeGrooveWithLatenesses (4, 2, { 0.0f, 0.25f }, "Groove"));
    EXPECT_EQ (manager().getTemplateNames().joinIntoString ("|"), "Groove|Groove (2)");

    // Storing it again at its own index keeps its name; elsewhere it is numbered on.
    manager().updateTemplate (1, *manager().getTemplate (1));
    EXPECT_EQ (manager().getTemplateName (1), "Groove (2)");
    // The spaces are trimmed and the old number is dropped, leaving "Groove". That name and
    // "Groove (2)" are taken, so the next free number is 3 and not 7.
    manager().updateTemplate (2, makeGrooveWithLatenesses (4, 2, {}, "  Groove (7)  "));
    EXPECT_EQ (manager().getTemplateName (2), "Groove (3)");

    // A blank name falls back to the default one, and 40 characters are cut to 32.
    manager().updateTemplate (3, makeGrooveWithLatenesses (4, 2, {}, "   "));
    manager().updateTemplate (4, makeGrooveWithLatenesses (4, 2, {}, juce::String::repeatedString ("x", 40)));
    manager().updateTemplate (5, makeGrooveWithLatenesses (4, 2, {}, "Take (two)"));
    EXPECT_EQ (manager().getTemplateName (3), "Unnamed");
    EXPECT_EQ (manager().getTemplateName (4), juce::String::repeatedString ("x", 32));
    EXPECT_EQ (manager().getTemplateName (5), "Take (two)");   // not a number: kept

    // The later entries move down by one but keep their names, so "Groove (2)" keeps its number
    // even though plain "Groove" is free again.
    manager().deleteTemplate (0);
    EXPECT_EQ (manager().getTemplateName (0), "Groove (2)");

    // What was saved reads back equal, and is well-formed XML to an outside checker.
    auto saved = services.getUserSettingNode (SettingKeys::grooveTemplates.name);
    // No save was asked for in this test: the updates and the deletion must have written the
    // setting themselves.
    ASSERT_NE (saved, nullptr);
    std::vector<GrooveTemplate> before;

    // Copies are taken by value because reload replaces the list, and pointers into the old one
    // could not be used for the comparison.
    for (int i = 0; i < manager().getNumTemplates(); ++i)
        before.push_back (*manager().getTemplate (i));

    manager().reload();
    ASSERT_EQ ((size_t) manager().getNumTemplates(), before.size());

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE (*manager().getTemplate ((int) i) == before[i]) << i;

    auto file = appDataFolder.getChildFile ("grooves.xml");
    ASSERT_TRUE (file.replaceWithText (saved->toString()));
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;

    // The control: xmllint does reject a broken file.
    ASSERT_TRUE (file.replaceWithText ("<GROOVETEMPLATES><GROOVETEMPLATE></GROOVETEMPLATES>"));
    // exitCode still holds 0 from the accepted file, so a non-zero value afterwards comes from
    // this run.
    fervaline_test::runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_NE (exitCode, 0);
}

TEST_F (GrooveTemplateManagerTest, ASettingOfAnotherKindFallsBackToTheBuiltIns)
{
    juce::XmlElement wrong ("SOMETHINGELSE");
    // The child is a proper template, so the fallback has to be decided by the root's tag and not
    // by a lack of templates.
    wrong.createNewChildElement ("GROOVETEMPLATE")->setAttribute ("name", "Stray");
    services.setUserSettingNode (SettingKeys::grooveTemplates.name, wrong);
    GrooveTemplateManager::resetForTests();

    EXPECT_EQ (manager().getNumTemplates(), 176);
    EXPECT_EQ (manager().getTemplateByName ("Stray"), nullptr);

    // A stored list is used as it is.
    juce::XmlElement mine ("GROOVETEMPLATES");
    // addChildElement takes ownership of the raw pointer, so the unique_ptr has to release it to
    // avoid a double delete.
    mine.addChildElement (makeGrooveWithLatenesses (4, 2, { 0.0f, 0.5f }, "Mine").createXml().release());
    services.setUserSettingNode (SettingKeys::grooveTemplates.name, mine);
    GrooveTemplateManager::resetForTests();
    // A single name shows that the stored list replaces the built-ins and is not added to them.
    EXPECT_EQ (manager().getTemplateNames().joinIntoString ("|"), "Mine");
}

TEST_F (GrooveTemplateManagerTest, IsTheClipsGrooveHostAndAdoptsOnlyTemplatesThatMoveNotes)
{
    EXPECT_EQ (MidiClip::getGrooveTemplateHost(), &manager());

    // It has a name but no SHIFT children, so it would leave each note where it is and is not
    // worth adding to the list.
    juce::ValueTree straight ("GROOVETEMPLATE");
    straight.setProperty ("name", "Flat", nullptr);
    manager().adoptStoredTemplate (straight);
    EXPECT_FALSE (manager().hasTemplate ("Flat"));

    auto late = juce::ValueTree::fromXml (*makeGrooveWithLatenesses (2, 4, { 0.0f, 0.5f }, "Carried").createXml());
    manager().adoptStoredTemplate (late);
    ASSERT_TRUE (manager().hasTemplate ("Carried"));

    fervaline_test::TempoTestHost host;
    // At 120 bpm 0.125 s is beat 0.25, the start of slot 1. Half of its half-slot makes beat
    // 0.3125, which is 0.15625 s.
    EXPECT_NEAR (manager().applyGroove ("Carried", 0.125, host.tempoSequence), 0.15625, 1.0e-12);
    // An unknown name gives the time back unchanged, so a missing groove leaves the notes in
    // place.
    EXPECT_DOUBLE_EQ (manager().applyGroove ("Nobody", 0.125, host.tempoSequence), 0.125);
}
