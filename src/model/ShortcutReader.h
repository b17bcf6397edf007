#pragma once
// Reads what the panel shows of one shortcut. Made and used on one thread with a COM
// single-threaded apartment.

#include "model/ShortcutLook.h"

class ShortcutReader {
public:
    ShortcutLook Read(const LookRequest& request);
};
