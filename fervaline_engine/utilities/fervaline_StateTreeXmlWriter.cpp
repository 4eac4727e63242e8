#include "fervaline_StateTreeXmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>

namespace fervaline_engine
{

namespace
{
    /** The toolkit writer's characters that go out as they are (XmlOutputFunctions). */
    struct LegalChars
    {
        LegalChars()
        {
            for (int c = 0; c < 128; ++c)
                legal[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                            || juce::String (" .,;:-()_+=?!$#@[]/|*%~{}'\\").containsChar ((juce::juce_wchar) c);
        }

        bool legal[128] = {};
    };

    const LegalChars legalChars;

    constexpr const char* newLine = "\r\n";
    constexpr int lineWrapLength = 60;

    /** Gathers the many small pieces and hands them to the stream in large writes. */
    class BufferedOut
    {
    public:
        explicit BufferedOut (juce::OutputStream& o) : stream (o) {}
        ~BufferedOut()      { flush(); }

        void write (const char* data, size_t n)
        {
            if (used + n > sizeof (buffer))
            {
                flush();

                if (n > sizeof (buffer))
                {
                    stream.write (data, n);
                    written += n;
                    return;
                }
            }

            std::memcpy (buffer + used, data, n);
            used += n;
        }

        void write (const char* text)           { write (text, std::strlen (text)); }
        void writeByte (char c)                 { write (&c, 1); }

        void writeRepeatedByte (char c, size_t n)
        {
            while (n > 0)
            {
                char spaces[64];
                auto chunk = juce::jmin (n, sizeof (spaces));
                std::memset (spaces, c, chunk);
                write (spaces, chunk);
                n -= chunk;
            }
        }

        void writeNumber (int n)
        {
            char digits[16];
            auto length = std::snprintf (digits, sizeof (digits), "%d", n);
            write (digits, (size_t) length);
        }

        size_t getPosition() const noexcept     { return written + used; }

        void flush()
        {
            if (used > 0)
                stream.write (buffer, used);

            written += used;
            used = 0;
        }

    private:
        juce::OutputStream& stream;
        char buffer[1 << 16];
        size_t used = 0, written = 0;
    };

    /** The nodes of a tree whose values changed since its last text, by their child indexes
        from the root (no list of children changed). */
    struct ChangedNodes
    {
        bool values = false;
        std::map<int, ChangedNodes> below;

        const ChangedNodes* find (int index) const
        {
            auto found = below.find (index);
            return found != below.end() ? &found->second : nullptr;
        }
    };

    /** Values whose text a tree can change without a change message: binary data is copied
        into a tree and changed in place through its pointer. */
    bool mayChangeSilently (const juce::var& value)
    {
        return ! (value.isString() || value.isInt() || value.isDouble() || value.isBool()
                   || value.isInt64() || value.isVoid() || value.isUndefined());
    }

    class Writer
    {
    public:
        explicit Writer (juce::OutputStream& o) : out (o) {}

        void writeElement (const juce::ValueTree& v, int indent)
        {
            const auto tag = v.getType().toString();
            writeStartTag (v, tag, indent);

            if (v.getNumChildren() == 0)
            {
                out.write ("/>", 2);
                return;
            }

            out.writeByte ('>');

            for (const auto& child : v)
            {
                out.write (newLine, 2);
                writeElement (child, indent + 2);
            }

            writeEndTag (tag, indent);
        }

        /** The same, copying the last text of each element whose subtree has not changed since
            (old: its span there, null where there is none; changed: null where nothing below
            changed), and noting where each element's text goes in the new one. */
        void writeElementAgain (const juce::ValueTree& v, int indent, const char* previous, size_t oldParentStart,
                                StateTreeXmlWriter::Span* old, const ChangedNodes* changed,
                                size_t newParentStart, StateTreeXmlWriter::Span& made)
        {
            const auto start = out.getPosition();
            made.offset = start - newParentStart;

            if (old != nullptr && changed == nullptr && ! old->alwaysAfresh)
            {
                out.write (previous + oldParentStart + old->offset, old->length);
                made.length = old->length;
                made.alwaysAfresh = false;
                made.children = std::move (old->children);
                return;
            }

            const auto tag = v.getType().toString();
            made.alwaysAfresh = writeStartTag (v, tag, indent);
            const int n = v.getNumChildren();
            made.children.resize ((size_t) n);

            if (n == 0)
            {
                out.write ("/>", 2);
            }
            else
            {
                out.writeByte ('>');

                // Children pair with the old ones by place (no list changed since).
                const bool samePlaces = old != nullptr && old->children.size() == (size_t) n;

                for (int i = 0; i < n; ++i)
                {
                    out.write (newLine, 2);
                    auto& child = made.children[(size_t) i];
                    writeElementAgain (v.getChild (i), indent + 2, previous,
                                       samePlaces ? oldParentStart + old->offset : 0,
                                       samePlaces ? &old->children[(size_t) i] : nullptr,
                                       samePlaces && changed != nullptr ? changed->find (i) : nullptr,
                                       start, child);
                    made.alwaysAfresh = made.alwaysAfresh || child.alwaysAfresh;
                }

                writeEndTag (tag, indent);
            }

            made.length = out.getPosition() - start;
        }

