/*
 * Forwards to the Forms string-list loader, passing its arguments and result unchanged.
 */
#include "model/FormsUtil.h"

bool LoadStringsFromResource(HINSTANCE instance, const std::wstring& name, Forms::Encoding encoding,
                             Forms::StringList& list)
{
    return Forms::LoadStringListFromResource(instance, name, encoding, list);
}
