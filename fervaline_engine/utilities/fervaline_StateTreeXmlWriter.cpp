#include "fervaline_StateTreeXmlWriter.h"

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
        juce::OutputStream& out;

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
                        out << "&#" << (int) character << ';';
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
