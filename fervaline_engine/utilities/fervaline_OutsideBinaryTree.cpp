/*
 * Reads a ValueTree from JUCE's binary stream form, checking claimed counts and sizes against the
 * bytes left and against the caller's limits. The entry point checks the total size, then
 * BinaryTreeReader assembles nodes and values from what ByteReader decodes. Both work on one
 * ByteReader, which holds the position and the first error. A failure travels up as false or an
 * invalid node, and the caller then gets the error text and an invalid tree instead of a partial
 * one.
 */
#include "fervaline_OutsideXml.h"

#include <unordered_set>
#include <vector>

namespace fervaline_engine
{

namespace
{
    // The var stream's type bytes (juce_Variant.cpp).
    enum Marker : juce::uint8
    {
        // These numbers are part of the stored format, so changing one would make existing data
        // read as another kind.
        intMarker = 1,
        trueMarker = 2,
        falseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8,
        undefinedMarker = 9
    };

    // The fewest bytes one item of each kind can take, for checking a claimed count against what is left.
    constexpr size_t minimumPropertyBytes = 3;  // a one-letter name, its terminator, an empty value
    // A count of zero takes one byte, the size byte alone, so the smallest child is 1 + 1 + 2
    // bytes.
    constexpr size_t minimumChildBytes = 4;     // a one-letter type, its terminator, two zero counts
    constexpr size_t minimumArrayItemBytes = 1;

    /** A cursor over the bytes that fails once instead of reading past the end. */
    class ByteReader
    {
    public:
        // The bytes are not copied, so they must outlive the reader.
        ByteReader (const void* data, size_t size) noexcept
            : bytes (static_cast<const juce::uint8*> (data)), numBytes (size) {}

        // The subtraction cannot wrap, because the reads check their size before they move the
        // position and so never carry it past numBytes.
        size_t bytesLeft() const noexcept       { return numBytes - position; }
        bool failed() const noexcept            { return ! error.isEmpty(); }
        const juce::String& getError() const    { return error; }

        void fail (const juce::String& why)
        {
            // The first message stays, so a failure noticed later on the way out cannot hide the
            // cause.
            if (error.isEmpty())
                error = why + " at byte " + juce::String ((juce::int64) position);
        }

        bool readByte (juce::uint8& result)
        {
            if (bytesLeft() < 1)
                return truncated();

            result = bytes[position++];
            return true;
        }

        /** OutputStream::writeCompressedInt's form: a size byte (top bit = negative), then up to
            four little-endian bytes. */
        bool readCompressedInt (int& result)
        {
            juce::uint8 sizeByte = 0;

            if (! readByte (sizeByte))
                return false;

            // The low seven bits tell how many value bytes follow. The bytes 0x82 0x2c 0x01 mean
            // two bytes, negative: 0x012c is 300, so the result is -300. A size of 0 gives the
            // value 0.
            const auto size = (size_t) (sizeByte & 0x7f);

            if (size > 4)
            {
                fail ("a count of " + juce::String ((int) size) + " bytes");
                return false;
            }

            if (bytesLeft() < size)
                return truncated();

            juce::uint32 value = 0;

            for (size_t i = 0; i < size; ++i)
                value |= (juce::uint32) bytes[position++] << (8 * i);

            // Negating as unsigned avoids signed overflow when the four bytes hold 0x80000000,
            // whose negative is the lowest int.
            result = (sizeByte & 0x80) != 0 ? (int) (0u - value) : (int) value;
            return true;
        }

        /** A count that must fit in what is left, each item taking at least itemBytes. */
        bool readCount (int& result, size_t itemBytes, const char* what)
        {
            if (! readCompressedInt (result))
                return false;

            // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 10
            // bytes left and 4 per child, at most 2 children pass, so a huge claimed count fails
            // before a loop starts on it. The sign is tested first because the cast would turn -1
            // into a very large number.
            if (result < 0 || (size_t) result > bytesLeft() / itemBytes)
            {
                fail (juce::String (what) + " count " + juce::String (result) + " larger than the bytes left");
                return false;
            }

            return true;
        }

