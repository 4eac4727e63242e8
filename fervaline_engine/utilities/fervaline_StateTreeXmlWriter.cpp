#include "fervaline_StateTreeXmlWriter.h"

#include <cstdio>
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

    class Writer
    {
    public:
        explicit Writer (juce::OutputStream& o) : out (o) {}

        void writeElement (const juce::ValueTree& v, int indent)
        {
            out.writeRepeatedByte (' ', (size_t) indent);
            const auto tag = v.getType().toString();
            out.writeByte ('<');
            writeRaw (tag);

            const auto attributeIndent = (size_t) (indent + tag.length() + 1);
            int lineLength = 0;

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

void StateTreeXmlWriter::write (const juce::ValueTree& tree, juce::OutputStream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << newLine << newLine;

    if (tree.isValid())
        Writer (out).writeElement (tree, 0);

    out << newLine;
}

} // namespace fervaline_engine
