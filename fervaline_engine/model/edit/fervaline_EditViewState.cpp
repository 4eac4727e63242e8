/*
 * Binds the view settings to their tree node without undo, and keeps one list of attribute names
 * for both stripping and querying.
 */
#include "fervaline_EditViewState.h"
#include "fervaline_Edit.h"

namespace fervaline_engine
{

EditViewState::EditViewState (Edit& e) : edit (e) {}
EditViewState::~EditViewState() = default;

void EditViewState::initialise (const juce::ValueTree& v)
{
    // The properties are unbound until this has run, so it must come before their first use.
    state = v;
    markerMode.referTo (state, IDs::markerMode, nullptr, 0);
    cursorPosition.referTo (state, IDs::cursorpos, nullptr, 0.0);
    viewLeft.referTo (state, IDs::viewleft, nullptr, 0.0);
    viewRight.referTo (state, IDs::viewright, nullptr, 37.0);
    markIn.referTo (state, IDs::markIn, nullptr, 0.0);
    markOut.referTo (state, IDs::markOut, nullptr, 0.0);
}

// The marks and the marker mode are not listed, so a change to them still shows up when two saved
// versions are compared.
static const char* const viewOnlyAttributes[] =
{
    "viewleft", "viewright", "tracktop", "cursorpos", "scrollWhenPlaying", "scrollSmoothly",
    "keepCursorOnScreen", "loopPlayback", "snapToTimecode", "filterAreaWidth", "sidePanelsWidth",
    "sidePanelsShown", "sidePanelsCount", "currentSidePanel", "enabledTrackTags",
    "disabledSearchLibraries", "rackEditorHeight", "searchPanelTagHeight", "tempoTrackVisible",
    "midiControllerHeight", "midiVelocityHeight", "stepVelocityHeight", "stepVelocityVisible",
    "showTaggedTracks", "minimalTransportBar"
};

void EditViewState::stripViewOnlyAttributes (juce::XmlElement& e)
{
    // Removing an attribute that the element lacks does nothing, so incomplete elements can be
    // passed.
    for (auto* name : viewOnlyAttributes)
        e.removeAttribute (name);
}

bool EditViewState::isViewOnlyAttribute (const juce::Identifier& name)
{
    for (auto* n : viewOnlyAttributes)
        if (name.toString() == n)
            return true;

    return false;
}

} // namespace fervaline_engine