        /** OutputStream::writeString's form: UTF-8 ended by a zero byte. */
        bool readString (juce::String& result)
        {
            const auto* start = bytes + position;
            // The search stops at the end of the data, so a string with no terminator counts as
            // truncated instead of running on.
            const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, bytesLeft()));

            if (end == nullptr)
                return truncated();

            if (! toText (reinterpret_cast<const char*> (start), (size_t) (end - start), result))
                return false;

            // Moves past the text and its zero byte. This happens after the text is accepted, so
            // an error about bad text names the byte where the string starts.
            position += (size_t) (end - start) + 1;
            return true;
        }

        /** The toolkit's writer only writes valid UTF-8; other bytes (an overlong zero, say) would
            not read back as the same text. */
        bool toText (const char* text, size_t size, juce::String& result)
        {
            if (size == 0)
            {
                result = {};
                return true;
            }

            if (juce::CharPointer_UTF8::isValidString (text, (int) size))
            {
                result = juce::String::fromUTF8 (text, (int) size);

                // The text must write back as these bytes (an overlong form passes the check above,
                // and the toolkit's writer then writes fewer bytes than it read).
                if (result.getNumBytesAsUTF8() == size && std::memcmp (result.toRawUTF8(), text, size) == 0)
                    return true;
            }

            fail ("text that is not UTF-8");
            return false;
        }

        bool readLittleEndian (juce::uint64& result, size_t size)
        {
            if (bytesLeft() < size)
                return truncated();

            result = 0;

            // Shifting the bytes together gives the same number on any host byte order. A 4-byte
            // read leaves the upper half zero.
            for (size_t i = 0; i < size; ++i)
                result |= (juce::uint64) bytes[position++] << (8 * i);

            return true;
        }

        bool readBlock (juce::MemoryBlock& result, size_t size)
        {
            // Checked before the block is allocated, so a claimed size cannot reserve more memory
            // than the data really has.
            if (bytesLeft() < size)
                return truncated();

            result.replaceAll (bytes + position, size);
            position += size;
            return true;
        }

        bool skip (size_t size)
        {
            if (bytesLeft() < size)
                return truncated();

            position += size;
            return true;
        }

    private:
        bool truncated()
        {
            // Returning false from here lets the read methods report and leave in one statement.
            fail ("the data ends early");
            return false;
        }

