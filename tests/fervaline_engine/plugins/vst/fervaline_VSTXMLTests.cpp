/*
 * Turns XML descriptions of a plugin's parameters into structures and checks the tree, the lookups
 * and the refusals. Text goes through read(), which parses it and hands the root element to
 * createFor(), and describe() flattens the resulting tree into one string that a test can compare
 * in a single step. The tests build their own text and share no state, so they can run in any
 * order. Where a test expects null, an accepted control stands beside it, because a reader that
 * refused everything would otherwise pass.
 */
#include <gtest/gtest.h>
#include "fervaline_engine/plugins/vst/fervaline_VSTXML.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    // A null result has two sources: text that parseXML can't parse, and a parsed document from
    // which createFor makes no structure. A test that expects null doesn't learn which of the two
    // it met.
    std::unique_ptr<fe::VSTXML> read (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        return xml != nullptr ? fe::VSTXML::createFor (*xml) : nullptr;
    }

    /** The tree as text: "[Group: a, b]" for groups, the index for a parameter. */
    juce::String describe (const juce::OwnedArray<fe::VSTXML::Base>& tree)
    {
        juce::StringArray parts;

        for (auto* b : tree)
        {
            // An entry that matches neither cast adds nothing to the text. A group calls
            // describe() again on its own paramTree, so nesting shows up as nested brackets, and a
            // group without parameters gives "[G: ]" with the space kept.
            if (auto* p = dynamic_cast<const fe::VSTXML::Param*> (b))
                parts.add (juce::String (p->paramID));
            else if (auto* g = dynamic_cast<const fe::VSTXML::Group*> (b))
                parts.add ("[" + g->name + ": " + describe (g->paramTree) + "]");
        }

        return parts.joinIntoString (", ");
    }
}

//==============================================================================
TEST (VSTXMLTest, TheStructureIsFoundAsRootOrChildWithTagsInAnyCaseAndGroupsNestInOrder)
{
    struct Case { const char* what; juce::String xml; juce::String tree; };
    const Case cases[] =
    {
        { "root",           "<VSTParametersStructure><Param id='3'/><Group name='Filter'><Param id='1'/><Group name='Env'>"
                            "<Param id='2'/></Group></Group><Param id='0'/></VSTParametersStructure>",
                            "3, [Filter: 1, [Env: 2]], 0" },
        { "child, any case", "<Module><vstparametersstructure><PARAM id='5'/><group name='G'><param id='6'/></group>"
                            "</vstparametersstructure></Module>",
                            "5, [G: 6]" },
        { "other tags skipped", "<VSTParametersStructure><Comment/><Param id='1'/><Group name='G'><Other id='9'/></Group>"
                            "</VSTParametersStructure>",
                            "1, [G: ]" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto xml = read (c.xml);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (describe (xml->paramTree), c.tree);
    }

    // Control: no structure tag at the root or below it gives no structure at all.
    EXPECT_EQ (read ("<Module><Param id='1'/></Module>"), nullptr);
}

TEST (VSTXMLTest, ParametersKeepTheirAttributesAndParentsAndAreFoundByIndexDepthFirst)
{
    auto xml = read ("<VSTParametersStructure>"
                     "<Group name='Voice 1'><Group name='Filter'>"
                     "<Param id='4' name='Cutoff' label='Hz' type='freq' numberOfStates='3' defaultValue='0.25'"
                     "       shortName=' Cut , C,, Cutoff '/>"
                     "</Group></Group>"
                     "<Param id='4' name='Shadowed'/>"
                     "</VSTParametersStructure>");
    ASSERT_NE (xml, nullptr);

    // The pointer isn't owned here: the parameter belongs to the tree inside xml, so p and its
    // parents are valid just as long as xml is.
    auto* p = xml->getParamForID (4);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->name, "Cutoff");      // the first in document order, inside the groups
    EXPECT_EQ (p->label, "Hz");
    EXPECT_EQ (p->type, "freq");
    EXPECT_EQ (p->numberOfStates, 3);
    EXPECT_FLOAT_EQ (p->defaultValue, 0.25f);
    // The attribute is split at its commas into four pieces, " Cut ", " C", "" and " Cutoff ".
    // They are trimmed and the empty one is dropped, which leaves three names.
    EXPECT_EQ (p->shortNames.joinIntoString ("|"), "Cut|C|Cutoff");
    ASSERT_NE (p->parent, nullptr);
    EXPECT_EQ (p->parent->name, "Filter");
    ASSERT_NE (p->parent->parent, nullptr);
    EXPECT_EQ (p->parent->parent->name, "Voice 1");

    EXPECT_EQ (xml->getParamForID (5), nullptr);
}

