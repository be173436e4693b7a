// zn84-duze for Windows: the dialog and nothing else.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include "win32/main_dialog_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    zn84::win32::MainDialog dialog;
    dialog.Run(instance);  // ends only through Exit; its result is not needed
    return 0;
}