        const juce::uint8* bytes;
        size_t numBytes;
        size_t position = 0;
        juce::String error;
    };

    /** Reads the trees and their values with explicit stacks, so that nesting costs heap, not stack. */
    class BinaryTreeReader
    {
    public:
        // Both arguments are kept as references and must live as long as this object.
        BinaryTreeReader (ByteReader& r, const OutsideXmlLimits& l) : reader (r), limits (l) {}

        // Builds the tree in stream order, where a node's header is followed by its children. Each
        // pass of the loop reads one header, attaches the node to the innermost open one and
        // closes whatever is now complete.
        juce::ValueTree readRoot()
        {
            struct OpenNode
            {
                juce::ValueTree node;
                // Children whose headers are still to be read; the last one may still be open
                // above this entry when the number reaches 0.
                int childrenLeft;
            };

            std::vector<OpenNode> open;
            juce::ValueTree root;

            for (;;)
            {
                int numChildren = 0;
                // The stack's size is the new node's depth, 0 for the root.
                auto node = readNodeHeader (numChildren, (int) open.size());

                if (! node.isValid())
                    return {};

                // A ValueTree is a handle to shared data, so the copies in root, in the parent and
                // on the stack are one node, and children attached later show up in all of them.
                if (open.empty())
                    root = node;
                else
                    open.back().node.appendChild (node, nullptr);

                open.push_back ({ node, numChildren });

                // A leaf is closed at once, and closing it may complete its ancestors too. For a
                // root with children A and B, where A holds one leaf, reading the leaf pops the
                // leaf and A but leaves the root, which still waits for B.
                while (! open.empty() && open.back().childrenLeft == 0)
                    open.pop_back();

                if (open.empty())
                    return root;

                --open.back().childrenLeft;
            }
        }

    private:
        /** A node's type and properties, and its claimed child count; invalid on failure. */
        juce::ValueTree readNodeHeader (int& numChildren, int depth)
        {
            // Tested before a byte of the node is read. A limit of 3 allows depths 0, 1 and 2.
            if (depth >= limits.maxDepth)
                return failed ("nodes nested deeper than " + juce::String (limits.maxDepth));

            juce::String type;

            if (! reader.readString (type))
                return {};

            if (type.isEmpty())
                return failed ("a node without a type");

            // Comes before the Identifier is made, because JUCE keeps identifier texts in a
            // process-wide pool and a name over the limit should not get there.
            if (! noteName (type))
                return {};

            juce::ValueTree node { juce::Identifier (type) };
            int numProperties = 0;

            if (! reader.readCount (numProperties, minimumPropertyBytes, "property"))
                return {};

            // The count has already been held against the bytes left; this second bound limits the
            // work for one node in large data.
            if (numProperties > limits.maxAttributesPerElement)
                return failed ("more than " + juce::String (limits.maxAttributesPerElement) + " properties on one node");

            for (int i = 0; i < numProperties; ++i)
            {
                juce::String name;

                if (! reader.readString (name))
                    return {};

                if (name.isEmpty())
                    return failed ("a property without a name");

                if (! noteName (name))
                    return {};

                juce::var value;

                // Passes the node's depth on, so arrays inside the value count towards the same
                // nesting limit as the nodes around it.
                if (! readValue (value, depth))
                    return {};

                // As the toolkit's reader: a name given twice keeps the last value.
                node.setProperty (juce::Identifier (name), value, nullptr);
            }

            // The child count follows the properties in the stream, so it can be read at this
            // point and no earlier.
            if (! reader.readCount (numChildren, minimumChildBytes, "child"))
                return {};

            return node;
        }

        /** One var in var::writeToStream's form: a byte count, a type byte and the payload. */
        bool readValue (juce::var& result, int depth)
        {
            struct OpenArray
            {
                juce::var* array;
                int itemsLeft;
            };

            std::vector<OpenArray> open;
            // The place the next value is written to: first the caller's var, later the newest
            // item of the innermost open array.
            juce::var* target = &result;

            for (;;)
            {
                // Stays -1 for a value that is not an array. An empty array reports 0, is pushed
                // like the others and is popped again straight away.
                int itemsInNewArray = -1;

                if (! readSingleValue (*target, itemsInNewArray))
                    return false;

                if (itemsInNewArray >= 0)
                {
                    // Adds the node's depth, the arrays already open and the new one. With a limit
                    // of 3, a property of the root may hold an array within an array, since 0 + 1
                    // + 1 is 2, but a third level gives 3 and fails.
                    if (depth + (int) open.size() + 1 >= limits.maxDepth)
                        return failedBool ("values nested deeper than " + juce::String (limits.maxDepth));

                    open.push_back ({ target, itemsInNewArray });
                }

                while (! open.empty() && open.back().itemsLeft == 0)
                    open.pop_back();

                if (open.empty())
                    return true;

                // The new item is the last of its array, which nobody else grows until it is done.
                --open.back().itemsLeft;
                auto* items = open.back().array->getArray();
                items->add ({});
                // Taken after the add, since growing the array may move its items and leave an
                // older pointer dangling.
                target = &items->getReference (items->size() - 1);
            }
        }

        /** Reads a value that holds no others; an array gets its item count in arrayItems. */
        bool readSingleValue (juce::var& result, int& arrayItems)
        {
            int numBytes = 0;

            if (! reader.readCompressedInt (numBytes))
                return false;

            // A void value is a zero size with no type byte after it, so the next byte already
            // belongs to whatever follows.
            if (numBytes <= 0)
            {
                result = juce::var();
                return true;
            }

            if ((size_t) numBytes > reader.bytesLeft())
                return failedBool ("a value of " + juce::String (numBytes) + " bytes larger than the bytes left");

            juce::uint8 marker = 0;
            juce::uint64 bits = 0;

            if (! reader.readByte (marker))
                return false;

            // The size includes the type byte: a double claims 9 bytes and has a payload of 8. It
            // is at least 1 here, so the subtraction cannot wrap.
            const auto payload = (size_t) numBytes - 1;

            switch (marker)
            {
                case intMarker:
                    if (! reader.readLittleEndian (bits, 4))
                        return false;

                    // Goes through the unsigned 32-bit type to keep the bit pattern, so 0xffffffff
                    // becomes -1.
                    result = (int) (juce::uint32) bits;
                    return true;

                case trueMarker:        result = true;  return true;
                case falseMarker:       result = false; return true;

                case doubleMarker:
                {
                    if (! reader.readLittleEndian (bits, 8))
                        return false;

                    double value;
                    // Copying the bits turns the integer into the double it encodes without
                    // breaking the aliasing rules.
                    std::memcpy (&value, &bits, sizeof (value));
                    result = value;
                    return true;
                }

                case int64Marker:
                    if (! reader.readLittleEndian (bits, 8))
                        return false;

                    result = (juce::int64) bits;
                    return true;

                case stringMarker:
                {
                    juce::MemoryBlock block;

                    // Takes the whole payload even when the text ends before it, so the next read
                    // starts at the right byte.
                    if (! reader.readBlock (block, payload))
                        return false;

                    // The text ends at its terminator, as the toolkit's toUTF8 of the block ends it.
                    const auto* text = static_cast<const char*> (block.getData());
                    const auto* end = static_cast<const char*> (std::memchr (text, 0, block.getSize()));
                    juce::String value;

                    // Without a zero byte the entire block is the text.
                    if (! reader.toText (text, (size_t) (end != nullptr ? end - text : (ptrdiff_t) block.getSize()), value))
                        return false;

                    result = value;
                    return true;
                }

                case arrayMarker:
                    // Only the empty array and its item count are produced here; the items are
                    // complete values of their own, which readValue's loop reads next.
                    result = juce::Array<juce::var>();
                    return reader.readCount (arrayItems, minimumArrayItemBytes, "array item");

                case binaryMarker:
                {
                    juce::MemoryBlock block;

                    if (! reader.readBlock (block, payload))
                        return false;

                    result = std::move (block);
                    return true;
                }

                // The toolkit writes undefined values but reads them (and unknown kinds) as void.
                case undefinedMarker:
                default:
                    result = juce::var();
                    // Stepping over the payload keeps the reader in line with the values that
                    // follow an unknown kind.
                    return reader.skip (payload);
            }
        }

        bool noteName (const juce::String& name)
        {
            // Node types and property names share one set. A name seen before is not inserted
            // again and so passes even when the limit has been reached; with a limit of 2, the
            // third different name fails.
            if (names.insert (name).second && (int) names.size() > limits.maxDistinctNames)
                return failedBool ("more than " + juce::String (limits.maxDistinctNames) + " different names");

            return true;
        }

        juce::ValueTree failed (const juce::String& why)
        {
            // Records the reason and returns an invalid tree, which readRoot takes as the sign to
            // stop.
            reader.fail (why);
            return {};
        }

        bool failedBool (const juce::String& why)
        {
            reader.fail (why);
            return false;
        }

        struct StringHash
        {
            size_t operator() (const juce::String& s) const noexcept   { return (size_t) s.hash(); }
        };

        ByteReader& reader;
        const OutsideXmlLimits& limits;
        std::unordered_set<juce::String, StringHash> names;
    };
}

juce::ValueTree OutsideXml::parseBinaryTree (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
{
    // Cleared first, so a string reused from an earlier call does not still report that failure.
    error = {};

    if (data == nullptr || numBytes == 0)
    {
        error = "no data";
        return {};
    }

    if ((juce::int64) numBytes > limits.maxBytes)
    {
        error = "larger than " + juce::String (limits.maxBytes) + " bytes";
        return {};
    }

    ByteReader reader (data, numBytes);
    auto tree = BinaryTreeReader (reader, limits).readRoot();

    // The recorded error decides the outcome, and the caller can tell success by an empty error
    // text.
    if (reader.failed())
    {
        error = reader.getError();
        return {};
    }

    return tree;
}

} // namespace fervaline_engine
