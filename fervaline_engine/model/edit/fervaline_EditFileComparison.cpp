#include "fervaline_EditFileComparison.h"
#include "fervaline_EditFileReader.h"
#include "fervaline_EditViewState.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

namespace
{
    /** One side of the comparison: its root and the children of the root that are special. */
    struct Side
    {
        explicit Side (const juce::XmlElement& r)
            : root (r),
              // Input assignments belong to this machine, not to the song.
              devices (r.getChildByName (IDs::DEVICESEX.toString())),
              view (r.getChildByName (IDs::VIEWSTATE.toString()))
        {
        }

        /** Attributes that never count on this element. */
        bool isIgnoredAttribute (const juce::XmlElement& e, const juce::Identifier& name, bool stripColour) const
        {
            if (&e == &root)
                return name == IDs::appVersion || name == IDs::modifiedBy || name == IDs::lastSignificantChange;

            if (stripColour && name == IDs::colour)
                return true;

            if (&e == view)
                return EditViewState::isViewOnlyAttribute (name);

            if (e.getTagName().equalsIgnoreCase (IDs::CLIP.toString()))
                return name == IDs::mediaId;

            if (e.getTagName().equalsIgnoreCase (IDs::TRACK.toString()))
                return name == IDs::inputDevice || name == IDs::latency;

            return false;
        }

        const juce::XmlElement* nextChild (const juce::XmlElement* e) const
        {
            return e != nullptr && e == devices ? e->getNextElement() : e;
        }

        const juce::XmlElement& root;
        const juce::XmlElement* devices;
        const juce::XmlElement* view;
    };

    struct Comparer
    {
        Comparer (const juce::XmlElement& a, const juce::XmlElement& b) : sideA (a), sideB (b) {}

        bool areEquivalent (const juce::XmlElement& a, const juce::XmlElement& b, bool stripColour) const
        {
            if (a.isTextElement() || b.isTextElement())
                return a.isTextElement() && b.isTextElement() && a.getText() == b.getText();

            if (! a.getTagName().equalsIgnoreCase (b.getTagName()))
                return false;

            if (! haveEquivalentAttributes (a, b, stripColour))
                return false;

            // Marker colours never count.
            bool childrenStripColour = a.getTagName().equalsIgnoreCase (IDs::MARKERTRACK.toString());

            auto* ca = sideA.nextChild (a.getFirstChildElement());
            auto* cb = sideB.nextChild (b.getFirstChildElement());

            while (ca != nullptr && cb != nullptr)
            {
                if (! areEquivalent (*ca, *cb, childrenStripColour))
                    return false;

                ca = sideA.nextChild (ca->getNextElement());
                cb = sideB.nextChild (cb->getNextElement());
            }

            return ca == nullptr && cb == nullptr;
        }

        bool haveEquivalentAttributes (const juce::XmlElement& a, const juce::XmlElement& b, bool stripColour) const
        {
            int countA = 0, countB = 0;

            for (int i = 0; i < a.getNumAttributes(); ++i)
            {
                juce::Identifier name (a.getAttributeName (i));

                if (sideA.isIgnoredAttribute (a, name, stripColour))
                    continue;

                ++countA;

                if (! b.hasAttribute (name.toString()))
                    return false;

                auto& va = a.getAttributeValue (i);
                auto vb = b.getStringAttribute (name);

                if (va != vb && EditFileComparison::normaliseValue (va) != EditFileComparison::normaliseValue (vb))
                    return false;
            }

            for (int i = 0; i < b.getNumAttributes(); ++i)
                if (! sideB.isIgnoredAttribute (b, juce::Identifier (b.getAttributeName (i)), stripColour))
                    ++countB;

            return countA == countB;
        }

        Side sideA, sideB;
    };
}

//==============================================================================
juce::String EditFileComparison::normaliseValue (const juce::String& value)
{
    if (value.isEmpty() || ! value.containsOnly ("0123456789.-eE"))
        return value;

    // Only a text that is wholly one number: "2024-05-01" is a date, not 2024.
    auto p = value.getCharPointer();
    auto number = juce::CharacterFunctions::readDoubleValue (p);

    if (! p.isEmpty() || number == 0.0 || ! std::isfinite (number))
        return value;

    return juce::String (number, 4);
}

bool EditFileComparison::hasSignificantChanges (const juce::XmlElement& newEdit, const juce::XmlElement& oldEdit)
{
    return ! Comparer (newEdit, oldEdit).areEquivalent (newEdit, oldEdit, false);
}

bool EditFileComparison::hasSignificantChanges (const juce::File& newFile, const juce::File& oldFile)
{
    juce::MemoryBlock newBytes, oldBytes;

    if (! newFile.existsAsFile() || ! oldFile.existsAsFile()
         || ! newFile.loadFileAsData (newBytes) || ! oldFile.loadFileAsData (oldBytes))
        return true;

    if (newBytes == oldBytes)
        return false;

    juce::String error;
    auto newXml = EditFileReader::parseXml (newBytes, error);
    auto oldXml = newXml != nullptr ? EditFileReader::parseXml (oldBytes, error) : nullptr;

    if (newXml == nullptr || oldXml == nullptr)
        return true;

    return hasSignificantChanges (*newXml, *oldXml);
}

} // namespace fervaline_engine
