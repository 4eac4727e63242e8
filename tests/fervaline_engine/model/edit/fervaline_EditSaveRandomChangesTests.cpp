#include "fervaline_EditFileTestFixture.h"

#include <fervaline_engine/utilities/fervaline_StateTreeXmlWriter.h>

using namespace fervaline_engine;

namespace
{
    class EditSaveRandomChanges  : public fervaline_test::EditFileTest {};

    void collectNodes (const juce::ValueTree& v, juce::Array<juce::ValueTree>& nodes)
    {
        nodes.add (v);

        for (auto child : v)
            collectNodes (child, nodes);
    }

    juce::MemoryBlock textOf (const juce::ValueTree& state)
    {
        juce::MemoryOutputStream out;
        StateTreeXmlWriter::write (state, out);
        return out.getMemoryBlock();
    }

    /** Changes anywhere in the tree, with and without undo, then undone and redone in part:
        every kind of message a save that looks only at what changed must hear of. */
    struct RandomChanger
    {
        RandomChanger (Edit& e, juce::int64 seed) : edit (e), random (seed) {}

        void changeSomething()
        {
            juce::Array<juce::ValueTree> nodes;
            collectNodes (edit.state, nodes);
            auto node = nodes[random.nextInt (nodes.size())];
            auto* um = random.nextBool() ? &edit.getUndoManager() : nullptr;
            const juce::Identifier names[] = { "name", "testA", "testB", "colour" };
            auto name = names[random.nextInt (4)];

            switch (random.nextInt (7))
            {
                case 0:
                case 1:     node.setProperty (name, "v" + juce::String (random.nextInt (1000)), um); break;
                case 2:     if (name != IDs::name) node.removeProperty (name, um); break;
                case 3:     addedNode (node).appendChild (juce::ValueTree ("TESTNODE", { { "n", juce::String (random.nextInt (100)) } }), um); break;
                case 4:     if (auto n = pickAdded(); n.isValid() && n.getParent().isValid()) n.getParent().removeChild (n, um); break;
                case 5:     if (auto n = pickAdded(); n.isValid() && n.getParent().getNumChildren() > 1)
                                n.getParent().moveChild (n.getParent().indexOf (n), random.nextInt (n.getParent().getNumChildren()), um);
                            break;
                default:    edit.getUndoManager().beginNewTransaction();
                            if (random.nextBool()) edit.getUndoManager().undo(); else edit.getUndoManager().redo();
                            break;
            }
        }

        /** A node of our own under the given one, so that removals and moves never take the
            Edit's tracks and clips away. */
        juce::ValueTree addedNode (const juce::ValueTree& under)
        {
            auto added = under.getChildWithName ("TESTNODE");
            return added.isValid() && random.nextBool() ? added : under;
        }

        juce::ValueTree pickAdded()
        {
            juce::Array<juce::ValueTree> nodes, added;
            collectNodes (edit.state, nodes);

            for (auto& n : nodes)
                if (n.hasType ("TESTNODE"))
                    added.add (n);

            return added.isEmpty() ? juce::ValueTree() : added[random.nextInt (added.size())];
        }

        Edit& edit;
        juce::Random random;
    };
}

// After any mix of changes, what a save leaves in the file is the Edit's tree, byte for byte as a
// full write of it from scratch would be. A save that compared or wrote only part of the tree
// and missed a change would leave a file that differs here.
TEST_F (EditSaveRandomChanges, EverySaveWritesTheWholeTreeAsItIsNow)
{
    auto file = writeFile (sampleEditText());
    auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, fervaline_engine::ProjectItemID (77, projectNumber), file);
    ASSERT_TRUE (edit->save (false, false, true, false));

    auto firstTrack = edit->state.getChildWithName (IDs::TRACK);
    ASSERT_TRUE (firstTrack.isValid());

    for (int seed = 1; seed <= 6; ++seed)
    {
        RandomChanger changer (*edit, seed);

        for (int round = 0; round < 40; ++round)
        {
            SCOPED_TRACE ("seed " + juce::String (seed) + ", round " + juce::String (round));
            auto numChanges = 1 + changer.random.nextInt (seed * 3);

            for (int i = 0; i < numChanges; ++i)
                changer.changeSomething();

            // One change that always counts, so that the save writes.
            firstTrack.setProperty ("saveCount", seed * 1000 + round, nullptr);
            ASSERT_TRUE (edit->save (false, false, false, false));

            juce::MemoryBlock written;
            ASSERT_TRUE (file.loadFileAsData (written));
            ASSERT_TRUE (written == textOf (edit->state));

            auto read = EditFileReader::read (file);
            ASSERT_TRUE (read.state.isEquivalentTo (edit->state));
        }
    }
}
