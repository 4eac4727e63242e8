#pragma once

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace fervaline_bench
{

constexpr int numTracks = 100, clipsPerTrack = 200, projectNumber = 0x1234;

/** A generated Edit of audio tracks of wave clips (by default 100 tracks of 200 clips), saved
    once by the Edit itself in a scratch folder (never under the user's own folders). Shared by the
    benchmarks that measure work on a big Edit; made and used on the message thread. */
struct BigEdit
{
    explicit BigEdit (const juce::String& folderName = "fervaline_bench_editfile",
                      int tracks = numTracks, int clipsOnEachTrack = clipsPerTrack)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (folderName, {})),
          numClips (tracks * clipsOnEachTrack)
    {
        folder.createDirectory();
        ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);

        juce::XmlElement root ("EDIT");
        juce::Random r (4321);
        int nextId = 100;

        for (int t = 0; t < tracks; ++t)
        {
            auto* track = root.createNewChildElement ("TRACK");
            track->setAttribute ("mediaId", fervaline_engine::ProjectItemID (nextId++, projectNumber).toString());
            track->setAttribute ("name", "Track " + juce::String (t + 1));
            track->setAttribute ("colour", "ff" + juce::String::toHexString (r.nextInt (0xffffff)));

            for (int c = 0; c < clipsOnEachTrack; ++c)
            {
                auto* clip = track->createNewChildElement ("CLIP");
                clip->setAttribute ("type", "wave");
                clip->setAttribute ("name", "Take " + juce::String (c + 1));
                clip->setAttribute ("start", c * 4.0 + r.nextDouble());
                clip->setAttribute ("length", 1.0 + r.nextDouble() * 2.0);
                clip->setAttribute ("offset", r.nextDouble());
                clip->setAttribute ("speed", 1.0);
                clip->setAttribute ("source", fervaline_engine::ProjectItemID (1 + r.nextInt (500), projectNumber).toString());
                clip->setAttribute ("mediaId", fervaline_engine::ProjectItemID (nextId++, projectNumber).toString());
                clip->setAttribute ("gain", r.nextDouble() * 6.0 - 3.0);
                clip->setAttribute ("fadeIn", 0.01);
                clip->setAttribute ("fadeOut", 0.02);
            }

            auto* volume = track->createNewChildElement ("FILTER");
            volume->setAttribute ("type", "volume");
            volume->setAttribute ("id", fervaline_engine::ProjectItemID (nextId++, projectNumber).toString());
            volume->setAttribute ("volume", 0.75);
            volume->setAttribute ("pan", 0.0);
        }

        root.writeTo (file);

        // Written once more by the Edit, so that the file is what a save gives.
        auto edit = open();
        edit->save (false, false, true, false);
        fileSize = file.getSize();
    }

    ~BigEdit()      { folder.deleteRecursively(); }

    std::unique_ptr<fervaline_engine::Edit> open() const
    {
        return std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1, fervaline_engine::ProjectItemID (77, projectNumber), file);
    }

    juce::File folder;
    juce::File file { folder.getChildFile ("Big.fervalineedit") };
    juce::int64 fileSize = 0;
    int numClips = 0;
};

} // namespace fervaline_bench
