#pragma once

#include <cstddef>

namespace fervaline_engine::PatchNamesArchive
{
    /** The program-name archive compiled into the engine: a zip of one program-set file per
        device, made at build time from the files in fervaline_engine/midi/patchnames. A zero byte
        follows the data; the size leaves it out. */
    const unsigned char* getData() noexcept;
    std::size_t getSize() noexcept;
}
