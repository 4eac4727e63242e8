/*
 * Tests a reader for juce::ValueTree's binary stream format that has to agree with the toolkit on
 * good input and refuse bad input with a reason. One tree holding many kinds of value is turned
 * into bytes and read back by this reader, by the toolkit and by a Python codec. Other tests cut
 * that stream short, or write streams by hand whose counts, sizes, names or nesting can't be
 * honoured. Limits are passed in per call, so a test can move one of them to just either side of
 * its input.
 */
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <support/fervaline_TestSupport.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Comparing these bytes is stricter than comparing trees, because the stream records the kind
    // of each value.
    juce::MemoryBlock toBytes (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    // An invalid tree means refusal, and error then holds the reason that the tests search for.
    juce::ValueTree parse (const juce::MemoryBlock& bytes, juce::String& error, const OutsideXmlLimits& limits = {})
    {
        return OutsideXml::parseBinaryTree (bytes.getData(), bytes.getSize(), error, limits);
    }

    /** A preset-like tree with every kind of value the stream can hold. */
    juce::ValueTree makeTreeOfEveryValueKind()
    {
        juce::ValueTree root ("PRESETS");
        root.setProperty ("importedUserSettingsPresets", true, nullptr);

        juce::ValueTree preset ("PRESET");
        preset.setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Bass \xc3\xa9t\xc3\xa9")), nullptr);
        preset.setProperty ("count", 42, nullptr);
        preset.setProperty ("negative", -7, nullptr);
        // The cast applies before the shift, giving 2^40 = 1099511627776. That doesn't fit an int,
        // so it is stored as an int64, and the codec test looks for the same number.
        preset.setProperty ("big", (juce::int64) 1 << 40, nullptr);
        preset.setProperty ("level", -0.25, nullptr);
        preset.setProperty ("off", false, nullptr);
        preset.setProperty ("nothing", juce::var(), nullptr);
        preset.setProperty ("undefined", juce::var::undefined(), nullptr);
        preset.setProperty ("empty", juce::String(), nullptr);

        // Holds a zero byte and a byte above 127, so treating the data as text would damage it;
        // the codec shows it as 000102ff.
        const char raw[] = { 0, 1, 2, (char) 0xff };
        preset.setProperty ("DATA", juce::var (juce::MemoryBlock (raw, sizeof (raw))), nullptr);

        juce::Array<juce::var> inner { 1, "two" };
        // Covers an array inside an array and an empty array, next to a plain number.
        juce::Array<juce::var> outer { juce::var (inner), 3.5, juce::Array<juce::var>() };
        preset.setProperty ("list", outer, nullptr);

        juce::ValueTree filter ("FILTER");
        filter.setProperty ("type", "volume", nullptr);
        filter.appendChild (juce::ValueTree ("MACROPARAMETERS"), nullptr);
        preset.appendChild (filter, nullptr);
        preset.appendChild (juce::ValueTree ("FILTER"), nullptr);

        root.appendChild (preset, nullptr);
        // A node with neither properties nor children, placed last so that the stream ends with
        // its two zero counts.
        root.appendChild (juce::ValueTree ("PRESET"), nullptr);
        return root;
    }

    juce::String describe (const juce::ValueTree& tree)
    {
        // Gives failure messages something readable even when parsing returned no tree.
        return tree.isValid() ? tree.toXmlString() : "(invalid)";
    }

    juce::File pythonCodec()
    {
        return fervaline_test::getTestSourceFolder().getChildFile ("helpers/value_tree_codec.py");
    }

    // Writes one byte with the number of value bytes, its top bit set for a negative number, and
    // then those bytes. 0 is the single byte 0, 1 takes two bytes, and -5 is 0x81 0x05.
    void appendCompressedInt (juce::MemoryOutputStream& out, int value)     { out.writeCompressedInt (value); }
}

