/*
 * Compares the text of StateTreeXmlWriter with what the toolkit's own createXml() and writeTo()
 * give for the same tree. One test covers the one-off write() on trees picked for awkward content.
 * The other keeps a single writer through a chain of edits, where text remembered from an earlier
 * writeAgain() could wrongly survive. The toolkit's output is worked out afresh for each
 * comparison, so no expected text is stored here.
 */
#include <fervaline_engine/utilities/fervaline_StateTreeXmlWriter.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    juce::String writtenDirectly (const juce::ValueTree& v)
    {
        juce::MemoryOutputStream out;
        StateTreeXmlWriter::write (v, out);
        return out.toString();
    }

    juce::String writtenByTheToolkit (const juce::ValueTree& v)
    {
        juce::MemoryOutputStream out;
        v.createXml()->writeTo (out);
        return out.toString();
    }
}

// Byte for byte the toolkit's text: escapes, wrapping, indents, binary values, nesting, numbers.
TEST (StateTreeXmlWriter, WritesWhatTheToolkitWrites)
{
    juce::ValueTree edit ("EDIT");
    edit.setProperty ("appVersion", "Fervaline 1", nullptr);
    // Mixes markup characters, both kinds of quote, a line break and tab, and UTF-8 characters of
    // two, three and four bytes.
    edit.setProperty ("text", juce::String::fromUTF8 ("a<b>&\"c\" 'd'\r\n\te\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"), nullptr);
    edit.setProperty ("number", 0.1, nullptr);
    edit.setProperty ("integer", 42, nullptr);
    edit.setProperty ("flag", true, nullptr);
    // The length is given because the data begins with a zero byte, which would end it if it were
    // taken as a C string.
    edit.setProperty ("blob", juce::var (juce::MemoryBlock ("\0\1\2\3\4", 5)), nullptr);
    edit.setProperty ("empty", juce::String(), nullptr);

    juce::ValueTree track ("TRACK");

    // Twelve attributes make the element long enough to wrap; the values run from 0 through 1.5 up
    // to 16.5.
    for (int i = 0; i < 12; ++i)
        track.setProperty ("attribute" + juce::String (i), "value number " + juce::String (i * 1.5), nullptr);

    juce::ValueTree clip ("CLIP");
    clip.setProperty ("name", juce::String::fromUTF8 ("Take \xc3\xa9"), nullptr);
    track.appendChild (clip, nullptr);
    track.appendChild (juce::ValueTree ("FILTER"), nullptr);
    edit.appendChild (track, nullptr);
    edit.appendChild (juce::ValueTree ("\xc3\x89MPTY"), nullptr);

    juce::ValueTree deep ("A");
    // A ValueTree is a handle to a shared node, so `inner` can walk down while `deep` stays at the
    // top. The loop hangs 40 nodes below it, one inside the other.
    auto inner = deep;

    for (int i = 0; i < 40; ++i)
    {
        juce::ValueTree next ("A");
        next.setProperty ("level", i, nullptr);
        inner.appendChild (next, nullptr);
        inner = next;
    }

    edit.appendChild (deep, nullptr);

    // `track` is already a child of `edit`; writing it alone as well checks that indents count
    // from the tree passed in, not from its place in a parent.
    for (auto& tree : { edit, juce::ValueTree ("EMPTY"), track })
    {
        auto text = writtenDirectly (tree);
        EXPECT_EQ (text, writtenByTheToolkit (tree));

        // And it reads back as the same tree.
        juce::String error;
        // Both sides are read from the text, one by OutsideXml and one by the toolkit, so this
        // compares the two parsers.
        EXPECT_TRUE (OutsideXml::parseTree (text, error).isEquivalentTo (juce::ValueTree::fromXml (text))) << error;
    }

    // The check can fail: another value is another text.
    auto changed = edit.createCopy();
    // createCopy() is deep, so `edit` still holds 42 when it is written below.
    changed.setProperty ("integer", 43, nullptr);
    EXPECT_NE (writtenDirectly (changed), writtenByTheToolkit (edit));
}

// A writer that copies the last text where nothing changed still writes the toolkit's bytes after
// every kind of change: values deep down and at the root, children added, removed, reordered or
// moved to another depth, binary data changed in place (no change message), another tree.
TEST (StateTreeXmlWriter, WritingAgainCopiesOnlyWhatDidNotChange)
{
    using Tree = juce::ValueTree;
    auto edit = Tree::fromXml ("<EDIT a=\"1\"><TRACK name=\"Drums\" colour=\"ff00ff00\" height=\"20\" muted=\"0\" solo=\"0\" more=\"a long value\">"
                               "<CLIP name=\"kick\" start=\"1\"><FILTER state=\"AAAA\"/></CLIP><CLIP name=\"snare\"/></TRACK>"
                               "<TRACK name=\"Bass\"><CLIP name=\"low\"/></TRACK><VIEWSTATE/></EDIT>");
    edit.getChild (2).setProperty ("blob", juce::var (juce::MemoryBlock ("ab", 2)), nullptr);
    auto other = Tree::fromXml ("<EDIT><TRACK name=\"Other\"/></EDIT>");

    struct Step { const char* name; std::function<void()> change; Tree tree; };
    // The steps build on each other, so order and child indexes matter. After "reordered" the
    // children are Bass, Drums, VIEWSTATE: "moved deeper" takes the clip "low" from Bass and puts
    // it inside "kick" in Drums, and "number" then sets a property on Drums. The tree in each step
    // is a handle, so it shows the changes made through `edit`.
    const Step steps[] = {
        { "first",              [] {}, edit },
        { "nothing",            [] {}, edit },
        { "deep value",         [&] { edit.getChild (0).getChild (0).getChild (0).setProperty ("state", "BBBB", nullptr); }, edit },
        { "long value",         [&] { edit.getChild (0).setProperty ("name", "Drums and more drums and more", nullptr); }, edit },
        { "root value",         [&] { edit.setProperty ("a", 2, nullptr); }, edit },
        { "child added",        [&] { edit.getChild (1).appendChild (Tree ("CLIP", { { "name", "new" } }), nullptr); }, edit },
        { "child removed",      [&] { edit.getChild (0).removeChild (1, nullptr); }, edit },
        { "reordered",          [&] { edit.moveChild (0, 1, nullptr); }, edit },
        { "moved deeper",       [&] { auto c = edit.getChild (0).getChild (0); edit.getChild (0).removeChild (c, nullptr);
                                      // `c` keeps the clip alive while it has no parent.
                                      edit.getChild (1).getChild (0).appendChild (c, nullptr); }, edit },
        { "binary in place",    [&] { edit.getChild (2)["blob"].getBinaryData()->append ("c", 1); }, edit },
        { "number",             [&] { edit.getChild (1).setProperty ("start", 0.25, nullptr); }, edit },
        { "another tree",       [] {}, other },
        { "back again",         [&] { edit.getChild (0).setProperty ("name", "Again", nullptr); }, edit },
        { "nothing at last",    [] {}, edit },
    };

    // One writer for all steps: a new one each time would have no earlier text to copy, and a
    // stale copy could not show up.
    StateTreeXmlWriter writer;

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        s.change();
        auto& text = writer.writeAgain (s.tree);
        EXPECT_EQ (text.toString(), writtenByTheToolkit (s.tree));
    }
}
