#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_test
{

//==============================================================================
/**
    The text of a small Edit for control-surface tests: audio tracks, each with a
    volume-and-pan plug-in unless asked otherwise, named "Track 1", "Track 2", ... unless given
    names, and optionally a folder track, hidden tracks and markers. Ids are "1234/<n>" in
    order (tracks from 1, the folder 900, the marker track 950), so tests find them by id.

        SurfaceTestEdit().withTracks (10).withMarkers ({ "Verse", "Chorus" }).toXml()
*/
struct SurfaceTestEdit
{
    SurfaceTestEdit& withTracks (int n)                     { numTracks = n; return *this; }
    SurfaceTestEdit& withNames (juce::StringArray n)        { names = std::move (n); numTracks = juce::jmax (numTracks, names.size()); return *this; }
    SurfaceTestEdit& withoutVolumePlugins()                 { volumePlugins = false; return *this; }
    SurfaceTestEdit& withHiddenTrack (int index)            { hidden.add (index); return *this; }
    SurfaceTestEdit& withFolder (bool withVca = true)       { folder = true; folderVca = withVca; return *this; }
    SurfaceTestEdit& withMarkers (juce::StringArray m)      { markers = std::move (m); return *this; }
    SurfaceTestEdit& withExtraTrackXml (juce::String x)     { extra = std::move (x); return *this; }

    juce::String toXml() const
    {
        juce::String xml ("<EDIT>");

        for (int i = 0; i < numTracks; ++i)
        {
            auto name = i < names.size() ? names[i] : "Track " + juce::String (i + 1);
            xml << "<TRACK mediaId=\"1234/" << (i + 1) << "\" name=\"" << name
                << "\"" << (hidden.contains (i) ? " hidden=\"1\"" : "") << ">"
                << (volumePlugins ? "<FILTER type=\"volume\"/>" : "") << "</TRACK>";
        }

        if (folder)
            xml << "<FOLDERTRACK name=\"Folder\" mediaId=\"1234/900\">" << (folderVca ? "<FILTER type=\"vca\"/>" : "")
                << "</FOLDERTRACK>";

        if (! markers.isEmpty())
        {
            xml << "<MARKERTRACK mediaId=\"1234/950\">";

            for (int i = 0; i < markers.size(); ++i)
                xml << "<CLIP type=\"marker\" name=\"" << markers[i] << "\" start=\"" << (i * 2) << "\" length=\"1\" markerId=\""
                    << (i + 1) << "\"/>";

            xml << "</MARKERTRACK>";
        }

        return xml + extra + "</EDIT>";
    }

    int numTracks = 0;
    juce::StringArray names, markers;
    juce::Array<int> hidden;
    bool volumePlugins = true, folder = false, folderVca = true;
    juce::String extra;
};

} // namespace fervaline_test
