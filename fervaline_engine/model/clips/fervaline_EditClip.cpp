#include "fervaline_EditClip.h"
#include "../edit/fervaline_XmlEdit.h"
#include "../../project/fervaline_ProjectManager.h"

namespace fervaline_engine
{

EditClip::EditClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : AudioClipBase (v, t, id, Type::edit)
{
    proxyAllowed = false;
}

EditClip::~EditClip()
{
    notifyListenersOfDeletion();
}

juce::Array<ProjectItemID> EditClip::getNestedEditObjects (ProjectItemID source)
{
    juce::Array<ProjectItemID> found { source };

    // Breadth first over the list itself: each Edit is read once, whatever its sources say.
    for (int i = 0; i < found.size(); ++i)
        if (auto xml = XmlEdit::getFor (found.getUnchecked (i)))
            for (auto& nested : xml->getEditClipSources())
                found.addIfNotAlreadyThere (nested);

    return found;
}

juce::String EditClip::checkSourceForEdit (ProjectItemID source, ProjectItemID edit)
{
    const auto containsItself = TRANS ("You can't add an Edit which contains this Edit as a clip to itself");

    if (! source.isValid())
        return {};

    // An Edit as its own source is refused too: it would contain itself.
    if (source == edit)
        return containsItself;

    auto* manager = ProjectManager::getInstance();
    auto item = manager != nullptr ? manager->getProjectItem (source) : nullptr;

    if (item == nullptr || item->getLength() <= 0.0)
        return {};

    if (auto xml = XmlEdit::getFor (source); xml == nullptr || xml->getXml() == nullptr)
        return TRANS ("Unable to load Edit from source file");

    auto nested = getNestedEditObjects (source);
    nested.removeFirstMatchingValue (source);

    return nested.contains (edit) ? containsItself : juce::String();
}

juce::String EditClip::getDescription()
{
    return TRANS ("Edit Clip") + " - \"" + getName() + "\"";
}

//==============================================================================
juce::BigInteger EditClip::SourceInfo::allTracks() const
{
    juce::BigInteger all;
    all.setRange (0, juce::jmax (0, numTracks), true);
    return all;
}

int EditClip::SourceInfo::getListedTrackIndex (int position) const
{
    if (position < 0)
        return -1;

    for (int index = 0; index < numTracks; ++index)
        if (listedTracks[index] && position-- == 0)
            return index;

    return -1;
}

} // namespace fervaline_engine
