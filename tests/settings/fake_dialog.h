#pragma once
// The tests drive the settings code through the same in-memory dialog that
// zn84ctl uses; the old name stays for the code that still says it.
#include "settings/memory_dialog.h"

namespace zn84::test {

using FakeDialog = MemoryDialog;

}  // namespace zn84::test
