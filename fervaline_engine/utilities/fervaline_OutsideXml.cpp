#include "fervaline_OutsideXml.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include "fervaline_ErrorLog.h"
#include "fervaline_OutsideText.h"

namespace fervaline_engine
{

namespace
{
    inline bool isSpace (char c) noexcept      { return c == ' ' || (c >= 9 && c <= 13); }

    /** The toolkit's name characters: ASCII letters, digits and "_-:.", and any letter or digit above. */
    struct NameChars
    {
        NameChars()
        {
            for (int c = 0; c < 128; ++c)
                ascii[c] = juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool ascii[128] = {};
    };

    const NameChars nameChars;

    /** The bytes as they are: the whole text was checked to be UTF-8 before parsing (fromUTF8
        checks every string again in debug builds). */
    inline juce::String makeString (const char* start, size_t length)
    {
        return { juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + length) };
    }

    /** Whether the toolkit's writer takes the name (its XmlElement asserts on any other, and
        writes it as a text no XML reader but ours accepts): the rules of XML 1.0 for names. */
    bool isXmlName (std::string_view name) noexcept
    {
        auto isStart = [] (juce::juce_wchar c)
        {
            return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                || (c >= 0xc0 && c <= 0xd6) || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff)
                || (c >= 0x370 && c <= 0x37d) || (c >= 0x37f && c <= 0x1fff) || (c >= 0x200c && c <= 0x200d)
                || (c >= 0x2070 && c <= 0x218f) || (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff)
                || (c >= 0xf900 && c <= 0xfdcf) || (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff);
        };

        auto isBody = [&] (juce::juce_wchar c)
        {
            return isStart (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9')
                || (c >= 0x300 && c <= 0x36f) || (c >= 0x203f && c <= 0x2040);
        };

        if (name.empty())
            return false;

        // The bytes are whole UTF-8 characters (the text was checked before parsing).
        juce::CharPointer_UTF8 c (name.data());
        auto* const stop = name.data() + name.size();

        if (! isStart (c.getAndAdvance()))
            return false;

        while (c.getAddress() < stop)
            if (! isBody (c.getAndAdvance()))
                return false;

        return true;
    }

    /** The toolkit's binary values are "size.text", six bits a character; it makes a block of the
        size it is told before it decodes, so a few bytes could claim gigabytes (or a negative size).
        A value whose text cannot fill its size stays text. */
    bool binaryValueFitsItsText (const juce::String& value)
    {
        auto dot = value.indexOfChar ('.');

        if (dot < 0)
            return false;

        auto claimed = value.substring (0, dot).getLargeIntValue();
        auto numChars = (juce::int64) value.length() - dot - 1;
        return claimed >= 0 && claimed <= (numChars * 6 + 7) / 8;
    }