//==============================================================================
TEST (OutsideBinaryTree, ReadsWhatTheToolkitWritesAsTheToolkitReadsIt)
{
    const auto tree = makeTreeOfEveryValueKind();
    const auto bytes = toBytes (tree);

    juce::String error;
    const auto read = parse (bytes, error);
    ASSERT_TRUE (read.isValid()) << error;
    EXPECT_TRUE (error.isEmpty());

    // The reference is the toolkit's own reading and not the original tree, since a round trip can
    // change a kind: undefined comes back as void.
    juce::MemoryInputStream in (bytes, false);
    const auto toolkit = juce::ValueTree::readFromStream (in);
    EXPECT_TRUE (read.isEquivalentTo (toolkit)) << describe (read) << "\n" << describe (toolkit);

    // isEquivalentTo compares vars loosely (5 == "5"): the kinds must survive too.
    const auto preset = read.getChild (0);
    EXPECT_TRUE (preset["count"].isInt());
    EXPECT_TRUE (preset["big"].isInt64());
    EXPECT_TRUE (preset["level"].isDouble());
    EXPECT_TRUE (preset["off"].isBool());
    EXPECT_TRUE (preset["DATA"].isBinaryData());
    EXPECT_TRUE (preset["undefined"].isVoid());         // as the toolkit reads it back
    EXPECT_TRUE (preset["nothing"].isVoid());
    // Covers the kinds of the values not listed above, including those nested in arrays.
    EXPECT_EQ (toBytes (read), toBytes (toolkit));
}

