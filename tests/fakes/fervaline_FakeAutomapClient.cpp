// A stand-in for the mapping server's client library, built as a shared object that the Automap
// surface's tests name in "automapClientLibrary". It records every connection operation as a
// line ("<client> <op> <args>") and lets a test play the server through the clients it was given.
// Ticks (operation 1) are counted, not recorded.

#include "../../fervaline_engine/control_surfaces/fervaline_AutomapInterface.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
    int version = 10;
    bool createFails = false;
    std::string log;
    int ticks = 0;
    std::vector<Automap::Client*> clients;      // index is the connection's number; null once gone

    std::string guidText (const Automap::Guid& g)
    {
        char s[40];
        std::snprintf (s, sizeof (s), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                       g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                       g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
        return s;
    }

    class RecordingConnection  : public Automap::Connection
    {
    public:
        explicit RecordingConnection (int n) : number (n) {}
        ~RecordingConnection() override     { record ("destroyed"); clients[(size_t) number] = nullptr; }

        void initialise() override                          { record ("op0"); }
        void tick() override                                { ++ticks; }
        void paramChanged (int i, bool fromServer) override { record ("op2 " + std::to_string (i) + (fromServer ? " 1" : " 0")); }

        void stateChanged (int kind, float value) override
        {
            char s[64];
            std::snprintf (s, sizeof (s), "op3 %d %.2f", kind, (double) value);
            record (s);
        }

        void paramListChanged() override                    { record ("op5"); }
        void save (Automap::Guid g) override                { record ("op6 " + guidText (g)); }
        void load (Automap::Guid g) override                { record ("op7 " + guidText (g)); }
        void takeFocus() override                           { record ("op19"); }

        void unused4() override  {}  void unused8() override  {}  void unused9() override  {}
        void unused10() override {}  void unused11() override {}  void unused12() override {}
        void unused13() override {}  void unused14() override {}  void unused15() override {}
        void unused16() override {}  void unused17() override {}  void unused18() override {}
        void unused20() override {}  void unused21() override {}  void unused22() override {}
        void unused23() override {}  void unused24() override {}  void unused25() override {}
        void unused26() override {}  void unused27() override {}  void unused28() override {}
        void unused29() override {}

    private:
        int number;

        void record (const std::string& what)   { log += std::to_string (number) + " " + what + "\n"; }
    };
}

FAKE_EXPORT int DLLGetVersion()                         { return version; }

FAKE_EXPORT Automap::Connection* DLLCreate (Automap::Client* client)
{
    if (createFails || client == nullptr)
        return nullptr;

    clients.push_back (client);
    return new RecordingConnection ((int) clients.size() - 1);
}

FAKE_EXPORT void DLLDestroy (Automap::Connection* c)    { delete c; }

// What the tests use to set the fake up and to read it back.
FAKE_EXPORT void FakeAutomap_reset (int newVersion, int failCreate)
{
    version = newVersion;
    createFails = failCreate != 0;
    log.clear();
    ticks = 0;
}

FAKE_EXPORT const char* FakeAutomap_log()               { return log.c_str(); }
FAKE_EXPORT void FakeAutomap_clearLog()                 { log.clear(); }
FAKE_EXPORT int FakeAutomap_ticks()                     { return ticks; }
FAKE_EXPORT int FakeAutomap_numClients()                { return (int) clients.size(); }

FAKE_EXPORT Automap::Client* FakeAutomap_client (int n)
{
    return n >= 0 && n < (int) clients.size() ? clients[(size_t) n] : nullptr;
}
