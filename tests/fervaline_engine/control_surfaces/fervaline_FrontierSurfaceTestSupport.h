#pragma once

#include "fervaline_ControlSurfaceTestSupport.h"

#include <string>

namespace fervaline_test
{

/** A Tranzport or AlphaTrack in a controller of its own on the loopback ports "Keys" (its
    input) and "Lights" (its output), over an Edit that the application names current. What
    the port received is read back with takeSent, which also plays the display messages onto
    `shown`, the characters the unit's display holds. */
class FrontierSurfaceTest  : public ControlSurfaceTest
{
protected:
    void TearDown() override
    {
        services.setActiveEdit (nullptr);
        ControlSurfaceTest::TearDown();
    }

    template <typename SurfaceType>
    SurfaceType& startSurface (const juce::String& editXml)
    {
        openSurfaceEdit (editXml);
        services.setActiveEdit (edit.get());
        auto* c = manager->addController (std::make_unique<SurfaceType> (*manager));
        c->setBackChannelDevice ("Lights");
        c->setMidiInputDevice ("Keys");
        shown.assign ((size_t) SurfaceType::displayLength, ' ');
        return *dynamic_cast<SurfaceType*> (c->getSurface());
    }

    static juce::MidiMessage bytes (std::initializer_list<juce::uint8> b)
    {
        std::vector<juce::uint8> v (b);
        return juce::MidiMessage (v.data(), (int) v.size());
    }

    static juce::String hexOf (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }

    static juce::String hexOf (const std::vector<juce::uint8>& b)
    {
        return juce::String::toHexString (b.data(), (int) b.size());
    }

    /** The display message's hex for the text at the position. */
    static juce::String displayHex (int product, int position, const juce::String& text)
    {
        return "f0 00 01 40 " + juce::String::toHexString (product).paddedLeft ('0', 2) + " 00 "
                 + juce::String::toHexString (position).paddedLeft ('0', 2) + " "
                 + juce::String::toHexString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()) + " f7";
    }

    /** Everything "Lights" got since the last call, as hex; the display messages among it are
        played onto `shown`. */
    juce::StringArray takeSent()
    {
        juce::StringArray hex;

        for (auto& m : ports.getSentMessages ("Lights"))
        {
            hex.add (hexOf (m));
            const auto* d = m.getRawData();
            const int n = m.getRawDataSize();

            if (n >= 8 && d[0] == 0xf0 && d[1] == 0x00 && d[2] == 0x01 && d[3] == 0x40 && d[5] == 0x00)
                for (int i = 7; i < n - 1 && d[6] + i - 7 < (int) shown.size(); ++i)
                    shown[(size_t) (d[6] + i - 7)] = (char) d[i];
        }

        ports.clearSentMessages();
        return hex;
    }

    juce::String shownLine (int line, int length) const
    {
        return juce::String (shown.substr ((size_t) (line * length), (size_t) length));
    }

    std::string shown;
};

} // namespace fervaline_test