    /** CharPointer_UTF8::isValidString, stepping over runs of plain ASCII a word at a time. */
    bool isValidUTF8 (const char* data, size_t numBytes) noexcept
    {
        auto* p = data;
        auto* const end = data + numBytes;

        while (p < end)
        {
            // Eight bytes below 0x80 and none of them zero.
            while (end - p >= 8)
            {
                juce::uint64 w;
                std::memcpy (&w, p, 8);
                constexpr juce::uint64 lows = 0x0101010101010101ull, highs = 0x8080808080808080ull;

                if (((w | ((w - lows) & ~w)) & highs) != 0)
                    break;

                p += 8;
            }

            if (p == end)
                break;

            auto byte = (signed char) *p;

            if (byte == 0)
                return true;

            ++p;

            if (byte > 0)
                continue;

            int bit = 0x40, numExtraValues = 0;
            auto remaining = end - p;

            while ((byte & bit) != 0)
            {
                if (bit < 8)
                    return false;

                ++numExtraValues;
                bit >>= 1;

                if (bit == 8 && (numExtraValues > remaining || *juce::CharPointer_UTF8 (p - 1) > 0x10ffff))
                    return false;
            }

            if (numExtraValues == 0 || numExtraValues > remaining)
                return false;

            while (--numExtraValues >= 0)
                if ((*p++ & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    /** Where a word first stands in the text from `from` on, in any case (as the toolkit's parser
        compares keywords of the DTD); npos when nowhere. */
    size_t findIgnoringCase (std::string_view text, std::string_view lowerCaseWord, size_t from)
    {
        for (auto i = from; i + lowerCaseWord.size() <= text.size(); ++i)
        {
            size_t j = 0;

            while (j < lowerCaseWord.size() && (char) std::tolower ((unsigned char) text[i + j]) == lowerCaseWord[j])
                ++j;

            if (j == lowerCaseWord.size())
                return i;
        }

        return std::string_view::npos;
    }

    struct StringViewHash
    {
        using is_transparent = void;
        size_t operator() (std::string_view s) const noexcept   { return std::hash<std::string_view>() (s); }
    };

    template <typename Value>
    using ViewMap = std::unordered_map<std::string, Value, StringViewHash, std::equal_to<>>;

    //==============================================================================
    /** Builds a state tree: what ValueTree::fromXml makes of the toolkit's element.

        An element's properties are collected until its start tag is read, and the node is made
        in one go: a copy of a template of the same type and names (one block for its properties,
        sized once, and no change messages), into which the values are moved. Each node joins its
        parent as soon as it is made, while it has no children: joining later would tell every
        node below it that its parent changed. */
    struct TreeSink
    {
        TreeSink()                                      { stack.reserve (64); }

        void start (const juce::Identifier& name)
        {
            if (pendingType != nullptr)
                stack.push_back (makePendingNode());

            pendingType = &name;
        }

        void text (const std::string&)                  {}

        void attribute (const juce::Identifier& name, juce::String&& value)
        {
            // The toolkit's "base64:" convention for binary values (NamedValueSet::setFromXmlAttributes).
            // "base64:" alone names nothing: the toolkit would make a property without a name,
            // which its writers and lookups cannot take; it stays a text value here.
            auto* chars = name.getCharPointer().getAddress();

            if (chars[0] == 'b' && std::strncmp (chars, "base64:", 7) == 0 && chars[7] != 0)
            {
                juce::MemoryBlock mb;

                if (binaryValueFitsItsText (value) && mb.fromBase64Encoding (value))
                {
                    auto& plain = getPlainName (name);

                    if (! isPending (plain))
                        pending.push_back ({ &plain, juce::var (std::move (mb)) });

                    return;
                }
            }

            // A name given twice: the toolkit's tree holds both and answers with the first.
            if (! isPending (name))
                pending.push_back ({ &name, juce::var (std::move (value)) });
        }

        void end()
        {
            if (pendingType != nullptr)
                makePendingNode();
            else
                stack.pop_back();
        }

        juce::ValueTree root;

    private:
        struct Property
        {
            const juce::Identifier* name;
            juce::var value;
        };

        /** A type and its property names, in their order; the template holds the first few of
            them, with void values. */
        struct Shape
        {
            const char* type = nullptr;
            std::vector<const char*> names;
            juce::ValueTree tree;
        };

        /** A copy of n properties gets room for about 1.5 n + 8, setting them one by one reallocates
            at 8, 16, 32...: a copy of the first few, with room for all of them, and the rest set into
            that room wastes least. How many to copy for a node of n properties. */
        static size_t getNumToCopy (size_t n) noexcept
        {
            auto roomAfterCopying = [] (size_t k) { return (k + k / 2 + 8) & ~(size_t) 7; };
            size_t best = n;

            for (auto k = n; k > 0; --k)
                if (roomAfterCopying (k) >= n && roomAfterCopying (k) < roomAfterCopying (best))
                    best = k;

            return best;
        }

        static constexpr size_t numShapes = 64, maxNamesPerShape = 32;

        std::vector<juce::ValueTree> stack;
        const juce::Identifier* pendingType = nullptr;
        std::vector<Property> pending;
        std::vector<Shape> shapes { numShapes };
        std::unordered_map<const char*, juce::Identifier> plainNames;

        static const char* keyOf (const juce::Identifier& name) noexcept    { return name.getCharPointer().getAddress(); }

        bool isPending (const juce::Identifier& name) const noexcept
        {
            for (auto& property : pending)
                if (*property.name == name)
                    return true;

            return false;
        }

        const juce::Identifier& getPlainName (const juce::Identifier& name)
        {
            auto found = plainNames.find (keyOf (name));

            if (found == plainNames.end())
                found = plainNames.emplace (keyOf (name), juce::Identifier (name.toString().substring (7))).first;

            return found->second;
        }

        const juce::ValueTree& getShape()
        {
            size_t h = std::hash<const char*>() (keyOf (*pendingType));

            for (auto& property : pending)
                h = (h ^ std::hash<const char*>() (keyOf (*property.name))) * 1099511628211ull;

            auto& shape = shapes[(h ^ (h >> 29)) % numShapes];

            auto matches = [&]
            {
                if (shape.type != keyOf (*pendingType) || shape.names.size() != pending.size())
                    return false;

                for (size_t i = 0; i < pending.size(); ++i)
                    if (shape.names[i] != keyOf (*pending[i].name))
                        return false;

                return true;
            };

            if (! matches())
            {
                shape.type = keyOf (*pendingType);
                shape.names.clear();
                shape.tree = juce::ValueTree (*pendingType);

                for (auto& property : pending)
                    shape.names.push_back (keyOf (*property.name));

                for (size_t i = 0, n = getNumToCopy (pending.size()); i < n; ++i)
                    shape.tree.setProperty (*pending[i].name, {}, nullptr);
            }

            return shape.tree;
        }

        juce::ValueTree makeNode()
        {
            if (pending.empty() || pending.size() > maxNamesPerShape)
            {
                // Many properties are set one by one: each search of those already there costs
                // more than the copies.
                juce::ValueTree node (*pendingType);

                for (auto& property : pending)
                    node.setProperty (*property.name, property.value, nullptr);

                return node;
            }

            auto node = getShape().createCopy();

            for (auto i = (size_t) node.getNumProperties(); i < pending.size(); ++i)
                node.setProperty (*pending[i].name, {}, nullptr);

            // The node is new and nobody listens to it yet: its values are moved in place.
            for (auto& property : pending)
                *const_cast<juce::var*> (node.getPropertyPointer (*property.name)) = std::move (property.value);

            return node;
        }

        juce::ValueTree makePendingNode()
        {
            auto node = makeNode();
            pending.clear();
            pendingType = nullptr;

            if (stack.empty())
                root = node;
            else
                stack.back().appendChild (node, nullptr);

            return node;
        }
    };

    /** Builds an XmlElement; children are collected per level and linked in once (appending one by
        one walks the list each time). */
    struct ElementSink
    {
        struct Level
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<juce::XmlElement*> children;
        };

        void start (const juce::Identifier& name)       { stack.push_back ({ std::make_unique<juce::XmlElement> (name), {} }); }
        void text (const std::string& t)                { stack.back().children.push_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (t.data(), (int) t.size()))); }

        void attribute (const juce::Identifier& name, juce::String&& value)
        {
            // A name given twice: the first value, as the toolkit's element answers (it keeps both).
            auto& e = *stack.back().element;

            if (! e.hasAttribute (name.toString()))
                e.setAttribute (name, value);
        }

        void end()
        {
            auto level = std::move (stack.back());
            stack.pop_back();

            for (auto i = level.children.size(); i > 0; --i)
                level.element->prependChildElement (level.children[i - 1]);

            level.children.clear();

            if (stack.empty())
                root = std::move (level.element);
            else
                stack.back().children.push_back (level.element.release());
        }

        ~ElementSink()
        {
            for (auto& level : stack)
                for (auto* c : level.children)
                    delete c;
        }

        std::vector<Level> stack;
        std::unique_ptr<juce::XmlElement> root;
    };

    /** Builds nothing: for checking a text only. */
    struct NullSink
    {
        void start (const juce::Identifier&)                            {}
        void text (const std::string&)                                  {}
        void attribute (const juce::Identifier&, juce::String&&)        {}
        void end()                                                      {}
    };

    //==============================================================================
    /** One pass over the text, with the toolkit's reading of every shape it accepts. A search that
        found nothing from one place finds nothing from any later place either: that is remembered,
        so that no search is repeated (the toolkit's are, which makes some texts quadratic). */
    template <typename Sink>
    class Parser
    {
    public:
        Parser (const char* start, const char* stop, const OutsideXml::Limits& l, Sink& s)
            : p (start), end (stop), limits (l), sink (s)
        {
        }

        /** False with the error set when the text is refused; true otherwise (with or without an element). */
        bool parseDocument()
        {
            skipSpace();

            // An unterminated declaration or processing instruction at the start.
            if (outOfData && startsWith ("<?xml"))
                return fail ("malformed header");

            if (! outOfData && startsWith ("<!DOCTYPE") && ! readDocumentType())
                return fail ("malformed DTD");

            skipSpace();

            if (outOfData || *p != '<')
                return true;

            return readElements();
        }

        juce::String error;

        /** Set when the text held an instruction followed by text inside an element, which the
            toolkit's own reader never gets past. */
        bool instructionBeforeText = false;

        /** Set when an entity in text stood for markup ("&<a><?x?>b</a;"): the toolkit's reader
            reads such a text as elements, unchecked (and loops on the shape above in it). */
        bool markupInEntity = false;

        /** Attributes left out because their names are not XML names ("1", "-x"): how many, and
            the first such name. */
        int numDroppedAttributes = 0;
        juce::String firstDroppedAttribute;

    private:
        //==============================================================================
        const char* p;
        const char* const end;
        const OutsideXml::Limits& limits;
        Sink& sink;

        bool outOfData = false, failed = false;
        int depth = 0;
        juce::int64 entityBytes = 0;

        /** A name, and which attribute names followed it the last time: elements of one type
            mostly list the same attributes in the same order, so that each name is first looked
            for where the last one of its kind was. */
        struct Name
        {
            juce::Identifier id;
            std::string_view bytes;             // the map's key
            Name* firstAttribute = nullptr;     // after this element name
            Name* nextAttribute = nullptr;      // after this attribute name
            int isValid = -1;                   // isXmlName, once known
        };

        bool isValidName (Name& name) noexcept
        {
            if (name.isValid < 0)
                name.isValid = isXmlName (name.bytes) ? 1 : 0;

            return name.isValid != 0;
        }

        ViewMap<Name> names;
        ViewMap<juce::String> entities;

        /** Up to 16 bytes and their count, in two words: what short names and values are
            compared and hashed by, without a call or a loop over their bytes. */
        struct ShortKey
        {
            juce::uint64 first = 0, last = 0;
            size_t length = 0;

            bool operator== (const ShortKey& other) const noexcept
            {
                return length == other.length && first == other.first && last == other.last;
            }

            size_t hash() const noexcept
            {
                // Mixed well: ids and numbers that differ in one digit must not share slots.
                auto h = (first * 0x9e3779b97f4a7c15ull) ^ (last * 0xc2b2ae3d27d4eb4full) ^ length;
                h ^= h >> 32;
                h *= 0xd6e8feb86659fd93ull;
                return (size_t) (h ^ (h >> 32));
            }
        };

        /** The key of the bytes from s (the first and last 8 of longer ones); only bytes before
            readableEnd are read. */
        static ShortKey keyOf (const char* s, size_t n, const char* readableEnd) noexcept
        {
            ShortKey k;
            k.length = n;

            if (n >= 8)
            {
                std::memcpy (&k.first, s, 8);
                std::memcpy (&k.last, s + n - 8, 8);
                return k;
            }

           #if JUCE_LITTLE_ENDIAN
            if (readableEnd - s >= 8)
            {
                std::memcpy (&k.first, s, 8);
                k.first &= n == 0 ? 0 : ~(juce::uint64) 0 >> (64 - 8 * n);
                return k;
            }
           #else
            juce::ignoreUnused (readableEnd);
           #endif

            for (size_t i = 0; i < n; ++i)
                k.first |= (juce::uint64) (unsigned char) s[i] << (8 * i);

            return k;
        }

        /** Recently seen names, by their key: one comparison finds most of them again, without
            touching the map or the toolkit's name pool. */
        struct RecentName
        {
            ShortKey key;
            Name* value = nullptr;
        };

        /** A short value shared by every node that holds it, and the last other value seen in its
            slot: a value becomes shared when it is seen a second time, so that values that appear
            once (ids) neither displace shared ones nor cost a reference count. */
        struct ShortValueSlot
        {
            ShortKey shared, candidate;
            juce::String value;
        };

        static constexpr size_t numRecentNames = 256, numShortValueSlots = 2048;
        RecentName recentNames[numRecentNames];
        std::vector<ShortValueSlot> shortValues { numShortValueSlots };

        std::string scratch, entityText;

        // Where each search last failed (nothing to find from there on).
        const char* noCloseAfter = nullptr;
        const char* noSemicolonAfter = nullptr;
        const char* noCommentEndAfter = nullptr;
        const char* noInstructionEndAfter = nullptr;
        const char* noCDataEndAfter = nullptr;

        static constexpr size_t maxSharedValueLength = 16;

        bool fail (const juce::String& message)
        {
            if (! failed)
                error = message;

            failed = true;
            return false;
        }

        char peek (size_t offset = 0) const noexcept        { return p + offset < end ? p[offset] : 0; }

        bool startsWith (std::string_view s) const noexcept
        {
            return (size_t) (end - p) >= s.size() && std::memcmp (p, s.data(), s.size()) == 0;
        }

        const char* find (const char* from, std::string_view what, const char*& noneAfter) const noexcept
        {
            if (noneAfter != nullptr && from >= noneAfter)
                return nullptr;

            auto* found = from < end ? static_cast<const char*> (::memmem (from, (size_t) (end - from), what.data(), what.size())) : nullptr;

            if (found == nullptr)
                noneAfter = from;

            return found;
        }

        /** Whitespace, comments and processing instructions (XmlDocument::skipNextWhiteSpace). */
        void skipSpace()
        {
            for (;;)
            {
                while (p < end && isSpace (*p))
                    ++p;

                if (p >= end)
                {
                    outOfData = true;
                    return;
                }

                if (*p != '<')
                    return;

                // An unended comment or instruction leaves the reading past its opening (a tag's
                // attributes after it are still named, with empty values, as the toolkit reads them).
                if (startsWith ("<!--"))
                {
                    p += 4;

                    if (auto* close = find (p, "-->", noCommentEndAfter))
                    {
                        p = close + 3;
                        continue;
                    }

                    outOfData = true;
                    return;
                }

                if (peek (1) == '?')
                {
                    p += 2;

                    if (auto* close = find (p, "?>", noInstructionEndAfter))
                    {
                        p = close + 2;
                        continue;
                    }

                    outOfData = true;
                    return;
                }

                return;
            }
        }

        const char* nameEnd (const char* s) const noexcept
        {
            while (s < end)
            {
                auto c = (unsigned char) *s;

                if (c < 128)
                {
                    if (! nameChars.ascii[c])
                        break;

                    ++s;
                    continue;
                }

                auto next = juce::CharPointer_UTF8 (s);
                auto wide = next.getAndAdvance();

                if (next.getAddress() > end || ! juce::CharacterFunctions::isLetterOrDigit (wide))
                    break;

                s = next.getAddress();
            }

            return s;
        }

        Name* getName (const char* start, const char* stop)
        {
            std::string_view text (start, (size_t) (stop - start));
            auto key = keyOf (start, text.size(), end);
            auto& recent = recentNames[key.hash() % numRecentNames];

            if (recent.value != nullptr && recent.key == key && (text.size() <= 16 || recent.value->bytes == text))
                return recent.value;

            auto found = names.find (text);

            if (found == names.end())
            {
                if ((int) names.size() >= limits.maxDistinctNames)
                    return fail ("more than " + juce::String (limits.maxDistinctNames) + " different names"), nullptr;

                found = names.emplace (std::string (text), Name { juce::Identifier (juce::String::fromUTF8 (start, (int) text.size())) }).first;
                found->second.bytes = found->first;
            }

            recent.key = key;
            recent.value = &found->second;
            return recent.value;
        }

        /** Whether the text at p is the name, followed by '='. */
        bool isAtNameAndEquals (const Name& name) const noexcept
        {
            auto n = name.bytes.size();

            if ((size_t) (end - p) <= n || p[n] != '=')
                return false;

            for (size_t i = 0; i < n; ++i)
                if (p[i] != name.bytes[i])
                    return false;

            return true;
        }

        /** The value of the bytes from start; only bytes before readableEnd are read. */
        juce::String makeValue (const char* start, size_t length, const char* readableEnd)
        {
            if (length == 0)
                return {};

            if (length > maxSharedValueLength)
                return makeString (start, length);

            // Short values repeat (flags, types, round numbers): one string serves them all.
            auto key = keyOf (start, length, readableEnd);
            auto& slot = shortValues[key.hash() % numShortValueSlots];

            if (slot.shared == key)
                return slot.value;

            if (! (slot.candidate == key))
            {
                slot.candidate = key;
                return makeString (start, length);
            }

            slot.value = makeString (start, length);
            slot.shared = key;
            slot.candidate = {};
            return slot.value;
        }

        //==============================================================================
        static void appendCodePoint (std::string& out, juce::int64 code)
        {
            // Unsigned: juce_wchar is signed here, and a misread number can set its top bit.
            auto c = (juce::uint32) code;

            if (c == 0)
                return;

            // What the toolkit would put into its string unchecked: anything that is no character.
            if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
                c = 0xfffd;

            char bytes[8];
            auto n = juce::CharPointer_UTF8 (bytes).getBytesRequiredFor ((juce::juce_wchar) c);
            juce::CharPointer_UTF8 writer (bytes);
            writer.write ((juce::juce_wchar) c);
            out.append (bytes, n);
        }

        bool matchesIgnoringCase (std::string_view s) const noexcept
        {
            if ((size_t) (end - p) < s.size())
                return false;

            for (size_t i = 0; i < s.size(); ++i)
                if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) p[i]) != (juce::juce_wchar) s[i])
                    return false;

