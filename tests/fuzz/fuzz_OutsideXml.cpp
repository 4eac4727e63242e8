// The bounded reader of XML from outside (Edits, program sets, midnam files, settings, metadata
// chunks): every text is read or refused in bounded time; what it reads has a name on every
// element and attribute, writes out and reads back as the same thing; and a text the toolkit's
// own parser accepts (when that parser can take it at all) is read as that parser reads it.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/utilities/fervaline_OutsideText.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <cctype>
#include <string_view>

using namespace fervaline_engine;

namespace
{
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto text = [] (const char* s) { return juce::MemoryBlock (s, std::strlen (s)); };

        return {
            text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EDIT a=\"1\" b='two &amp; &#233;'>"
                  "<TRACK name=\"Drums\"><CLIP/><!-- c --></TRACK><![CDATA[x<y]]>text</EDIT>"),
            text ("<!DOCTYPE x [ <!ENTITY e \"ee\"> ]><ProgramSet name=\"&e;\"><bank name=\"B\" low=\"0\">"
                  "<program number=\"0\" name=\"P\"/></bank></ProgramSet>"),
            text ("<MIDINameDocument><?pi data?><MasterDeviceNames><Manufacturer>M</Manufacturer>"
                  "<PatchNameList Name=\"L\"><Patch Name=\"Z\" ProgramChange=\"0\"/></PatchNameList>"
                  "</MasterDeviceNames></MIDINameDocument>"),
            text ("<LOOPINFO base64:data=\"AAEC\" root=\"60\"><TAG x=\"\"/></LOOPINFO>"),
        };
    }

    void checkNames (const juce::XmlElement& e)
    {
        fervaline_fuzz::require (e.isTextElement() || OutsideXml::isXmlName (e.getTagName()), "an element without an XML name");

        for (int i = 0; i < e.getNumAttributes() && ! e.isTextElement(); ++i)
            fervaline_fuzz::require (OutsideXml::isXmlName (e.getAttributeName (i)), "an attribute without an XML name in " + e.getTagName());

        for (auto* c : e.getChildIterator())
            checkNames (*c);
    }

    void checkNames (const juce::ValueTree& t)
    {
        fervaline_fuzz::require (t.getType().isValid(), "a node without a type");

        for (int i = 0; i < t.getNumProperties(); ++i)
            fervaline_fuzz::require (t.getPropertyName (i).isValid(), "a property without a name in " + t.getType().toString());

        for (auto c : t)
            checkNames (c);
    }

    /** False when a numeric character reference is not digits ended by ';' or names no character:
        the toolkit then folds whatever follows into a number (the reader gives U+FFFD). */
    bool numericReferencesAreWellFormed (std::string_view text)
    {
        for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
        {
            auto i = at + 2;
            auto hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
            i += hex ? 1 : 0;
            auto first = i;
            std::uint64_t value = 0;

            while (i < text.size() && i - first < (hex ? 8u : 12u) && (hex ? std::isxdigit ((unsigned char) text[i]) : std::isdigit ((unsigned char) text[i])))
                value = value * (hex ? 16 : 10) + (std::uint64_t) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i++]);

            if (i == first || i >= text.size() || text[i] != ';' || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;
        }

        return true;
    }

    /** A name given twice is kept by the toolkit's element twice, and answered with the first
        value; the reader keeps only that one, and none whose name is not an XML name. */
    void keepFirstOfRepeatedAttributes (juce::XmlElement& e)
    {
        juce::StringArray names, values;

        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            if (OutsideXml::isXmlName (e.getAttributeName (i)) && ! names.contains (e.getAttributeName (i)))
            {
                names.add (e.getAttributeName (i));
                values.add (e.getAttributeValue (i));
            }
        }

        if (names.size() < e.getNumAttributes())
        {
            e.removeAllAttributes();

            for (int i = 0; i < names.size(); ++i)
                e.setAttribute (names[i], values[i]);
        }

        for (auto* c : e.getChildIterator())
            keepFirstOfRepeatedAttributes (*c);
    }

    /** The toolkit's tree makes a binary value of the size its text claims before decoding it, so
        a few bytes can claim gigabytes; the reader keeps such a value as text, and the comparison
        with the toolkit's tree stops short of it. */
    bool binaryValuesFitTheirText (const juce::XmlElement& e)
    {
        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            if (e.getAttributeName (i).startsWith ("base64:"))
            {
                auto value = e.getAttributeValue (i);
                auto dot = value.indexOfChar ('.');
                auto claimed = value.substring (0, juce::jmax (0, dot)).getLargeIntValue();

                if (dot >= 0 && (claimed < 0 || claimed > ((juce::int64) (value.length() - dot - 1) * 6 + 7) / 8))
                    return false;
            }
        }

        for (auto* c : e.getChildIterator())
            if (! binaryValuesFitTheirText (*c))
                return false;

        return true;
    }

    void removeTextElements (juce::XmlElement& e)
    {
        e.deleteAllTextElements();

        for (auto* c : e.getChildIterator())
            removeTextElements (*c);
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        juce::String treeError, xmlError;
        auto tree = OutsideXml::parseTree (data, size, treeError);
        auto xml = OutsideXml::parseXml (data, size, xmlError);

        fervaline_fuzz::require (tree.isValid() == (xml != nullptr), "the tree and the element readings disagree: " + treeError + " / " + xmlError);

        if (! tree.isValid())
        {
            fervaline_fuzz::require (treeError.isNotEmpty() && xmlError.isNotEmpty(), "a text was refused without a reason");
            return;
        }

        checkNames (*xml);
        checkNames (tree);

        // What was read is written and read again as the same.
        auto written = tree.toXmlString();
        juce::String againError;
        auto again = OutsideXml::parseTree (written, againError);
        fervaline_fuzz::require (again.isValid(), "a tree it read does not read back: " + againError);
        fervaline_fuzz::require (again.isEquivalentTo (tree), "a tree it read reads back otherwise");

        auto xmlText = xml->toString();
        auto xmlAgain = OutsideXml::parseXml (xmlText, againError);
        fervaline_fuzz::require (xmlAgain != nullptr, "an element it read does not read back: " + againError);

        // The toolkit's parser, where it can go: strict UTF-8 text it neither loops on nor overflows
        // with, whose character references it reads as characters.
        juce::String why;

        if (size < 65536 && OutsideText::isValidUTF8 (data, size) && OutsideXml::isSafeForToolkitParser (data, size, why)
              && numericReferencesAreWellFormed ({ reinterpret_cast<const char*> (data), size }))
        {
            auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
            juce::XmlDocument doc (text);

            if (auto toolkit = doc.getDocumentElement())
            {
                keepFirstOfRepeatedAttributes (*toolkit);
                fervaline_fuzz::require (xml->isEquivalentTo (toolkit.get(), false), "another element than the toolkit's");

                removeTextElements (*toolkit);

                if (binaryValuesFitTheirText (*toolkit))
                    fervaline_fuzz::require (tree.isEquivalentTo (juce::ValueTree::fromXml (*toolkit)), "another tree than the toolkit's");
            }
        }
    }
}

FERVALINE_FUZZ_TARGET ("OutsideXml", makeSeeds, runOne)
