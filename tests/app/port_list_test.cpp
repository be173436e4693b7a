// The ports present on the machine as port-box items: what an item reads,
// and that the port box's "(" rule turns every item back into its device.
#include "app/port_list.h"

#include <QtTest>

#include "link/comm_port.h"
#include "platform/serial_port.h"

namespace {

// What Open will use for the port box holding `item`.
QString DeviceOf(const QString& item) {
    // The port box's own text rule cuts the item back to a port name, and the platform maps that
    // name to the device Open would use. The rows below expect "/dev/ttyUSB0(FT232R USB UART,
    // A50285BI)" to come back as "/dev/ttyUSB0".
    const std::string name = zn84::PortNameFromBoxText(item.toStdString());
    return QString::fromStdString(platform::DeviceNameForPort(name));
}

}  // namespace

class PortListTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row is one port, given as device, product, maker and serial, with the item it must read
    // as. The rows cover these cases: an empty maker is left out, a maker equal to the product in
    // any case is dropped, line breaks and padding collapse to single spaces, and a port with
    // nothing known reads as its bare device.
    void itemNamesTheDeviceAndDescribesIt_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("item");
        QTest::newRow("USB adapter, maker unknown")
            << "/dev/ttyUSB0" << "FT232R USB UART" << "" << "A50285BI"
            << "/dev/ttyUSB0(FT232R USB UART, A50285BI)";
        QTest::newRow("everything known")
            << "/dev/ttyUSB1" << "CP2102 USB to UART Bridge Controller" << "Silicon Labs"
            << "0001" << "/dev/ttyUSB1(CP2102 USB to UART Bridge Controller, Silicon Labs, 0001)";
        QTest::newRow("maker repeats the product")
            << "/dev/ttyACM0" << "Arduino Uno" << "arduino uno" << "" << "/dev/ttyACM0(Arduino Uno)";
        QTest::newRow("line breaks and padding in descriptors")
            << "/dev/ttyACM1" << "  Pico\nboard\t" << "" << " E66 " << "/dev/ttyACM1(Pico board, E66)";
        // The description's own brackets must not move the cut: DeviceOf still has to give
        // "/dev/ttyUSB2".
        QTest::newRow("brackets in the description")
            << "/dev/ttyUSB2" << "USB-Serial (CH340)" << "" << ""
            << "/dev/ttyUSB2(USB-Serial (CH340))";
        QTest::newRow("on-board port, nothing known") << "/dev/ttyS4" << "" << "" << ""
                                                      << "/dev/ttyS4";
    }
    void itemNamesTheDeviceAndDescribesIt() {
        QFETCH(QString, device);
        QFETCH(QString, product);
        QFETCH(QString, maker);
        QFETCH(QString, serial);
        QFETCH(QString, item);
        // The braces fill the port in the same order as the columns.
        const QString text = zn84::PortItemText({device, product, maker, serial});
        QCOMPARE(text, item);
        // The round trip must hold for every row, so whatever an item shows, the box can still
        // open its port.
        QCOMPARE(DeviceOf(text), device);
    }

    // Within one kind of device the number decides, so ttyUSB2 comes before ttyUSB10. A device
    // holding "(" is dropped, since the box's rule would cut it short, and so is a port with no
    // device.
    void itemsComeInDeviceOrderAndOnlyIfNameable() {
        const QStringList items = zn84::PortItems({
            {"/dev/ttyUSB10", "", "", ""},
            {"/dev/ttyS0", "", "", ""},
            {"/dev/ttyUSB2", "FT232R USB UART", "", ""},
            {"/dev/odd(port)", "cannot be named in the box", "", ""},
            {"", "no device", "", ""},
            {"/dev/ttyACM0", "", "", ""},
        });
        QCOMPARE(items, (QStringList{"/dev/ttyACM0", "/dev/ttyS0",
                                     "/dev/ttyUSB2(FT232R USB UART)", "/dev/ttyUSB10"}));
    }

    // What this machine has is unknown; whatever it is must be usable.
    void portsOfThisMachineAreItemsThePortBoxCanOpen() {
        const QList<zn84::PresentPort> ports = zn84::PresentSerialPorts();
        const QStringList items = zn84::PortItems(ports);
        qInfo() << "ports found:" << items;
        for (const QString& item : items) {
            // Each item must stay on one line, name a path, and lead back to a port that is
            // present. A machine with no ports passes with an empty list.
            QVERIFY2(!item.contains(u'\n'), qPrintable(item));
            QVERIFY2(item.startsWith(u'/'), qPrintable(item));
            const QString device = DeviceOf(item);
            QVERIFY2(std::any_of(ports.begin(), ports.end(),
                                 [&](const zn84::PresentPort& p) { return p.device == device; }),
                     qPrintable(item));
        }
    }
};

// The test runs without a display, since only text is checked.
QTEST_GUILESS_MAIN(PortListTest)
#include "port_list_test.moc"