TEST (OutsideBinaryTree, AgreesWithAnIndependentCodecBothWays)
{
    auto folder = juce::File::createTempFile ("codec");
    folder.createDirectory();
    const auto codec = pythonCodec().getFullPathName();

    // Ours to theirs: the Python decoder reads our stream, its encoder writes the same bytes.
    const auto tree = makeTreeOfEveryValueKind();
    const auto bytes = toBytes (tree);
    auto ours = folder.getChildFile ("ours.bin");
    ours.replaceWithData (bytes.getData(), bytes.getSize());

    // Starts as a failure, so it can't pass for success unless runProgram() sets it.
    int exitCode = -1;
    const auto json = fervaline_test::runProgram ({ "python3", codec, "decode", ours.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << json;
    EXPECT_TRUE (json.contains ("\"importedUserSettingsPresets\""));
    EXPECT_TRUE (json.contains ("\"binary\": \"000102ff\""));
    EXPECT_TRUE (json.contains ("\"int64\": 1099511627776"));

    auto jsonFile = folder.getChildFile ("tree.json");
    jsonFile.replaceWithText (json);
    auto theirs = folder.getChildFile ("theirs.bin");
    fervaline_test::runProgram ({ "python3", codec, "encode", jsonFile.getFullPathName(), theirs.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0);

    juce::MemoryBlock theirBytes;
    ASSERT_TRUE (theirs.loadFileAsData (theirBytes));
    // Identical bytes mean that decoding to JSON and encoding again lost no kind, order or
    // nesting.
    EXPECT_EQ (theirBytes, bytes);

    // Theirs to ours: a stream written only by the Python encoder.
    jsonFile.replaceWithText (R"({"type": "PRESET", "props": [["name", {"string": "Lead"}], ["tags", {"string": "a|b"}],
                                   ["n", {"int": -3}], ["x", {"array": [{"bool": true}, {"double": 0.5}]}]],
                                 "children": [{"type": "FILTER", "props": [], "children": []}]})");
    fervaline_test::runProgram ({ "python3", codec, "encode", jsonFile.getFullPathName(), theirs.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0);
    theirBytes.reset();     // loading appends
    ASSERT_TRUE (theirs.loadFileAsData (theirBytes));

    juce::String error;
    const auto read = parse (theirBytes, error);
    ASSERT_TRUE (read.isValid()) << error;

    juce::ValueTree expected ("PRESET");
    expected.setProperty ("name", "Lead", nullptr).setProperty ("tags", "a|b", nullptr).setProperty ("n", -3, nullptr);
    expected.setProperty ("x", juce::Array<juce::var> { true, 0.5 }, nullptr);
    expected.appendChild (juce::ValueTree ("FILTER"), nullptr);
    EXPECT_TRUE (read.isEquivalentTo (expected)) << describe (read);
    // Needed on top of the equivalence check, which would also accept -3 held as a string.
    EXPECT_TRUE (read["n"].isInt() && read["x"].isArray());

    folder.deleteRecursively();
}

TEST (OutsideBinaryTree, RefusesEveryTruncationOfAStream)
{
    const auto bytes = toBytes (makeTreeOfEveryValueKind());

    // The control: the whole stream is read.
    juce::String error;
    ASSERT_TRUE (parse (bytes, error).isValid()) << error;

    // Starts at 0 and stops one byte short of the full stream. Even the last cut has to fail,
    // because it removes the child count of the final node.
    for (size_t length = 0; length < bytes.getSize(); ++length)
    {
        // Called directly because parse() passes on a whole block and can't shorten it.
        const auto read = OutsideXml::parseBinaryTree (bytes.getData(), length, error);
        EXPECT_FALSE (read.isValid()) << "cut at " << length << ": " << describe (read);
        EXPECT_TRUE (error.isNotEmpty()) << "cut at " << length;
    }
}

TEST (OutsideBinaryTree, RefusesHostileStreamsCheaplyAndWithAReason)
{
    auto stream = [] (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    };

    // reason is only a part of the expected message, so the wording around it can change freely.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };

    // A node is its type as zero-terminated text, a property count, the properties, a child count
    // and the children. A property is a name, a size, a kind byte and data, with the size counting
    // the kind byte. In the overlong-zero case the literal is split after \x80, because the A that
    // follows would otherwise be taken as a further hex digit.
    const Case cases[] =
    {
        { "a root claiming two billion children",
          stream ([] (auto& out) { out.writeString ("PRESETS"); appendCompressedInt (out, 0); appendCompressedInt (out, 0x7fffffff); }),
          "child count" },
        { "a node claiming two billion properties",
          stream ([] (auto& out) { out.writeString ("PRESET"); appendCompressedInt (out, 0x7fffffff); }),
          "property count" },
        { "a negative child count",
          stream ([] (auto& out) { out.writeString ("PRESET"); appendCompressedInt (out, 0); appendCompressedInt (out, -5); }),
          "child count" },
        { "a count of eight bytes",
          stream ([] (auto& out) { out.writeString ("PRESET"); out.writeByte (8); out.writeInt64 (1); }),
          "a count of 8 bytes" },
        { "an array claiming two billion items",
          stream ([] (auto& out) { out.writeString ("PRESET"); appendCompressedInt (out, 1); out.writeString ("a");
                                   // Size 6 is the kind byte 7, for an array, plus five bytes for
                                   // the count 0x7fffffff. The size is therefore consistent, and
                                   // it is the item count that has to be refused.
                                   appendCompressedInt (out, 6); out.writeByte (7); appendCompressedInt (out, 0x7fffffff); }),
          "array item count" },
        { "a value longer than the stream",
          stream ([] (auto& out) { out.writeString ("PRESET"); appendCompressedInt (out, 1); out.writeString ("a");
                                   // Announces 100000 bytes but supplies only the kind byte.
                                   appendCompressedInt (out, 100000); out.writeByte (8); }),
          "larger than the bytes left" },
        { "a property without a name",
          stream ([] (auto& out) { out.writeString ("PRESET"); appendCompressedInt (out, 1); out.writeString ({});
                                   // Size 1 with kind byte 2 is a complete value, true, so only
                                   // the empty name is wrong.
                                   appendCompressedInt (out, 1); out.writeByte (2); appendCompressedInt (out, 0); }),
          "without a name" },
        { "a child without a type",
          stream ([] (auto& out) { out.writeString ("PRESETS"); appendCompressedInt (out, 0); appendCompressedInt (out, 1);
                                   out.writeString ({}); appendCompressedInt (out, 0); appendCompressedInt (out, 0);
                                   // Leaves bytes after the child, so that the missing type is
                                   // refused and not an early end of the stream.
                                   out.writeString ("padding"); }),
          "without a type" },
        { "a type that is not UTF-8 (an overlong zero)",
          stream ([] (auto& out) { out.write ("IM\xc0\x80" "AG", 6); out.writeByte (0); appendCompressedInt (out, 0); appendCompressedInt (out, 0); }),
          "not UTF-8" },
        { "an empty stream", {}, "no data" },
        { "a text with no terminator",
          stream ([] (auto& out) { out.write ("PRESETS", 7); }),
          "ends early" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        // Measures CPU time of this thread, so a busy machine doesn't distort it. Looping over or
        // preparing for a claimed two billion entries would not fit into the 100 ms allowed below.
        const auto before = fervaline_test::getThreadCpuMilliseconds();
        EXPECT_FALSE (parse (c.bytes, error).isValid());
        EXPECT_TRUE (error.contains (c.reason)) << error;
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - before, 100.0);
    }
}

TEST (OutsideBinaryTree, NestingIsBoundedAndNeverRecurses)
{
    // A chain of nodes, each the only child of the one before.
    auto chain = [] (int depth)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < depth; ++i)
        {
            out.writeString ("A");
            out.writeCompressedInt (0);
            // Each level takes five bytes: A, its terminator, a zero property count and two bytes
            // for the child count 1. The last level takes four, so a depth of 20000 needs only
            // 99999 bytes.
            out.writeCompressedInt (i < depth - 1 ? 1 : 0);
        }

        return out.getMemoryBlock();
    };

    juce::String error;
    // A depth equal to the limit is still accepted.
    EXPECT_TRUE (parse (chain (OutsideXmlLimits().maxDepth), error).isValid()) << error;     // the control
    EXPECT_FALSE (parse (chain (20000), error).isValid());
    EXPECT_TRUE (error.contains ("deeper than")) << error;

    // Allowed deeper, the reader itself keeps to the heap (a recursive one would use far more stack).
    OutsideXmlLimits deep;
    // Raised above the 4000 levels used next, so the depth limit doesn't end the parse early.
    deep.maxDepth = 5000;
    const auto tree = parse (chain (4000), error, deep);
    ASSERT_TRUE (tree.isValid()) << error;

    int depth = 0;

    // Walks down in a loop; getChild (0) on the last node gives an invalid tree, which ends it.
    for (auto node = tree; node.isValid(); node = node.getChild (0))
        ++depth;

    EXPECT_EQ (depth, 4000);

    // Arrays nest too.
    juce::MemoryOutputStream arrays;
    arrays.writeString ("A");
    arrays.writeCompressedInt (1);
    arrays.writeString ("x");

    for (int i = 0; i < 20000; ++i)
    {
        // Each round opens one more array with a single item: size 3 is the kind byte 7 plus two
        // bytes for the count 1. The stream stops after the last opening, so the depth has to be
        // refused on the way in.
        arrays.writeCompressedInt (3);
        arrays.writeByte (7);
        arrays.writeCompressedInt (1);
    }

    EXPECT_FALSE (parse (arrays.getMemoryBlock(), error).isValid());
    EXPECT_TRUE (error.contains ("deeper than")) << error;
}

TEST (OutsideBinaryTree, DistinctNamesAreLimited)
{
    juce::ValueTree root ("ROOT");

    for (int i = 0; i < 50; ++i)
        root.setProperty (juce::Identifier ("p" + juce::String (i)), i, nullptr);

    OutsideXmlLimits limits;
    limits.maxDistinctNames = 51;
    juce::String error;
    EXPECT_TRUE (parse (toBytes (root), error, limits).isValid()) << error;    // 50 names and the type

    // One below the 51 names in use, the 50 properties and the type ROOT, so the same stream is
    // now refused.
    limits.maxDistinctNames = 50;
    EXPECT_FALSE (parse (toBytes (root), error, limits).isValid());
    EXPECT_TRUE (error.contains ("different names")) << error;

    limits.maxAttributesPerElement = 10;
    // Moved well out of the way, so that the 50 properties can only run into the limit of 10 per
    // node.
    limits.maxDistinctNames = 1000;
    EXPECT_FALSE (parse (toBytes (root), error, limits).isValid());
    EXPECT_TRUE (error.contains ("properties on one node")) << error;
}
