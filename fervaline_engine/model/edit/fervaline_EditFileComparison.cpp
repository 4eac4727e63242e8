#include "fervaline_EditFileComparison.h"
#include "fervaline_EditFileReader.h"
#include "../view/fervaline_EditViewState.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <algorithm>
#include <cstring>

namespace fervaline_engine
{

namespace
{
    /** What an element is, as far as the attributes that never count go. */
    struct Kind
    {
        bool isRoot = false, isView = false, isClip = false, isTrack = false;

        Kind (bool root, bool view, const juce::String& tag)
            : isRoot (root), isView (view),
              isClip (tag.equalsIgnoreCase (IDs::CLIP.toString())),
              isTrack (tag.equalsIgnoreCase (IDs::TRACK.toString()))
        {
        }
    };

    /** Attributes that never count: the save stamps on the root, marker colours, the view, clip
        ids, this machine's input assignments and latencies. */
    bool isIgnored (const Kind& kind, const juce::Identifier& name, bool stripColour)
    {
        if (kind.isRoot)
            return name == IDs::appVersion || name == IDs::modifiedBy || name == IDs::lastSignificantChange;

        if (stripColour && name == IDs::colour)
            return true;

        if (kind.isView)
            return EditViewState::isViewOnlyAttribute (name);

        if (kind.isClip)
            return name == IDs::mediaId;

        if (kind.isTrack)
            return name == IDs::inputDevice || name == IDs::latency;

        return false;
    }

    /** Two values in the same bits are the same value (a copy of the tree shares its strings):
        the common case, told without making a string. Different bits prove nothing. */
    bool haveSameBits (const juce::var& a, const juce::var& b) noexcept
    {
        return std::memcmp (static_cast<const void*> (&a), static_cast<const void*> (&b), sizeof (juce::var)) == 0;
    }

    bool isTagIgnoringCase (const juce::Identifier& type, const juce::Identifier& tag)
    {
        return type == tag || type.toString().equalsIgnoreCase (tag.toString());
    }

    /** The same comparison on state trees: a tree in memory against what the last save wrote. */
    struct TreeComparer
    {
        TreeComparer (const juce::ValueTree& a, const juce::ValueTree& b)
            : rootA (a), rootB (b),
              devicesA (a.getChildWithName (IDs::DEVICESEX)), devicesB (b.getChildWithName (IDs::DEVICESEX)),
              viewA (a.getChildWithName (IDs::VIEWSTATE)), viewB (b.getChildWithName (IDs::VIEWSTATE))
        {
        }

        bool areEquivalent (const juce::ValueTree& a, const juce::ValueTree& b, bool stripColour) const
        {
            if (! isTagIgnoringCase (a.getType(), b.getType()))
                return false;

            if (! haveEquivalentProperties (a, b, stripColour))
                return false;

            return haveEquivalentChildren (a, b, isTagIgnoringCase (a.getType(), IDs::MARKERTRACK));
        }

        bool haveEquivalentChildren (const juce::ValueTree& a, const juce::ValueTree& b, bool childrenStripColour) const
        {
            const bool isRoot = a == rootA;
            int ia = 0, ib = 0;
            const int na = a.getNumChildren(), nb = b.getNumChildren();

            for (;;)
            {
                // The root's device assignments are this machine's, never the song's.
                if (isRoot && ia < na && a.getChild (ia) == devicesA)   ++ia;
                if (isRoot && ib < nb && b.getChild (ib) == devicesB)   ++ib;

                if (ia >= na || ib >= nb)
                    return ia >= na && ib >= nb;

                if (! areEquivalent (a.getChild (ia), b.getChild (ib), childrenStripColour))
                    return false;

                ++ia;
                ++ib;
            }
        }

        bool haveEquivalentProperties (const juce::ValueTree& a, const juce::ValueTree& b, bool stripColour) const
        {
            const Kind kindA (a == rootA, a == viewA, a.getType().toString());
            const Kind kindB (b == rootB, b == viewB, b.getType().toString());
            const int numA = a.getNumProperties(), numB = b.getNumProperties();
            int countA = 0;

            for (int i = 0; i < numA; ++i)
            {
                auto name = a.getPropertyName (i);

                if (isIgnored (kindA, name, stripColour))
                    continue;

                ++countA;
                auto* va = a.getPropertyPointer (name);
                auto* vb = b.getPropertyPointer (name);

                if (vb == nullptr)
                    return false;

                if (haveSameBits (*va, *vb) || (va->hasSameTypeAs (*vb) && *va == *vb))
                    continue;

                auto ta = va->toString(), tb = vb->toString();

                if (ta != tb && EditFileComparison::normaliseValue (ta) != EditFileComparison::normaliseValue (tb))
                    return false;
            }

            return countA == numB - countIgnored (b, kindB, stripColour);
        }