TEST (VSTXMLTest, ValueTypeEntriesTakeTheirRangesOrShareZeroToOneByTheCountOfChildren)
{
    // Thirds has no values, so its entries cover 0 to 1/3, 1/3 to 2/3 and 2/3 to 1. In Ranged a
    // bracket turned away from its number excludes it: "[0, 0.5[" and "]0.5, 1]" both leave out
    // 0.5, which therefore belongs to neither entry.
    auto xml = read ("<VSTParametersStructure>"
                     "<ValueType name='Thirds'><Entry name='a'/><Entry name='b'/><Entry name='c'/></ValueType>"
                     "<ValueType name='Ranged'><Entry name='low' value='[0, 0.5['/><Entry name='high' value=']0.5, 1]'/></ValueType>"
                     "<ValueType name='Padded'><Note/><Entry name='only'/></ValueType>"
                     "</VSTParametersStructure>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getValueType ("thirds"), nullptr);      // names are case-sensitive

    // The entry index counts Entry tags alone, while the width of a share comes from all children.
    // In Padded the Note stands first, yet "only" is entry 0 and covers 0 to 0.5.
    struct Case { const char* type; int entry; float value; bool inside; };
    const Case cases[] =
    {
        { "Thirds", 0, 0.0f,  true },  { "Thirds", 0, 1.0f / 3.0f, false }, { "Thirds", 1, 1.0f / 3.0f, true },
        { "Thirds", 2, 1.0f,  true },  // the last entry's high end is included, the others' are not
        { "Thirds", 1, 2.0f / 3.0f, false },
        { "Ranged", 0, 0.0f,  true },  { "Ranged", 0, 0.5f, false }, { "Ranged", 1, 0.5f, false },
        { "Ranged", 1, 1.0f,  true },
        { "Padded", 0, 0.4f,  true },  { "Padded", 0, 0.5f, false },   // two children: the entry is the first half
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.entry) + " " + juce::String (c.value));
        auto* type = xml->getValueType (c.type);
        ASSERT_NE (type, nullptr);
        // Must come before the indexing below, which dereferences the entry. A failed ASSERT
        // leaves the whole test, so the remaining cases don't run either.
        ASSERT_LT (c.entry, type->entries.size());
        EXPECT_EQ (type->entries[c.entry]->range.contains (c.value), c.inside);
    }
}

TEST (VSTXMLTest, TemplatesFillEveryGroupThatNamesThemWithIndicesFromTheGroupsValues)
{
    // With offset=16, "offset+2" gives 18, "4-offset-1" gives 4-16-1 = -13 and "offset" gives 16;
    // with offset=1 they give 3, 2 and 1. The tag Any yields a parameter inside a template,
    // whereas an unknown tag in a plain group is skipped. In V2 the piece "x" has no "=" and is
    // passed over, and the spaces around the pieces do no harm.
    auto xml = read ("<VSTParametersStructure>"
                     "<Template name='Voice'><Param id='offset+2' name='Pitch' shortName='P'/><Any id='4-offset-1' name='Level'/></Template>"
                     "<Template name='Voice'><Param id='offset' name='Mute' type='switch'/></Template>"
                     "<Template name='voice'><Param id='100' name='Wrong case'/></Template>"
                     "<Group name='V1' template='Voice' values='offset=16'><Param id='99'/></Group>"
                     "<Group name='V2' template='Voice' values=' x ; offset=1 '/>"
                     "<Group name='None' template='Missing' values='offset=1'/>"
                     "</VSTParametersStructure>");
    ASSERT_NE (xml, nullptr);

    // Both templates named Voice contribute; the group's own children are not read.
    EXPECT_EQ (describe (xml->paramTree), "[V1: 18, -13, 16], [V2: 3, 2, 1], [None: ]");

    // Index 18 comes from V1, so the parent is the group that was filled, not the template. Index
    // 1 further down is the Mute of V2.
    auto* pitch = xml->getParamForID (18);
    ASSERT_NE (pitch, nullptr);
    EXPECT_EQ (pitch->name, "Pitch");
    EXPECT_EQ (pitch->shortNames[0], "P");
    EXPECT_EQ (pitch->parent->name, "V1");
    EXPECT_EQ (xml->getParamForID (1)->type, "switch");
}

