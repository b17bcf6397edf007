#include "model/ShortcutReader.h"

// Reads nothing yet: every shortcut is reported as one that could not be read, so that
// the panel shows its stand-in.
ShortcutLook ShortcutReader::Read(const LookRequest&)
{
    ShortcutLook look;
    look.Failed = true;
    return look;
}