        /** One walk over the Edit (a) and a copy of an earlier version (b): finds whether anything
            that counts differs and where b differs at all, without changing either. A node whose
            values are the very same (the common case) needs no closer look. */
        void findDifferences (const juce::ValueTree& a, const juce::ValueTree& b, bool stripColour, bool counts,
                              EditFileComparison::Differences& d) const
        {
            // Nothing left to learn: it counts, and the copy is made afresh.
            if (d.significant && d.replaceWhole)
                return;

            findValueDifferences (a, b, stripColour, counts, d);

            const bool childrenStripColour = isTagIgnoringCase (a.getType(), IDs::MARKERTRACK);
            const bool isRoot = a == rootA;
            const int n = a.getNumChildren();
            bool sameShape = n == b.getNumChildren();

            // Pair by pair while the children match in place; the first that does not makes the
            // whole list differ (pairs already walked are aligned the same way in that comparison).
            for (int i = 0; i < n && sameShape; ++i)
            {
                auto ca = a.getChild (i), cb = b.getChild (i);

                if (! ca.hasType (cb.getType()))
                    sameShape = false;
                else
                    findDifferences (ca, cb, childrenStripColour, counts && ! (isRoot && ca == devicesA), d);
            }

            if (! sameShape)
            {
                noteDifference (d.differentChildren, a, b, d);

                if (counts && ! d.significant && ! haveEquivalentChildren (a, b, childrenStripColour))
                    d.significant = true;
            }
        }

        /** Past a few thousand differences (a copy parsed from the file differs everywhere) a
            new copy is cheaper than patching the old one node by node. */
        static void noteDifference (std::vector<std::pair<juce::ValueTree, juce::ValueTree>>& list,
                                    const juce::ValueTree& a, const juce::ValueTree& b, EditFileComparison::Differences& d)
        {
            if (d.replaceWhole)
                return;

            if (d.differentValues.size() + d.differentChildren.size() >= EditFileComparison::maxNumPatches)
            {
                d.replaceWhole = true;
                d.differentValues = {};
                d.differentChildren = {};
                return;
            }

            list.emplace_back (a, b);
        }

        /** The node's own values only, as the walk above compares them. */
        void findValueDifferences (const juce::ValueTree& a, const juce::ValueTree& b, bool stripColour, bool counts,
                                   EditFileComparison::Differences& d) const
        {
            if (! haveIdenticalProperties (a, b))
            {
                noteDifference (d.differentValues, a, b, d);

                if (counts && ! d.significant && ! haveEquivalentProperties (a, b, stripColour))
                    d.significant = true;
            }
        }

        /** Nodes of a whose values b holds equal but not shared (binary data is copied, not
            shared): the walk above looks at them every time. */
        static void findUnsharedNodes (const juce::ValueTree& a, const juce::ValueTree& b, std::vector<juce::ValueTree>& found)
        {
            if (! haveIdenticalProperties (a, b))
                found.push_back (a);

            const int n = a.getNumChildren();

            if (n != b.getNumChildren())
                return;

            for (int i = 0; i < n; ++i)
                findUnsharedNodes (a.getChild (i), b.getChild (i), found);
        }

        static bool haveIdenticalProperties (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            if (a.getNumProperties() != b.getNumProperties())
                return false;

            for (int i = 0; i < a.getNumProperties(); ++i)
            {
                auto name = a.getPropertyName (i);
                auto* vb = b.getPropertyPointer (name);

                if (vb == nullptr || ! haveSameBits (*a.getPropertyPointer (name), *vb))
                    return false;
            }

            return true;
        }

        /** How many of the node's properties never count: the few names that may not are looked
            up, rather than every name copied out and tested. */
        static int countIgnored (const juce::ValueTree& v, const Kind& kind, bool stripColour)
        {
            if (kind.isView)
            {
                int n = 0;

                for (int i = 0; i < v.getNumProperties(); ++i)
                    n += isIgnored (kind, v.getPropertyName (i), stripColour) ? 1 : 0;

                return n;
            }

            auto has = [&v] (const juce::Identifier& name) { return v.getPropertyPointer (name) != nullptr ? 1 : 0; };

            if (kind.isRoot)
                return has (IDs::appVersion) + has (IDs::modifiedBy) + has (IDs::lastSignificantChange);

            int n = stripColour ? has (IDs::colour) : 0;

            if (kind.isClip)
                n += has (IDs::mediaId);
            else if (kind.isTrack)
                n += has (IDs::inputDevice) + has (IDs::latency);

            return n;
        }