TEST (VSTXMLTest, TemplateIdExpressionsEvaluateWithoutLoopingOnDigitNames)
{
    struct Case { juce::String expr; juce::StringArray values; int expected; };
    // Terms are taken from left to right: 4-1-1 is 2, not 4-(1-1) = 4. A leading minus counts as a
    // sign, and a name with no value contributes 0. In "1+1" both digits become 11, hence 22;
    // replacing again inside the result would never come to an end.
    const Case cases[] =
    {
        { "offset+2",     { "offset=16" },         18 },
        { "4-offset-1",   { "offset=1" },          2 },
        { "a+b",          { "a=3", "b=4" },        7 },
        { "n-2",          { "n" , "n=5" },         3 },     // a value without "=" is ignored
        { "-n",           { "n=5" },               -5 },
        { "1+1",          { "1=11" },              22 },    // a digit name inside its own number: replaced once
        { "x",            {},                      0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expr + " with " + c.values.joinIntoString (";"));
        EXPECT_EQ (fe::VSTXML::getParamIDFromTemplate (c.expr, c.values), c.expected);
    }
}

TEST (VSTXMLTest, HostileFilesGiveNoStructure)
{
    // Depth counts the groups alone; the structure tag around them adds one more level.
    auto nested = [] (int depth)
    {
        juce::String text ("<VSTParametersStructure>");

        for (int i = 0; i < depth; ++i)
            text << "<Group name='g'>";

        text << "<Param id='1'/>";

        for (int i = 0; i < depth; ++i)
            text << "</Group>";

        return text + "</VSTParametersStructure>";
    };

    // 20000 levels are not even handed to the toolkit's parser, which recurses per level.
    EXPECT_FALSE (fe::VSTXML::isWithinNestingLimit (nested (20000)));

    // Deep enough to parse, too deep for a structure.
    EXPECT_TRUE (fe::VSTXML::isWithinNestingLimit (nested (60)));
    // read() doesn't ask isWithinNestingLimit() first, so this text does reach the parser. Keep
    // the 20000 levels away from read() for that reason.
    EXPECT_EQ (read (nested (100)), nullptr);

    // The shape matches the control at the end, which has a name of 1000 characters and is read,
    // so the refusal comes from the size.
    const auto huge = juce::String::repeatedString ("x", 5 * 1024 * 1024);
    EXPECT_EQ (read ("<VSTParametersStructure><Param id='1' name='" + huge + "'/></VSTParametersStructure>"), nullptr);

    // Control: a modest file of the same shapes reads.
    EXPECT_TRUE (fe::VSTXML::isWithinNestingLimit (nested (3)));
    auto modest = read (nested (3));
    ASSERT_NE (modest, nullptr);
    EXPECT_EQ (describe (modest->paramTree), "[g: [g: [g: 1]]]");
    EXPECT_NE (read ("<VSTParametersStructure><Param id='1' name='" + juce::String::repeatedString ("x", 1000)
                     + "'/></VSTParametersStructure>"), nullptr);
}

} // namespace fervaline_test
