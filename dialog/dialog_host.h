#pragma once
// What a front end must implement for the dialog layer (CZN62Dlg), besides
// DialogAccess (the controls by identifier) and MonitorTimer (a timer whose
// ticks arrive on the dialog's thread, also while a message box is open):
// the few things only a window system can do. Everything that decides what
// happens (command map, enable states, Open/Close/Exit, the monitor, the
// wording of messages) is in the layer; a host only carries it out.
//
// A front end:
//  - builds the widgets from template 102 and implements DialogAccess on them,
//  - implements MonitorTimer and this interface,
//  - constructs CZN62Dlg over the three, calls OnInitDialog() once the
//    controls exist, hands every command identifier (buttons, Enter as 1,
//    Escape and close requests as 2) to OnCommand(), every monitor timer
//    tick to OnTimer(), calls OnPortListOpening() just before the port box's
//    list drops down and OnDestroy() when its window goes away.
#include <string>
#include <string_view>
#include <vector>

#include "platform/port_list.h"

namespace zn84 {

// Where every host keeps the remembered port, per user: Qt's settings of
// this organisation and application (~/.config/zn84/zn84-duze.conf) and,
// on Windows, the registry key Qt's settings would use there
// (HKEY_CURRENT_USER\Software\zn84\zn84-duze), the port under `value`
// and the USB adapter that was behind it under `adapterValue`.
struct PortMemoryNames {
    std::string_view organization;
    std::string_view application;
    std::string_view value;
    std::string_view adapterValue;
};
inline constexpr PortMemoryNames kPortMemory{"zn84", "zn84-duze", "port", "adapter"};

class DialogHost {
  public:
    virtual ~DialogHost() = default;

    // The application message box, owned by the dialog: `text` (lines end in
    // "\n"), the program's name without extension as caption, an OK button,
    // the exclamation icon. Returns once the user has closed it.
    virtual void ShowMessage(std::string_view text) = 0;

    // The same box with OK and Cancel, Cancel the default (Enter and Escape
    // both cancel). True only when the user chose OK.
    virtual bool AskOkCancel(std::string_view text) = 0;

    // Ends the modal dialog with the cancel result. Must not come back into
    // the layer's Exit command.
    virtual void EndDialog() = 0;

    // The wait cursor over the whole application on or off. Calls come in
    // pairs, on before off; a message box shown while it is on should show
    // the ordinary pointer over itself.
    virtual void SetWaitCursor(bool on) = 0;

    // Replaces what follows the template's own items (COM1 ... COM20) in the
    // port box's list (control 1001) with `items`, in this order, leaving
    // the box's text as the user left it. Texts are UTF-8.
    virtual void SetPortItems(const std::vector<std::string>& items) = 0;

    // The ports present on the machine right now, as port-box items (a name
    // the box's "(" rule turns back into the port, a note after it). Every
    // front end takes the system's list as it is; tests put their own.
    virtual std::vector<std::string> PresentPortItems();

    // The same ports with what the system knows of each (the port box's
    // items are made from them); the layer asks at Open and at start to
    // follow a USB adapter that came back under another name.
    virtual std::vector<platform::PresentPort> PresentPorts();

    // The port box's text of the last successful Open, kept per user
    // between runs (QSettings on Linux, the registry on Windows, both named
    // by kPortMemory below); empty when nothing is kept. A host that keeps
    // nothing leaves both as they are.
    virtual std::string LoadRememberedPort() { return {}; }
    virtual void SaveRememberedPort(const std::string& /*boxText*/) {}

    // Beside the port, the USB adapter that was behind it at that Open (see
    // dialog/remembered_adapter.h), kept and dropped the same way; empty
    // when it was no adapter with a serial number.
    virtual std::string LoadRememberedAdapter() { return {}; }
    virtual void SaveRememberedAdapter(const std::string& /*adapter*/) {}

    // One line about something the user need not be told (a snapshot that
    // could not be kept): standard error here; a host without one may keep
    // it for a debugger or drop it. Never a box.
    virtual void NoteQuietly(std::string_view line);
};

}  // namespace zn84
