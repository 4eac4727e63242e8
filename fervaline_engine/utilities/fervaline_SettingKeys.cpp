/*
 * Flattens the settings table into plain rows by expanding its two list macros again with
 * row-building macros, so an entry added to either list gets its row here too.
 */
#include "fervaline_SettingKeys.h"

namespace fervaline_engine
{

std::vector<SettingKeys::Row> SettingKeys::getAllRows()
{
    std::vector<Row> rows;

   // The parameters are not named like the members they reach.
   #define FERVALINE_ADD_KEY_ROW(storeName, id, keyText, fallback) \
        rows.push_back ({ SettingStore::storeName, id.name, {}, id.defaultValue, false });

   #define FERVALINE_ADD_FAMILY_ROW(storeName, id, prefixText, suffixText, fallback) \
        rows.push_back ({ SettingStore::storeName, id.prefix, id.suffix, id.defaultValue, true });

    // Names and defaults come from the declared key objects; the text and fallback arguments go
    // unused.
    FERVALINE_SETTING_KEYS (FERVALINE_ADD_KEY_ROW)
    FERVALINE_SETTING_KEY_FAMILIES (FERVALINE_ADD_FAMILY_ROW)

   #undef FERVALINE_ADD_KEY_ROW
   #undef FERVALINE_ADD_FAMILY_ROW

    return rows;
}

} // namespace fervaline_engine