            return true;
        }

        /** At '&': appends what the entity stands for (XmlDocument::readEntity). */
        bool readEntity (std::string& out)
        {
            ++p;

            static const std::pair<std::string_view, char> predefined[] = { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' },
                                                                             { "lt;", '<' }, { "gt;", '>' } };
            for (auto& [name, c] : predefined)
            {
                if (matchesIgnoringCase (name))
                {
                    p += name.size();
                    out += c;
                    return true;
                }
            }

            if (peek() == '#')
            {
                ++p;
                juce::int64 code = 0;

                if (peek() == 'x' || peek() == 'X')
                {
                    ++p;

                    for (int numDigits = 0; peek() != ';'; ++p)
                    {
                        auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) peek());

                        if (digit < 0 || ++numDigits > 8)
                            break;

                        code = (code << 4) | digit;
                    }
                }
                else if (peek() >= '0' && peek() <= '9')
                {
                    for (int numDigits = 0; peek() != ';'; ++p)
                    {
                        if (peek() == 0)
                            return true;

                        if (++numDigits > 12)
                            break;

                        code = code * 10 + (peek() - '0');
                    }
                }
                else
                {
                    out += '&';
                    return true;
                }

                // Past the ';', or past the character that broke the number, as the toolkit does.
                if (p < end)
                    ++p;

