/*
 * Turns what a panel row holds, such as a number, menu text or item id, into a value and writes it
 * to each selected plug-in. Conversion comes first and refuses unusable input, so a bad value
 * leaves the whole selection untouched. Plain cached values go through storeWhenDifferent, while
 * levels, devices and channels go through the plug-in's own setters.
 */
#include "PluginRowSetters.h"

#include "PropertyRequests.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

using namespace fervaline_engine;

namespace PluginRowSetters
{

std::optional<float> readFiniteNumber (const juce::var& value)
{
    double number = 0.0;

    if (value.isString())
    {
        const auto text = value.toString().trimStart();

        // Text without digits would otherwise read as 0 and be written as a real value.
        if (! text.containsAnyOf ("0123456789"))
            return std::nullopt;

        number = text.getDoubleValue();
    }
    else
    {
        number = (double) value;
    }

    // The range is tested while the number is still a double: 1e39 is finite there but does not
    // fit a float.
    if (! std::isfinite (number) || std::abs (number) > (double) std::numeric_limits<float>::max())
        return std::nullopt;

    return (float) number;
}

void setSidechainTrigger (const juce::Array<CompressorFilter*>& compressors, bool on)
{
    // The flags are stored before the loop reads them back, so switching off clears the sources in
    // the same call. The loop also visits compressors that were off already.
    storeWhenDifferent (compressors, &CompressorFilter::sidechainTrigger, on);

    for (auto* c : compressors)
        if (! c->sidechainTrigger.get())
            c->setSidechainSourceID ({});
}

int parseAuxBusIndex (const juce::String& menuText)
{
    // The prefix is translated in the menu, so look for it translated first; a language that
    // drops it still keeps the "#".
    const auto prefix = TRANS ("Bus #");
    // A missing "#" gives -1 + 1 = 0, which the next test refuses. With an untranslated prefix,
    // "Bus #3 (Drums)" starts at 5, reads "3" and returns 2.
    auto start = menuText.startsWith (prefix) ? prefix.length() : menuText.indexOfChar ('#') + 1;

    if (start <= 0)
        return -1;

    const auto digits = menuText.substring (start).initialSectionContainingOnly ("0123456789");

    // At most six digits are taken, so the number stays well inside an int. "Bus #0" passes here
    // but still ends as -1, which chooseAuxBus ignores.
    if (digits.isEmpty() || digits.length() > 6)
        return -1;

    return digits.getIntValue() - 1;
}

juce::String getAuxBusText (const Edit& edit, int bus)
{
    auto text = getAuxBusDefaultName (bus);
    const auto name = edit.getAuxBusName (bus);

    if (name.isNotEmpty())
        text << " (" << name << ")";

    return text;
}

void toggleFreezeOfTracks (const juce::Array<FreezePointFilter*>& points)
{
    for (auto* p : points)
    {
        // A point whose track is missing or is not an audio track skips the flip but is still
        // marked changed.
        if (auto* track = dynamic_cast<AudioTrack*> (p->edit.findTrackFor (p)))
            track->setFrozen (! track->isFrozen (Track::individualFreeze), Track::individualFreeze);

        p->markChanged();
    }
}

void setRackRouting (const juce::Array<RackFilter*>& racks, juce::CachedValue<int> RackFilter::* routing, int pin)
{
    // Pin 3 is stored as 3; pin 0 becomes -1.
    storeWhenDifferent (racks, routing, pin == 0 ? -1 : pin);
}

void setRackInputLevel (const juce::Array<RackFilter*>& racks, bool right, const juce::var& value)
{
    if (const auto decibels = readFiniteNumber (value))
    {
        for (auto* r : racks)
        {
            r->setInputLevel (*decibels, right);

            // The link is looked up per rack, so a mixed selection changes both sides in some
            // racks and one side in others.
            if (r->linkInputs)
                r->setInputLevel (*decibels, ! right);
        }
    }
}

void setRackOutputLevel (const juce::Array<RackFilter*>& racks, bool right, const juce::var& value)
{
    if (const auto decibels = readFiniteNumber (value))
    {
        for (auto* r : racks)
        {
            r->setOutputLevel (*decibels, right);

            if (r->linkOutputs)
                r->setOutputLevel (*decibels, ! right);
        }
    }
}

void chooseReWireDevice (const juce::Array<ReWireFilter*>& filters, const juce::StringArray& offered, int itemID)
{
    // Item ids count from 1, and a StringArray gives an empty string for an index outside it: id 0
    // asks for index -1 and yields an empty name.
    const auto name = offered[itemID - 1];

    for (auto* f : filters)
        f->openDevice (name);
}

void setReWireChannel (const juce::Array<ReWireFilter*>& filters, bool right, const juce::String& name)
{
    for (auto* f : filters)
    {
        if (right)
            f->setRightChannel (name);
        else
            f->setLeftChannel (name);
    }
}

void setReWireMidiBus (const juce::Array<ReWireFilter*>& filters, int rowValue)
{
    // Row value 1 becomes bus 0.
    for (auto* f : filters)
        f->setBus (rowValue - 1);
}

void setReWireMidiChannel (const juce::Array<ReWireFilter*>& filters, int rowValue)
{
    for (auto* f : filters)
        f->setMidiChannel (rowValue - 1);
}

bool hasProjectItemID (const ProjectItem& item, const ProjectItemID& id)
{
    return item.getID() == id;
}

std::optional<double> getBeatLengthAtCursor (const PropertyContext& context)
{
    if (context.edit == nullptr || context.viewState == nullptr)
        return std::nullopt;

    // The cursor is read at the time of the call, so a caller must ask again after it moves or the
    // tempo changes.
    if (auto* tempo = context.edit->getTempoSequence().getTempoAt (context.viewState->cursorPosition.get()))
        return tempo->getApproxBeatLength();

    return std::nullopt;
}

} // namespace PluginRowSetters
