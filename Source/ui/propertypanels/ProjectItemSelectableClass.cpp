#include "ProjectItemSelectableClass.h"

#include <fervaline_engine/project/fervaline_ProjectItem.h>

void ProjectItemSelectableClass::registerWith (fervaline_engine::SelectableClass::Registrations& registrations)
{
    registrations.add<ProjectItemSelectableClass, fervaline_engine::ProjectItem>();
}

void ProjectItemSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    auto clipSet = std::make_unique<juce::XmlElement> ("CLIPSET");

    for (auto* s : params.items)
    {
        if (auto* item = dynamic_cast<fervaline_engine::ProjectItem*> (s))
        {
            auto* clip = clipSet->createNewChildElement ("CLIP");
            clip->setAttribute ("name", item->getName());
            clip->setAttribute ("type", item->getType());
            clip->setAttribute ("source", item->getID().toString());
            clip->setAttribute ("category", item->getCategory());
            clip->setAttribute ("offset", 0.0);
            clip->setAttribute ("length", item->getLength());
        }
    }

    if (clipSet->getNumChildElements() > 0)
        params.list.add (clipSet.release());
}