                appendCodePoint (out, code);
                return true;
            }

            auto* semicolon = find (p, ";", noSemicolonAfter);

            if (semicolon == nullptr)
            {
                outOfData = true;
                out += '&';
                return true;
            }

            std::string_view name (p, (size_t) (semicolon - p));
            p = semicolon + 1;

            auto found = entities.find (name);

            if (found == entities.end())
            {
                out.append (name);      // an unknown entity reads as its name
                return true;
            }

            entityBytes += (juce::int64) found->second.getNumBytesAsUTF8();

            if (entityBytes > limits.maxEntityBytes)
                return fail ("entities that expand to more than " + juce::String (limits.maxEntityBytes) + " bytes");

            out.append (found->second.toRawUTF8(), found->second.getNumBytesAsUTF8());
            return true;
        }

        /** At the opening quote; the value ends at the closing one (XmlDocument::readQuotedString). */
        bool readQuoted (juce::String& value)
        {
            auto quote = *p++;

            if (outOfData)
                return true;

            auto* start = p;
            bool plain = true;
            scratch.clear();

            for (;;)
            {
                auto* q = p;

                while (q < end && *q != quote && *q != '&' && *q != 0)
                    ++q;

                if (q >= end || *q == 0)
                {
                    outOfData = true;
                    return fail ("unmatched quotes");
                }

                if (*q == quote)
                {
                    if (plain)
                    {
                        value = makeValue (start, (size_t) (q - start), end);
                    }
                    else
                    {
                        scratch.append (p, (size_t) (q - p));
                        value = makeValue (scratch.data(), scratch.size(), scratch.data() + scratch.size());
                    }

                    p = q + 1;
                    return true;
                }

                plain = false;
                scratch.append (p, (size_t) (q - p));
                p = q;

                if (! readEntity (scratch))
                    return false;

                if (outOfData)
                {
                    value = makeValue (scratch.data(), scratch.size(), scratch.data() + scratch.size());
                    return true;
                }
            }
        }

        //==============================================================================
        /** After "<!DOCTYPE": up to the '>' that closes it, counting '<' and '>' (the toolkit's
            reading); keeps the internal subset's general entities, taken literally. */
        bool readDocumentType()
        {
            p += 9;
            auto* start = p;

            for (int open = 1; open > 0; ++p)
            {
                if (p >= end || *p == 0)
                    return false;

                if (*p == '<')
                    ++open;
                else if (*p == '>')
                    --open;
            }

            std::string_view dtd (start, (size_t) (p - 1 - start));
            auto bracket = dtd.find ('[');

            if (bracket == std::string_view::npos)
                return true;

            auto subset = dtd.substr (bracket + 1);

            for (size_t i = 0; (i = findIgnoringCase (subset, "<!entity", i)) != std::string_view::npos;)
            {
                i += 8;
                auto skip = [&] { while (i < subset.size() && isSpace (subset[i])) ++i; };
                auto token = [&]
                {
                    auto s = i;

                    if (i < subset.size() && (subset[i] == '"' || subset[i] == '\''))
                    {
                        auto close = subset.find (subset[i], i + 1);
                        i = close == std::string_view::npos ? subset.size() : close + 1;
                        return subset.substr (s + 1, i - s - (close == std::string_view::npos ? 1 : 2));
                    }

                    while (i < subset.size() && ! isSpace (subset[i]) && subset[i] != '>')
                        ++i;

                    return subset.substr (s, i - s);
                };

                skip();

                if (i < subset.size() && subset[i] == '%')
                    continue;   // parameter entities only serve the DTD itself

                auto name = token();
                skip();
                auto value = token();

                if (! name.empty() && entities.find (name) == entities.end())
                    entities.emplace (std::string (name), juce::String::fromUTF8 (value.data(), (int) value.size()));
            }

            return true;
        }

        //==============================================================================
        enum class Opened { failed, open, closed };

        /** At '<': the element's name and attributes (XmlDocument::readNextElement). */
        Opened openElement()
        {
            ++p;
            auto* nameStop = nameEnd (p);

            if (nameStop == p)
            {
                skipSpace();
                nameStop = nameEnd (p);

                if (nameStop == p)
                    return fail ("tag name missing"), Opened::failed;
            }

            auto* tag = getName (p, nameStop);

            if (tag == nullptr)
                return Opened::failed;

            // No element can stand in for one without a proper name: the text is refused (a check
            // for the toolkit's own parser reads on, for what would crash it).
            if (! std::is_same_v<Sink, NullSink> && ! isValidName (*tag))
                return fail ("an element name that is not an XML name: \"" + tag->id.toString() + "\""), Opened::failed;

            p = nameStop;

            ++depth;
            sink.start (tag->id);
            int numAttributes = 0;
            Name* previousAttribute = nullptr;

            for (;;)
            {
                skipSpace();
                auto c = peek();

                if (c == '/' && peek (1) == '>')
                {
                    p += 2;
                    break;
                }

                // An empty element nests nothing: only an open one counts against the depth.
                if (c == '>')
                {
                    ++p;

                    if (depth > limits.maxDepth)
                        return fail ("elements nested more than " + juce::String (limits.maxDepth) + " deep"), Opened::failed;

                    return Opened::open;
                }

                auto*& expected = previousAttribute != nullptr ? previousAttribute->nextAttribute : tag->firstAttribute;
                Name* name = nullptr;
                const char* attributeEnd;

                if (expected != nullptr && isAtNameAndEquals (*expected))
                {
                    name = expected;
                    attributeEnd = p + name->bytes.size();
                }
                else
                {
                    attributeEnd = c != 0 ? nameEnd (p) : p;
                }

                if (attributeEnd != p)
                {
                    auto* attributeStart = p;
                    p = attributeEnd;
                    skipSpace();

                    if (peek() != '=')
                    {
                        outOfData = outOfData || p >= end;
                        return fail ("expected '=' after attribute '" + juce::String::fromUTF8 (attributeStart, (int) (attributeEnd - attributeStart)) + "'"),
                               Opened::failed;
                    }

                    ++p;
                    skipSpace();

                    // Anything but a quote ends the element there, without children (the toolkit's reading).
                    if (peek() != '"' && peek() != '\'')
                    {
                        if (limits.wholeDocumentsOnly && (p >= end || *p == 0))
                            return fail ("the text ends inside the tag " + tag->id.toString()), Opened::failed;

                        break;
                    }

                    if (name == nullptr)
                        name = getName (attributeStart, attributeEnd);

                    juce::String value;

                    if (name == nullptr || ! readQuoted (value))
                        return Opened::failed;

                    if (++numAttributes > limits.maxAttributesPerElement)
                        return fail ("an element with more than " + juce::String (limits.maxAttributesPerElement) + " attributes"), Opened::failed;

                    expected = name;
                    previousAttribute = name;

                    // Dropped: the toolkit's element would hold a name its writer cannot write.
                    if (! isValidName (*name))
                    {
                        if (numDroppedAttributes++ == 0)
                            firstDroppedAttribute = name->id.toString();

                        continue;
                    }

                    sink.attribute (name->id, std::move (value));
                    continue;
                }

                if (! outOfData)
                    return fail ("illegal character found in " + tag->id.toString() + ": '" + juce::String::charToString ((juce::juce_wchar) (unsigned char) c) + "'"),
                           Opened::failed;

                if (limits.wholeDocumentsOnly)
                    return fail ("the text ends inside the tag " + tag->id.toString()), Opened::failed;

                break;
            }

            closeElement();
            return Opened::closed;
        }

        void closeElement()
        {
            sink.end();
            --depth;
        }

        /** A run of text between elements (the toolkit keeps it when it holds more than whitespace). */
        bool readText()
        {
            scratch.clear();
            bool meaningful = false;

            for (;;)
            {
                if (p >= end || *p == 0)
                {
                    outOfData = true;
                    return fail ("unmatched tags");
                }

                if (*p == '<')
                {
                    if (startsWith ("<!--"))
                    {
                        auto* close = find (p + 4, "-->", noCommentEndAfter);

                        if (close == nullptr)
                        {
                            outOfData = true;
                            return fail ("unterminated comment");
                        }

                        p = close + 3;
                        continue;
                    }

                    // An instruction followed by more text: the toolkit's reader skips it as
                    // space, finds text, goes back to the instruction and stops there again, for
                    // ever. Here it is passed over, and the text read on. An instruction before
                    // an element or the end ends the text, as in the toolkit.
                    if (peek (1) == '?')
                    {
                        auto* instruction = p;
                        auto wasOutOfData = outOfData;
                        skipSpace();

                        if (outOfData || *p == '<')
                        {
                            p = instruction;
                            outOfData = wasOutOfData;
                            break;
                        }

                        // The space right after the last instruction belongs to the text.
                        while (p > instruction && isSpace (p[-1]))
                            --p;

                        instructionBeforeText = true;
                        continue;
                    }

                    break;
                }

                if (*p == '&')
                {
                    entityText.clear();

                    if (! readEntity (entityText))
                        return false;

                    markupInEntity = markupInEntity || (entityText.size() > 1 && entityText[0] == '<');

                    for (auto c : entityText)
                        meaningful = meaningful || ! isSpace (c);

                    scratch += entityText;
                    continue;
                }

                for (; p < end && *p != '<' && *p != '&' && *p != 0; ++p)
                {
                    auto c = *p;

                    if (c == '\r')
                    {
                        if (peek (1) == '\n')
                            continue;

                        c = '\n';
                    }

                    scratch += c;
                    meaningful = meaningful || ! isSpace (c);
                }
            }

            if (meaningful)
                sink.text (scratch);

            return true;
        }

        /** From the root's '<' to the end of the root. */
        bool readElements()
        {
            auto opened = openElement();

            if (opened == Opened::failed)
                return false;

            while (depth > 0)
            {
                auto* beforeSpace = p;
                skipSpace();

                if (outOfData)
                    return fail ("unmatched tags");

                if (*p != '<')
                {
                    p = beforeSpace;

                    if (! readText())
                        return false;

                    continue;
                }

                if (peek (1) == '/')
                {
                    // Any close tag closes the open element. Without a '>' every open element
                    // closes here, as in the toolkit.
                    if (auto* close = find (p, ">", noCloseAfter))
                        p = close + 1;

                    closeElement();
                    continue;
                }

                if (startsWith ("<![CDATA["))
                {
                    auto* close = find (p + 9, "]]>", noCDataEndAfter);

                    if (close == nullptr)
                    {
                        outOfData = true;
                        return fail ("unterminated CDATA section");
                    }

                    scratch.assign (p + 9, (size_t) (close - p - 9));
                    sink.text (scratch);
                    p = close + 3;
                    continue;
                }

                if (openElement() == Opened::failed)
                    return false;
            }

            return true;
        }
    };

    //==============================================================================
    bool startsWithUTF16ByteOrderMark (const void* data, size_t numBytes)
    {
        auto* b = static_cast<const juce::uint8*> (data);
        return numBytes >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
    }

    /** What a parse saw besides its result. */
    struct ParseNotes
    {
        bool instructionBeforeText = false, markupInEntity = false;
    };

    template <typename Sink>
    bool parseText (const char* data, size_t numBytes, Sink& sink, juce::String& error, const OutsideXml::Limits& limits,
                    ParseNotes* notes = nullptr)
    {
        error.clear();

        if ((juce::int64) numBytes > limits.maxBytes)
        {
            error = "too large";
            return false;
        }

        if (data == nullptr || numBytes == 0)
        {
            error = "not enough input";
            return false;
        }

        // The toolkit's text ends at the first zero byte.
        auto* zero = static_cast<const char*> (std::memchr (data, 0, numBytes));
        auto* end = zero != nullptr ? zero : data + numBytes;

        if (end - data >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
            data += 3;

        // The toolkit takes surrogates and overlong forms as characters, which then write out as
        // something that reads back otherwise (or cuts a name at an overlong zero): they read as
        // U+FFFD instead, so that what is read writes back the same.
        std::string repaired;

        if (! OutsideText::isValidUTF8 (data, (size_t) (end - data)))
        {
            repaired = OutsideText::withMalformedSequencesReplaced (data, (size_t) (end - data));
            data = repaired.data();
            end = data + repaired.size();
        }

        if (data == end)
        {
            error = "not enough input";
            return false;
        }

        Parser<Sink> parser (data, end, limits, sink);
        auto parsed = parser.parseDocument();

        if (notes != nullptr)
        {
            notes->instructionBeforeText = parser.instructionBeforeText;
            notes->markupInEntity = parser.markupInEntity;
        }

        if (! parsed)
        {
            error = parser.error;
            return false;
        }

        if constexpr (! std::is_same_v<Sink, NullSink>)
            if (parser.numDroppedAttributes > 0)
                logError ("XML text with " + juce::String (parser.numDroppedAttributes) + " attribute(s) whose names are not XML names (the first \""
                            + parser.firstDroppedAttribute + "\"): left out");

        return true;
    }

    template <typename Sink>
    bool parseBytes (const void* data, size_t numBytes, Sink& sink, juce::String& error, const OutsideXml::Limits& limits)
    {
        if ((juce::int64) numBytes > limits.maxBytes)
        {
            error = "too large";
            return false;
        }

        if (startsWithUTF16ByteOrderMark (data, numBytes))
        {
            auto text = juce::String::createStringFromData (data, (int) numBytes);
            return parseText (text.toRawUTF8(), text.getNumBytesAsUTF8(), sink, error, limits);
        }

        if (! isValidUTF8 (static_cast<const char*> (data), numBytes))
        {
            error = "not UTF-8 text";
            return false;
        }

        return parseText (static_cast<const char*> (data), numBytes, sink, error, limits);
    }
}

