/*
 * Checks two kinds of ValueTree helper: a holder that carries a tree inside a juce::var, and
 * functions that classify a tree by type or copy one tree's contents into another. The checks
 * depend on the difference between identity and content: == asks whether two handles share one
 * node, while isEquivalentTo compares what the nodes contain.
 */
#include "fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h"
#include "fervaline_engine/utilities/fervaline_ValueTreeHelpers.h"

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // A reference-counted object that is not a holder, so the lookup has to check the object's
    // class and not just that the var contains an object.
    struct Other  : public juce::ReferenceCountedObject {};
}

// The tree is shared with the holder, not copied; anything else in the var gives no tree.
TEST (ReferenceCountedValueTreeTest, TheTreeComesBackOnlyFromAHolder)
{
    juce::ValueTree preset ("PRESET");
    const juce::var held (new ReferenceCountedValueTree (preset));

    auto back = ReferenceCountedValueTree::getTreeFromVar (held);
    EXPECT_TRUE (back == preset) << "the same shared tree";
    // Writing through the returned handle and reading through the original shows that both refer
    // to one node.
    back.setProperty ("name", "x", nullptr);
    EXPECT_EQ (preset["name"].toString(), "x");

    const juce::var others[] = { juce::var ("PRESET"), juce::var (3), juce::var (new Other()), juce::var() };

    for (auto& v : others)
        EXPECT_FALSE (ReferenceCountedValueTree::getTreeFromVar (v).isValid()) << v.toString();
}

TEST (ValueTreeHelpersTest, TrackStateTreesAreTheFiveTrackTypes)
{
    struct Case { const char* type; bool isTrack; };
    const Case cases[] = {
        { "TRACK", true }, { "FOLDERTRACK", true }, { "AUTOMATIONTRACK", true }, { "MARKERTRACK", true },
        { "TEMPOTRACK", true }, { "CLICKTRACK", false }, { "CLIP", false }, { "track", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (isTrackStateTree (juce::ValueTree (c.type)), c.isTrack) << c.type;

    EXPECT_FALSE (isTrackStateTree ({}));
}

// A child keeps its place and identity in its parent, takes the source's contents, and one undo
// gives it back its own; without a parent the destination just becomes a copy.
TEST (ValueTreeHelpersTest, CopyingContentsKeepsTheChildObjectInItsParentAndUndoes)
{
    auto parent = juce::ValueTree::fromXml ("<LIST><LOOP a='1' b='2'><OLD/></LOOP></LIST>");
    const auto before = parent.createCopy();
    auto destination = parent.getChild (0);
    const auto source = juce::ValueTree::fromXml ("<INFO b='3' c='4'><X n='1'><Y/></X><Z/></INFO>");
    juce::UndoManager um;

    // No new transaction is begun, so all the edits fall into one and a single undo reverts them.
    // Here a goes, b turns from 1 to 3, c is added, and OLD gives way to X and Z; the type stays
    // LOOP, not INFO.
    auto result = copyValueTreeContents (destination, source, &um);

    EXPECT_TRUE (parent.getChild (0) == destination) << "the same child object";
    EXPECT_TRUE (result == destination);
    EXPECT_EQ (parent.toXmlString (juce::XmlElement::TextFormat().singleLine()),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LIST><LOOP b=\"3\" c=\"4\"><X n=\"1\"><Y/></X><Z/></LOOP></LIST>");
    EXPECT_FALSE (destination.getChild (0) == source.getChild (0)) << "children are copies";

    um.undo();
    EXPECT_TRUE (parent.isEquivalentTo (before)) << parent.toXmlString();

    copyValueTreeContents (destination, {}, nullptr);
    EXPECT_EQ (destination.getNumProperties(), 0);
    EXPECT_EQ (destination.getNumChildren(), 0);
    EXPECT_TRUE (destination.hasType ("LOOP")) << "an invalid source empties it in place";

    // With no parent there is no place to keep, so even the type changes, from LOOP to INFO, yet
    // the result is a separate node from the source.
    juce::ValueTree loose ("LOOP");
    copyValueTreeContents (loose, source, nullptr);
    EXPECT_TRUE (loose.hasType ("INFO"));
    EXPECT_TRUE (loose.isEquivalentTo (source));
    EXPECT_FALSE (loose == source);
}
