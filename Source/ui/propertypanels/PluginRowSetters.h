#pragma once

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AuxReturnFilter.h>
#include <fervaline_engine/plugins/fervaline_AuxSendFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <functional>
#include <optional>

struct PropertyContext;

namespace fervaline_engine
{
    class AudioFilter;
    class CompressorFilter;
    class FreezePointFilter;
    class ProjectItem;
    class ProjectItemID;
    class RackFilter;
    class ReWireFilter;
}

//==============================================================================
// How the rows of the plug-in panels write a value into every selected plug-in of their class.
// Each setter reads the row's value once, converts and clamps it, and skips plug-ins that
// already hold it, so that dragging over an unchanged value makes no undo step and no tree
// change. The panel classes call these; they do not write plug-in state themselves.
// Message thread.

namespace PluginRowSetters
{
    /** The row's value as a finite number; nothing for NaN, infinity or a text without digits
        ("0.5"release"" reads 0.5, as the slider rows send at the end of a drag). */
    std::optional<float> readFiniteNumber (const juce::var& value);

    /** Stores the value in each object's cached value that differs from it; the cached value
        writes its tree through the undo manager it was bound with. */
    template <typename Object, typename Value>
    void storeWhenDifferent (const juce::Array<Object*>& objects, juce::CachedValue<Value> Object::* member, const Value& value)
    {
        for (auto* o : objects)
            if ((o->*member).get() != value)
                o->*member = value;
    }

    /** The row's number, clamped to the range, stored as storeWhenDifferent does; NaN and
        infinity are refused. */
    template <typename Object>
    void storeClampedNumber (const juce::Array<Object*>& objects, juce::CachedValue<float> Object::* member,
                             const juce::var& value, juce::Range<float> range)
    {
        if (const auto number = readFiniteNumber (value))
            storeWhenDifferent (objects, member, juce::jlimit (range.getStart(), range.getEnd(), *number));
    }

    /** Applies the value to the parameter that each object gives (a null one is skipped). The
        parameter clamps to its own range and ignores an unchanged value. */
    template <typename Object, typename GetParameter>
    void applyToParameters (const juce::Array<Object*>& objects, GetParameter&& getParameter, float value)
    {
        for (auto* o : objects)
            if (fervaline_engine::AutomatableParameter* p = getParameter (*o))
                p->applyNewValue (value, false);
    }

    /** The row's number clamped to the range (NaN and infinity refused), then applied. */
    template <typename Object, typename GetParameter>
    void applyClampedNumber (const juce::Array<Object*>& objects, GetParameter&& getParameter,
                             const juce::var& value, juce::Range<float> range)
    {
        if (const auto number = readFiniteNumber (value))
            applyToParameters (objects, getParameter, juce::jlimit (range.getStart(), range.getEnd(), *number));
    }

    /** The row's text read by each parameter's own stringToValue, then applied. */
    template <typename Object, typename GetParameter>
    void applyFromText (const juce::Array<Object*>& objects, GetParameter&& getParameter, const juce::var& value)
    {
        const auto text = value.toString();

        for (auto* o : objects)
            if (fervaline_engine::AutomatableParameter* p = getParameter (*o))
                p->applyNewValue (p->stringToValue (text), false);
    }

    //==============================================================================
    /** The limits the equaliser panel puts on a band's values before its parameters do. */
    constexpr float eqMinGainDb = -20.0f, eqMaxGainDb = 20.0f, eqMinFrequency = 20.0f, eqMaxFrequency = 20000.0f,
                    eqMinQ = 0.1f, eqMaxQ = 4.0f;

    /** The limits of the compressor curve's threshold (and of its row) and of the ratio dragged
        on the curve (the ratio row allows 0). */
    constexpr float compressorMinThreshold = 0.01f, compressorMaxThreshold = 1.0f, compressorMinDraggedRatio = 0.05f;

    /** "Use Sidechain Trigger": stores the flag where it differs, then clears the source of
        every plug-in whose trigger is off. */
    void setSidechainTrigger (const juce::Array<fervaline_engine::CompressorFilter*>&, bool on);

    //==============================================================================
    /** The bus index that an aux "Bus" menu text names: the whole number that follows the
        translated "Bus #" (or, failing that, the first "#"), minus one; -1 when no digits follow. */
    int parseAuxBusIndex (const juce::String& menuText);

    /** The "Bus" row's text for the bus: "Bus #n", then the Edit's name for it in brackets. */
    juce::String getAuxBusText (const fervaline_engine::Edit&, int bus);