//==============================================================================
juce::ValueTree OutsideXml::parseTree (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
{
    TreeSink sink;

    if (! parseBytes (data, numBytes, sink, error, limits))
        return {};

    if (! sink.root.isValid())
        error = "no XML element";

    return sink.root;
}

juce::ValueTree OutsideXml::parseTree (const juce::String& text, juce::String& error, const Limits& limits)
{
    TreeSink sink;

    if (! parseText (text.toRawUTF8(), text.getNumBytesAsUTF8(), sink, error, limits))
        return {};

    if (! sink.root.isValid())
        error = "no XML element";

    return sink.root;
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseXml (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
{
    ElementSink sink;

    if (! parseBytes (data, numBytes, sink, error, limits))
        return {};

    if (sink.root == nullptr)
        error = "no XML element";

    return std::move (sink.root);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseXml (const juce::String& text, juce::String& error, const Limits& limits)
{
    ElementSink sink;

    if (! parseText (text.toRawUTF8(), text.getNumBytesAsUTF8(), sink, error, limits))
        return {};

    if (sink.root == nullptr)
        error = "no XML element";

    return std::move (sink.root);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseXml (const juce::String& text, const juce::String& whatItWas)
{
    if (text.isEmpty())
        return {};

    juce::String error;
    auto xml = parseXml (text, error);

    if (xml == nullptr)
        logError ("Can't read " + whatItWas + " (" + error + ")");

    return xml;
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseOuterElement (const juce::File& file, juce::String& error)
{
    constexpr int maxStartBytes = 1 << 20;
    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        error = "not readable";
        return {};
    }

    juce::MemoryBlock start;
    in.readIntoMemoryBlock (start, maxStartBytes);
    std::string_view text (static_cast<const char*> (start.getData()), start.getSize());

    // Past the declaration, comments and a DOCTYPE to the root's start tag, and along it (a '>'
    // inside a quoted value does not end it) to its end.
    size_t pos = 0;

    for (;;)
    {
        pos = text.find ('<', pos);

        if (pos == std::string_view::npos || pos + 1 >= text.size())
            break;

        if (text.compare (pos, 4, "<!--") == 0)
            pos = text.find ("-->", pos + 4);
        else if (text[pos + 1] == '?' || text[pos + 1] == '!')
            pos = text.find ('>', pos + 2);
        else
            break;

        if (pos == std::string_view::npos)
            break;
    }

    char quote = 0;
    size_t tagEnd = std::string_view::npos;

    for (auto i = pos; pos != std::string_view::npos && i < text.size(); ++i)
    {
        if (quote != 0)
        {
            if (text[i] == quote)
                quote = 0;
        }
        else if (text[i] == '"' || text[i] == '\'')
        {
            quote = text[i];
        }
        else if (text[i] == '>')
        {
            tagEnd = i;
            break;
        }
    }

    if (tagEnd == std::string_view::npos)
    {
        error = "no outer element within its first " + juce::String (maxStartBytes / 1024) + " KB";
        return {};
    }

    // The start tag alone, closed, read by the bounded reader.
    auto tag = std::string (text.substr (0, tagEnd));

    if (! tag.empty() && tag.back() == '/')
        tag.pop_back();

    tag += "/>";
    return parseXml (tag.data(), tag.size(), error);
}

juce::ValueTree OutsideXml::treeFromElement (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return {};

    juce::ValueTree tree (xml.getTagName());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        auto name = xml.getAttributeName (i);
        auto value = xml.getAttributeValue (i);

        if (name.startsWith ("base64:") && name.length() > 7)
        {
            juce::MemoryBlock mb;

            if (binaryValueFitsItsText (value) && mb.fromBase64Encoding (value))
            {
                auto plain = name.substring (7);

                if (! tree.hasProperty (plain))
                    tree.setProperty (plain, juce::var (std::move (mb)), nullptr);

                continue;
            }
        }

        if (! tree.hasProperty (name))
            tree.setProperty (name, value, nullptr);
    }

    for (auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (treeFromElement (*child), nullptr);

    return tree;
}

bool OutsideXml::base64ValueFitsItsText (const juce::String& value)
{
    return binaryValueFitsItsText (value);
}

bool OutsideXml::isXmlName (const juce::String& name)
{
    return fervaline_engine::isXmlName ({ name.toRawUTF8(), name.getNumBytesAsUTF8() });
}

bool OutsideXml::isSafeForToolkitParser (const void* data, size_t numBytes, juce::String& why)
{
    auto* text = static_cast<const char*> (data);
    std::string_view view (text, numBytes);

    // The toolkit walks its text by the lead bytes, past the end of one whose sequences are broken.
    if (! isValidUTF8 (text, numBytes))
    {
        why = "it is not UTF-8 text";
        return false;
    }

    auto hasEntityDeclarations = [&]
    {
        auto doctype = view.find ("<!DOCTYPE");
        return doctype != std::string_view::npos && findIgnoringCase (view, "<!entity", doctype) != std::string_view::npos;
    };

    if (hasEntityDeclarations())
    {
        why = "it declares entities";
        return false;
    }

    auto lastSemicolon = view.rfind (';');
    auto from = lastSemicolon == std::string_view::npos ? 0 : lastSemicolon;
    constexpr size_t maxUnendedEntities = 1000;

    if ((size_t) std::count (view.begin() + (std::ptrdiff_t) from, view.end(), '&') > maxUnendedEntities)
    {
        why = "it holds too many '&' without a ';'";
        return false;
    }

    NullSink sink;
    Limits limits;
    juce::String error;
    ParseNotes notes;
    parseText (text, numBytes, sink, error, limits, &notes);

    if (error.startsWith ("elements nested"))
    {
        why = "its " + error;
        return false;
    }

    if (notes.instructionBeforeText)
    {
        why = "it holds a processing instruction followed by text, which the toolkit's reader never gets past";
        return false;
    }

    if (notes.markupInEntity)
    {
        why = "it holds an entity that stands for markup, which the toolkit's reader reads as elements unchecked";
        return false;
    }

    return true;
}

} // namespace fervaline_engine