    private:
        /** Writes the start tag up to its end, and says whether a value may change silently. */
        bool writeStartTag (const juce::ValueTree& v, const juce::String& tag, int indent)
        {
            out.writeRepeatedByte (' ', (size_t) indent);
            out.writeByte ('<');
            writeRaw (tag);

            const auto attributeIndent = (size_t) (indent + tag.length() + 1);
            int lineLength = 0;
            bool silent = false;

            for (int i = 0; i < v.getNumProperties(); ++i)
            {
                if (lineLength > lineWrapLength)
                {
                    out.write (newLine, 2);
                    out.writeRepeatedByte (' ', attributeIndent);
                    lineLength = 0;
                }

                auto name = v.getPropertyName (i);
                const auto& value = v.getProperty (name);
                auto start = out.getPosition();
                out.writeByte (' ');
                silent = silent || mayChangeSilently (value);

                if (auto* binary = value.getBinaryData())
                {
                    out.write ("base64:", 7);
                    writeRaw (name.toString());
                    out.write ("=\"", 2);
                    writeEscaped (binary->toBase64Encoding());
                }
                else
                {
                    writeRaw (name.toString());
                    out.write ("=\"", 2);
                    writeEscaped (value.toString());
                }

                out.writeByte ('"');
                lineLength += (int) (out.getPosition() - start);
            }

            return silent;
        }

        void writeEndTag (const juce::String& tag, int indent)
        {
            out.write (newLine, 2);
            out.writeRepeatedByte (' ', (size_t) indent);
            out.write ("</", 2);
            writeRaw (tag);
            out.writeByte ('>');
        }

    private:
        BufferedOut out;

        void writeRaw (const juce::String& s)
        {
            out.write (s.toRawUTF8(), s.getNumBytesAsUTF8());
        }

        /** Attribute text: printable ASCII as it is, anything else as an entity (new lines too). */
        void writeEscaped (const juce::String& s)
        {
            auto* p = s.toRawUTF8();
            auto* end = p + s.getNumBytesAsUTF8();

            while (p < end)
            {
                auto* run = p;

                while (p < end && (unsigned char) *p < 128 && legalChars.legal[(unsigned char) *p])
                    ++p;

                if (p > run)
                    out.write (run, (size_t) (p - run));

                if (p >= end)
                    break;

                switch (*p)
                {
                    case '&':   out.write ("&amp;", 5); ++p; break;
                    case '"':   out.write ("&quot;", 6); ++p; break;
                    case '>':   out.write ("&gt;", 4); ++p; break;
                    case '<':   out.write ("&lt;", 4); ++p; break;

                    default:
                    {
                        juce::CharPointer_UTF8 c (p);
                        auto character = c.getAndAdvance();
                        p = c.getAddress();
                        out.write ("&#", 2);
                        out.writeNumber ((int) character);
                        out.writeByte (';');
                        break;
                    }
                }
            }
        }
    };
}

static constexpr const char* header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

void StateTreeXmlWriter::write (const juce::ValueTree& tree, juce::OutputStream& out)
{
    out << header;

    if (tree.isValid())
        Writer (out).writeElement (tree, 0);

    out << newLine;
}

//==============================================================================
StateTreeXmlWriter::StateTreeXmlWriter()
    : text (std::make_unique<juce::MemoryOutputStream>()),
      previousText (std::make_unique<juce::MemoryOutputStream>())
{
}

StateTreeXmlWriter::~StateTreeXmlWriter() = default;

namespace
{
    void addChangedNodes (ChangedNodes& changed, const std::vector<StateTreeChangeLog::Path>& paths)
    {
        for (auto& path : paths)
        {
            auto* n = &changed;

            for (auto index : path)
                n = &n->below[index];

            n->values = true;
        }
    }
}

const juce::MemoryOutputStream& StateTreeXmlWriter::writeAgain (const juce::ValueTree& tree)
{
    std::swap (text, previousText);
    text->reset();
    text->preallocate (juce::jmax ((size_t) 1 << 16, previousText->getDataSize() + 4096));

    // The last text is of no use unless every change to the tree since was logged.
    auto changes = changesSinceText.take();
    const bool haveLastText = changes.complete && changes.root == tree && previousText->getDataSize() > 0;
    ChangedNodes changed;

    if (haveLastText)
        addChangedNodes (changed, changes.values);

    *text << header;
    auto oldSpans = std::move (spans);
    spans = {};

    if (tree.isValid())
    {
        // Offsets count from the end of the header, where the writer starts counting.
        const bool nothingChanged = changed.below.empty() && ! changed.values;
        Writer (*text).writeElementAgain (tree, 0, static_cast<const char*> (previousText->getData()) + std::strlen (header), 0,
                                          haveLastText ? &oldSpans : nullptr, nothingChanged ? nullptr : &changed,
                                          0, spans);
    }

    *text << newLine;
    changesSinceText.start (tree);
    return *text;
}

} // namespace fervaline_engine