    /** "Bus": moves each aux plug-in whose bus differs to the bus the menu text names; text
        naming none changes nothing. */
    template <typename AuxFilter>
    void chooseAuxBus (const juce::Array<AuxFilter*>& filters, const juce::String& menuText)
    {
        if (const auto bus = parseAuxBusIndex (menuText); bus >= 0)
            storeWhenDifferent (filters, &AuxFilter::busNumber, bus);
    }

    /** "Bus Name": names each plug-in's bus (the Edit keeps 20 characters), then marks every aux
        send and return of the Edit changed and refreshes every panel, so all show the name. */
    template <typename AuxFilter>
    void renameAuxBuses (const juce::Array<AuxFilter*>& filters, const juce::String& name)
    {
        if (filters.isEmpty())
            return;

        auto& edit = filters.getFirst()->edit;

        for (auto* f : filters)
            edit.setAuxBusName (f->getBusNumber(), name);

        for (auto* f : edit.getAllFilters (false))
            if (dynamic_cast<fervaline_engine::AuxSendFilter*> (f) != nullptr
                 || dynamic_cast<fervaline_engine::AuxReturnFilter*> (f) != nullptr)
                f->markChanged();

        fervaline_engine::SelectionManager::refreshAllSelectionManagers();
    }

    /** "Enable/Disable all other ... plugins on this bus": enables the selected plug-ins, then
        enables or disables every other plug-in of their kind on one of their buses. */
    template <typename AuxFilter>
    void setOthersOnBusesEnabled (const juce::Array<AuxFilter*>& filters, bool enable)
    {
        if (filters.isEmpty())
            return;

        juce::SortedSet<int> buses;

        for (auto* f : filters)
        {
            f->setEnabled (true);
            buses.add (f->getBusNumber());
        }

        for (auto* f : filters.getFirst()->edit.getAllFilters (false))
            if (auto* other = dynamic_cast<AuxFilter*> (f))
                if (! filters.contains (other) && buses.contains (other->getBusNumber()))
                    other->setEnabled (enable);
    }

    /** "Freeze Track": flips the freeze of the audio track holding each freeze point (the
        freeze that freeze points use), then marks the point changed. */
    void toggleFreezeOfTracks (const juce::Array<fervaline_engine::FreezePointFilter*>&);

    //==============================================================================
    /** A rack's routing rows ("Left Input Goes to:" ...): the chosen pin; 0, "<none>", is
        stored as -1, the rack's "not connected". */
    void setRackRouting (const juce::Array<fervaline_engine::RackFilter*>&,
                         juce::CachedValue<int> fervaline_engine::RackFilter::* routing, int pin);

    /** "Left/Right Input Level" and "Left/Right Output Level": the side's level in decibels;
        where the rack links those sides, the other side takes it too. */
    void setRackInputLevel (const juce::Array<fervaline_engine::RackFilter*>&, bool right, const juce::var& decibels);
    void setRackOutputLevel (const juce::Array<fervaline_engine::RackFilter*>&, bool right, const juce::var& decibels);

    //==============================================================================
    /** "Choose Device<p>": the device the row offered at item id - 1 (empty outside the list),
        opened on each plug-in; opening reports its own failures. */
    void chooseReWireDevice (const juce::Array<fervaline_engine::ReWireFilter*>&, const juce::StringArray& offered, int itemID);

    /** "Left Channel" / "Right Channel": the channel name; plug-ins holding it are left alone. */
    void setReWireChannel (const juce::Array<fervaline_engine::ReWireFilter*>&, bool right, const juce::String& name);

    /** "MIDI Bus" and "Channel" count from 1 in the row and from 0 in the plug-in. */
    void setReWireMidiBus (const juce::Array<fervaline_engine::ReWireFilter*>&, int rowValue);
    void setReWireMidiChannel (const juce::Array<fervaline_engine::ReWireFilter*>&, int rowValue);

    //==============================================================================
    /** Seconds of one beat (of the time signature's denominator) at the tempo under the edit
        cursor of the row's context; nothing without an Edit and a view. */
    std::optional<double> getBeatLengthAtCursor (const PropertyContext&);

    /** Whether the item's id (project and item number) is the one given. */
    bool hasProjectItemID (const fervaline_engine::ProjectItem&, const fervaline_engine::ProjectItemID&);

    /** Gain as a float from decibels: 10 ^ (dB x 0.05), with no minus-infinity floor. */
    inline float decibelsToGainFloat (float decibels)      { return std::pow (10.0f, decibels * 0.05f); }
}
