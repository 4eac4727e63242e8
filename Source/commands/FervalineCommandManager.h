#pragma once

// The command classes live in ui/macros; this path stays for code written before the move.
#include "../ui/macros/FervalineCommandManager.h"