        juce::ValueTree rootA, rootB, devicesA, devicesB, viewA, viewB;
    };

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

        bool isIgnoredAttribute (const juce::XmlElement& e, const juce::Identifier& name, bool stripColour) const
        {
            return isIgnored (Kind (&e == &root, &e == view, e.getTagName()), name, stripColour);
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

bool EditFileComparison::hasSignificantChanges (const juce::ValueTree& newEdit, const juce::ValueTree& oldEdit)
{
    return ! TreeComparer (newEdit, oldEdit).areEquivalent (newEdit, oldEdit, false);
}

EditFileComparison::Differences EditFileComparison::findDifferences (const juce::ValueTree& edit, const juce::ValueTree& copy)
{
    Differences d;

    if (! copy.isValid() || copy.getType() != edit.getType())
    {
        d.significant = ! copy.isValid() || hasSignificantChanges (edit, copy);
        d.replaceWhole = true;
        return d;
    }

    TreeComparer (edit, copy).findDifferences (edit, copy, false, true, d);
    return d;
}

EditFileComparison::Differences EditFileComparison::findDifferences (const juce::ValueTree& edit, const juce::ValueTree& copy,
                                                                     const StateTreeChangeLog::Changes& changes)
{
    if (! changes.complete || changes.root != edit || ! copy.isValid() || copy.getType() != edit.getType())
        return findDifferences (edit, copy);

    auto paths = changes.values;
    std::sort (paths.begin(), paths.end());
    paths.erase (std::unique (paths.begin(), paths.end()), paths.end());

    // No list of children changed, so everywhere else the copy is the Edit as it was and the
    // walk of the whole tree would find nothing there: the changed nodes are compared as that
    // walk would, in the same context.
    TreeComparer comparer (edit, copy);
    Differences d;

    for (auto& path : paths)
    {
        auto a = edit, b = copy;
        bool stripColour = false, counts = true;

        for (size_t i = 0; i < path.size(); ++i)
        {
            stripColour = isTagIgnoringCase (a.getType(), IDs::MARKERTRACK);
            auto ca = a.getChild (path[i]), cb = b.getChild (path[i]);

            // Not the copy the changes were logged against: only the whole walk is sure.
            if (! ca.isValid() || ! cb.isValid() || ! ca.hasType (cb.getType()))
                return findDifferences (edit, copy);

            if (i == 0 && ca == comparer.devicesA)
                counts = false;

            a = ca;
            b = cb;
        }

        comparer.findValueDifferences (a, b, stripColour, counts, d);
    }

    return d;
}

std::vector<juce::ValueTree> EditFileComparison::Differences::findUnsharedNodes (const juce::ValueTree& edit,
                                                                                  const juce::ValueTree& copy) const
{
    std::vector<juce::ValueTree> found;

    if (replaceWhole)
    {
        TreeComparer::findUnsharedNodes (edit, copy, found);
        return found;
    }

    for (auto& [from, to] : differentValues)
        if (! TreeComparer::haveIdenticalProperties (from, to))
            found.push_back (from);

    for (auto& [from, to] : differentChildren)
        for (int i = 0; i < from.getNumChildren() && i < to.getNumChildren(); ++i)
            TreeComparer::findUnsharedNodes (from.getChild (i), to.getChild (i), found);

    return found;
}

void EditFileComparison::Differences::applyTo (const juce::ValueTree& edit, juce::ValueTree& copy) const
{
    if (replaceWhole)
    {
        copy = edit.createCopy();
        return;
    }

    // Value for value, as they are (a copy that only compares equal would differ again next time).
    for (auto& [from, to] : differentValues)
    {
        auto target = to;
        target.removeAllProperties (nullptr);

        for (int i = 0; i < from.getNumProperties(); ++i)
        {
            auto name = from.getPropertyName (i);
            target.setProperty (name, from[name], nullptr);
        }
    }

    for (auto& [from, to] : differentChildren)
    {
        auto target = to;
        target.removeAllChildren (nullptr);

        for (const auto& child : from)
            target.appendChild (child.createCopy(), nullptr);
    }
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
    auto newTree = EditFileReader::parse (newBytes, error);
    auto oldTree = newTree.isValid() ? EditFileReader::parse (oldBytes, error) : juce::ValueTree();

    if (! newTree.isValid() || ! oldTree.isValid())
        return true;

    return hasSignificantChanges (newTree, oldTree);
}

} // namespace fervaline_engine
