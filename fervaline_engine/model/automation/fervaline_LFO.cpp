/*
 * Ties the settings stored on one LFO node to cached values and exposes eight of them as
 * automatable parameters; the colour is stored but not automatable. The constructor binds the
 * cached values first and then builds the parameters on top of them. Elements that keep this LFO
 * in their playback tables register here, and the destructor uses that list to make them drop it.
 * Removal from the Edit detaches the LFO from selections, parameters, its track's list and
 * automation lanes, in that order.
 */
#include "fervaline_LFO.h"
#include "fervaline_LFOList.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

// A free function because the id is needed for the EditElement base, before any member exists. The
// local tree is a second handle to the same node, not a copy of its data.
static ProjectItemID takeLFOID (const juce::ValueTree& v, int projectNumber)
{
    auto tree = v;
    return ProjectItemID::fromProperty (tree, IDs::mediaId, projectNumber);
}

LFO::LFO (Edit& e, const juce::ValueTree& v)
    : EditElement (e, takeLFOID (v, e.getProjectItemID().getProjectNumber())),
      AutomatableEditElement (e, v),
      state (v)
{
    // Passing the Edit's undo manager makes changes written through these cached values undoable.
    auto* um = &edit.getUndoManager();

    enabled.referTo (state, IDs::enabled, um, 1.0f);
    wave.referTo (state, IDs::wave, um, 0.0f);
    sync.referTo (state, IDs::sync, um, 1.0f);
    beat.referTo (state, IDs::beat, um, 2.0f);
    intensity.referTo (state, IDs::intensity, um, 50.0f);
    frequency.referTo (state, IDs::frequency, um, 5.0f);
    phase.referTo (state, IDs::phase, um, 0.0f);
    offset.referTo (state, IDs::offset, um, 0.0f);
    // The default is red turned to hue 1/9, that is 40 degrees, an orange.
    colour.referTo (state, IDs::colour, um, juce::Colours::red.withHue (1.0f / 9.0f));

    // Each cached value must already refer to the state here, since the parameter attaches to it.
    // The upper limits of wave (8) and beat (4) are the last indices of the nine wave names and
    // five beat names.
    addParameter ("enabled",   TRANS ("Enabled"),   { 0.0f, 1.0f },      enabled);
    addParameter ("wave",      TRANS ("Wave"),      { 0.0f, 8.0f },      wave);
    addParameter ("sync",      TRANS ("Sync"),      { 0.0f, 1.0f },      sync);
    addParameter ("beat",      TRANS ("Beat"),      { 0.0f, 4.0f },      beat);
    addParameter ("intensity", TRANS ("Intensity"), { 0.0f, 100.0f },    intensity);
    addParameter ("frequency", TRANS ("Frequency"), { 0.0f, 20.0f },     frequency);
    addParameter ("phase",     TRANS ("Phase"),     { -360.0f, 360.0f }, phase);
    addParameter ("offset",    TRANS ("Offset"),    { -1.0f, 1.0f },     offset);
}

LFO::~LFO()
{
    notifyListenersOfDeletion();

    // The loop walks a copy, so a holder that calls removePlaybackTableHolder from forgetLFO does
    // not disturb the iteration.
    for (auto* holder : juce::Array<AutomatableEditElement*> (playbackTableHolders))
        holder->forgetLFO (*this);

    deleteAutomatableParameters();
    // Weak references read null from here on, before the members and base classes are torn down.
    masterReference.clear();
}

void LFO::addParameter (const char* id, const juce::String& name, juce::Range<float> range,
                        juce::CachedValue<float>& value)
{
    AutomatableParameter::Ptr p (new AutomatableParameter (id, name, *this, range));
    p->attachToCurrentValue (value);
    addAutomatableParameter (p);
}

juce::StringArray LFO::getWaveNames()
{
    return { TRANS ("Sine"), TRANS ("Triangle"), TRANS ("Saw Up"), TRANS ("Saw Down"), TRANS ("Square"),
             TRANS ("4 Steps Up"), TRANS ("4 Steps Down"), TRANS ("8 Steps Up"), TRANS ("8 Steps Down") };
}

juce::StringArray LFO::getBeatNames()
{
    return { TRANS ("Whole"), TRANS ("Half"), TRANS ("Quarter"), TRANS ("Eighth"), TRANS ("Sixteenth") };
}

juce::StringArray LFO::getSyncNames()
{
    return { TRANS ("Time"), TRANS ("Beat") };
}

juce::String LFO::getWaveName() const
{
    // Automation can leave a fractional value, so it is rounded to an index: 3.4 gives 3, "Saw
    // Down". An index outside the list yields an empty string.
    return getWaveNames()[juce::roundToInt (wave.get())];
}

void LFO::addPlaybackTableHolder (AutomatableEditElement& e)
{
    // Registrations are not counted: however often an element is added, one removal takes it out.
    playbackTableHolders.addIfNotAlreadyThere (&e);
}

void LFO::removePlaybackTableHolder (AutomatableEditElement& e)
{
    playbackTableHolders.removeFirstMatchingValue (&e);
}

float LFO::getValueAt (double)
{
    return 0.0f;
}

bool LFO::isActiveAt (double)
{
    return false;
}

Track* LFO::getTrack() const
{
    return edit.findTrackForLFO (this);
}

void LFO::removeFromEdit()
{
    // Whoever called may hold the last reference through the list.
    Ptr keepAlive (this);

    SelectionManager::deselectFromAllManagers (this);

    // Modulated parameters let go while the LFO is still in its track's list; the list entry goes
    // afterwards.
    for (auto* p : edit.getAllAutomatableParameters (true))
        if (p->getLFO() == this)
            p->setLFOSource (nullptr);

    if (auto* t = getTrack())
        if (auto* list = t->getLFOList())
            list->removeLFO (*this);

    // Matching on the owner's id catches a lane showing any of this LFO's parameters without
    // testing each one.
    for (auto* t : edit.getAllTracks())
        if (t->getCurrentAutomationParameterOwnerID() == itemID)
            t->setCurrentAutomationParameter (nullptr);
}

} // namespace fervaline_engine
