#pragma once
// The serial ports present on the machine, as items of the port box's list
// after the template's COM1 ... COM20. Each item is the device path followed
// by a note in parentheses with no blank between, so that the port box's "("
// rule (PortNameFromBoxText) turns the item back into the path:
// "/dev/ttyUSB0(FT232R USB UART, FTDI, A50285BI)".
#include <QList>
#include <QString>
#include <QStringList>

namespace zn84 {

// What the system tells about one port; empty where it knows nothing.
struct PresentPort {
    QString device;  // what the port box needs to open it: /dev/ttyUSB0, or COM5 on Windows
    QString product;
    QString maker;
    QString serialNumber;
};

// The list item for `port`. The note holds product, maker and serial number
// in that order, each once; with none known the item is the path alone.
QString PortItemText(const PresentPort& port);

// The items for `ports`, in device order with numbers compared as numbers
// (ttyUSB2 before ttyUSB10). A port whose own name holds a "(" is left out:
// the port box could not name it.
QStringList PortItems(QList<PresentPort> ports);

// The serial ports on this machine right now: USB adapters (ttyUSB*,
// ttyACM*) and the on-board ports that really exist.
QList<PresentPort> PresentSerialPorts();

}  // namespace zn84
