/*
 * Converts identifiers and short texts for the Automap interface, and loads its client library.
 * open() checks the path, then the library's version, then its create function, and reports the
 * stage that failed through error. Connections are made and destroyed through the function
 * pointers found there and are not tracked, so each must be destroyed before the
 * AutomapClientLibrary object, whose destructor closes the library.
 */
#include "fervaline_AutomapClientLibrary.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_SettingKeys.h"

#include <filesystem>

namespace fervaline_engine
{

bool AutomapText::areEqual (const Automap::Guid& a, const Automap::Guid& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (Automap::Guid)) == 0;
}

juce::String AutomapText::toString (const Automap::Guid& g)
{
    // Writes groups of 8-4-4-4-12 digits, 38 characters with dashes and braces, which parseGuid
    // reads back. Each field is padded because toHexString drops leading zeros: a data2 of 0x2A
    // becomes 002A.
    juce::String s ("{");
    s << juce::String::toHexString ((juce::int64) g.data1).paddedLeft ('0', 8) << "-"
      << juce::String::toHexString ((int) g.data2).paddedLeft ('0', 4) << "-"
      << juce::String::toHexString ((int) g.data3).paddedLeft ('0', 4) << "-";

    for (int i = 0; i < 8; ++i)
    {
        if (i == 2)
            s << "-";

        s << juce::String::toHexString ((int) g.data4[i]).paddedLeft ('0', 2);
    }

    return s.toUpperCase() + "}";
}

// Malformed text gives a default Guid rather than an error; hex digits of either case are
// accepted.
Automap::Guid AutomapText::parseGuid (const juce::String& text)
{
    // Dashes at 9, 14, 19 and 24, braces around, hex digits everywhere else.
    if (text.length() != 38 || text[0] != '{' || text[37] != '}')
        return {};

    juce::String digits;

    for (int i = 1; i < 37; ++i)
    {
        auto c = text[i];
        const bool dash = (i == 9 || i == 14 || i == 19 || i == 24);

        // One comparison refuses both a dash in the wrong place and another character where a dash
        // belongs.
        if (dash != (c == '-'))
            return {};

        if (! dash)
        {
            if (! juce::CharacterFunctions::isLetterOrDigit (c) || juce::CharacterFunctions::getHexDigitValue (c) < 0)
                return {};

            digits << juce::String::charToString (c);
        }
    }

    // Offsets count in the 32 digits left without the dashes: data1 from 0, data2 from 8, data3
    // from 12, then two per byte of data4, so data4[3] comes from digits 22 and 23.
    auto hex = [&digits] (int start, int length) { return (juce::uint32) digits.substring (start, start + length).getHexValue64(); };

    Automap::Guid g;
    g.data1 = hex (0, 8);
    g.data2 = (juce::uint16) hex (8, 4);
    g.data3 = (juce::uint16) hex (12, 4);

    for (int i = 0; i < 8; ++i)
        g.data4[i] = (juce::uint8) hex (16 + 2 * i, 2);

    return g;
}

Automap::Guid AutomapText::createRandomGuid()
{
    juce::Uuid uuid;
    Automap::Guid g;
    auto* raw = uuid.getRawData();
    // Read as big-endian so that toString prints the raw bytes in their own order on any machine:
    // 12 34 56 78 becomes 12345678.
    g.data1 = juce::ByteOrder::bigEndianInt (raw);
    g.data2 = juce::ByteOrder::bigEndianShort (raw + 4);
    g.data3 = juce::ByteOrder::bigEndianShort (raw + 6);
    std::memcpy (g.data4, raw + 8, 8);
    return g;
}

// The buffer must hold at least 32 bytes, as its size is not passed. Text is cut at a whole
// character: with 30 bytes used, a two-byte character would need 33 with the terminator, so the
// text ends before it.
void AutomapText::write (char* buffer, const juce::String& text) noexcept
{
    if (buffer == nullptr)
        return;

    constexpr size_t capacity = 32;
    size_t used = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto size = juce::CharPointer_UTF8::getBytesRequiredFor (*p);

        if (used + size + 1 > capacity)
            break;

        juce::CharPointer_UTF8 out (buffer + used);
        out.write (*p);
        used += size;
    }

    buffer[used] = 0;
}

AutomapClientLibrary::~AutomapClientLibrary()
{
    library.close();
}

juce::String AutomapClientLibrary::getPathFromSettings()
{
    return GlobalFunctions::getSettingValue (SettingKeys::automapClientLibrary).toString();
}

std::unique_ptr<AutomapClientLibrary> AutomapClientLibrary::open (const juce::String& path, int& error)
{
    // Stands for every return up to the loading itself; the later stages set their own code.
    error = cannotLoad;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    // A symlink loop or a dangling link fails here as well as a folder does.
    std::error_code ec;

    if (! std::filesystem::is_regular_file (std::filesystem::path (path.toStdString()), ec) || ec)
        return {};

    std::unique_ptr<AutomapClientLibrary> lib (new AutomapClientLibrary());

    if (! lib->library.open (path))
        return {};

    auto getVersion = (Automap::GetVersionFunction) lib->library.getFunction ("DLLGetVersion");
    // A library without DLLGetVersion counts as version 0.
    const int version = getVersion != nullptr ? getVersion() : 0;

    // This test and the next let only the exact interfaceVersion through. On these returns lib's
    // destructor unloads the library again.
    if (version < interfaceVersion)
    {
        error = versionTooOld;
        return {};
    }

    if (version > interfaceVersion)
    {
        error = versionTooNew;
        return {};
    }

    lib->createFunction = (Automap::CreateFunction) lib->library.getFunction ("DLLCreate");
    lib->destroyFunction = (Automap::DestroyFunction) lib->library.getFunction ("DLLDestroy");

    // Only DLLCreate is required; without DLLDestroy, destroyConnection does nothing.
    if (lib->createFunction == nullptr)
    {
        error = cannotCreate;
        return {};
    }

    juce::Logger::writeToLog ("Automap client library loaded: " + path);
    error = none;
    return lib;
}

Automap::Connection* AutomapClientLibrary::createConnection (Automap::Client& client, int& error)
{
    auto* c = createFunction != nullptr ? createFunction (&client) : nullptr;
    error = c != nullptr ? none : cannotCreate;
    return c;
}

// Null is accepted, so the result of a failed createConnection can be passed without a test.
void AutomapClientLibrary::destroyConnection (Automap::Connection* c)
{
    if (c != nullptr && destroyFunction != nullptr)
        destroyFunction (c);
}

} // namespace fervaline_engine
