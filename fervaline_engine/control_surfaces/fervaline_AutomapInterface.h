#pragma once

// Kept free of the toolkit: the fake client library builds from it alone.
#include <cstdint>

//==============================================================================
/**
    The parameter-mapping server's client interface, as our own C++ classes. A client library
    built with the same compiler implements Connection and calls Client back; the slot numbers
    in the comments are the order the server knows them by.
*/
namespace Automap
{
    /** A 16-byte identity; its text form is "{8-4-4-4-12}" in upper-case hex, 38 characters. */
    struct Guid
    {
        std::uint32_t data1 = 0;
        std::uint16_t data2 = 0, data3 = 0;
        std::uint8_t data4[8] = {};
    };

    /** What GetParamInfo fills: 48 bytes. */
    struct ParamInfo
    {
        char name[32];
        std::int32_t keptByCaller;       // left as the caller set it
        std::int32_t reserved;           // always 0
        std::int32_t resolution;
        std::int32_t one;                // always 1
    };

    static_assert (sizeof (Guid) == 16 && sizeof (ParamInfo) == 48);

    /** State kinds of Connection::stateChanged. */
    enum StateKind { playState = 0, recordState = 2, tempoState = 6 };

    class Connection;

    //==============================================================================
    /** The callbacks a client answers (slots 0 .. 21; 0 is the destructor). Text answers go into
        32-byte buffers as UTF-8. */
    class Client
    {
    public:
        virtual ~Client() = default;                                            // 0
        virtual void GetName (char*) = 0;                                       // 1
        virtual void GetManufacturer (char*) = 0;                               // 2
        virtual void GetType (char*) = 0;                                       // 3
        virtual Guid GetGuid() = 0;                                             // 4
        virtual void GetInstanceName (char*) = 0;                               // 5
        virtual void GetInstanceLabel (char*) = 0;                              // 6
        virtual void Slot7 (std::int32_t)                    {}                  // 7
        virtual int GetParamCount() = 0;                                        // 8
        virtual bool GetParamInfo (int index, ParamInfo*) = 0;                  // 9
        virtual float GetParamValue (int index, char* text) = 0;                // 10
        virtual void SetParamValue (int index, float value) = 0;                // 11
        virtual int GetPresetCount() = 0;                                       // 12
        virtual int GetCurrentPreset (char* name) = 0;                          // 13
        virtual void SetCurrentPreset (int index) = 0;                          // 14
        virtual bool Slot15 (std::int32_t)                   { return true; }    // 15
        virtual void OnTransport (int kind, float value) = 0;                   // 16
        virtual Connection* GetConnection() = 0;                                // 17
        virtual int Slot18()                                { return 0; }       // 18
        virtual int Slot19()                                { return 5; }       // 19
        virtual void Slot20 (std::int32_t, std::int32_t)      {}                  // 20
        virtual int Slot21 (std::int32_t)                    { return 0; }       // 21
    };

    //==============================================================================
    /** What the library made for one client: 31 operations, the last its destructor. Only
        0, 1, 2, 3, 5, 6, 7 and 19 are called. */
    class Connection
    {
    public:
        virtual void initialise() = 0;                                          // 0
        virtual void tick() = 0;                                                // 1, every 50 ms
        virtual void paramChanged (int index, bool fromServer) = 0;             // 2
        virtual void stateChanged (int kind, float value) = 0;                  // 3
        virtual void unused4() = 0;
        virtual void paramListChanged() = 0;                                    // 5
        virtual void save (Guid) = 0;                                           // 6
        virtual void load (Guid) = 0;                                           // 7
        virtual void unused8() = 0;
        virtual void unused9() = 0;
        virtual void unused10() = 0;
        virtual void unused11() = 0;
        virtual void unused12() = 0;
        virtual void unused13() = 0;
        virtual void unused14() = 0;
        virtual void unused15() = 0;
        virtual void unused16() = 0;
        virtual void unused17() = 0;
        virtual void unused18() = 0;
        virtual void takeFocus() = 0;                                           // 19
        virtual void unused20() = 0;
        virtual void unused21() = 0;
        virtual void unused22() = 0;
        virtual void unused23() = 0;
        virtual void unused24() = 0;
        virtual void unused25() = 0;
        virtual void unused26() = 0;
        virtual void unused27() = 0;
        virtual void unused28() = 0;
        virtual void unused29() = 0;
        virtual ~Connection() = default;                                        // 30
    };

    /** The library's three exports. */
    using GetVersionFunction = int (*)();
    using CreateFunction     = Connection* (*) (Client*);
    using DestroyFunction    = void (*) (Connection*);
}

