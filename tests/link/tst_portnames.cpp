// Port names: the Windows device prefix and the Linux COM-name mapping.
#include "portnames.h"

#include <QtTest>

// Data-driven tests of the PortNames helpers; each *_data slot fills the table that its partner
// slot reads back with QFETCH.
class TestPortNames : public QObject
{
    Q_OBJECT

private slots:
    void windowsDeviceName_data();
    void windowsDeviceName();
    void linuxDefault_data();
    void linuxDefault();
    void portsFolderFollowsConfigHome();
    void mappedEntryWins_data();
    void mappedEntryWins();
};

void TestPortNames::windowsDeviceName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");

    QTest::newRow("COM1") << "COM1"
                          << "COM1";
    QTest::newRow("COM9") << "COM9"
                          << "COM9";
    QTest::newRow("COM10") << "COM10"
                           << "\\\\.\\COM10";
    QTest::newRow("COM250") << "COM250"
                            << "\\\\.\\COM250";
}

void TestPortNames::windowsDeviceName()
{
    QFETCH(QString, name);
    QFETCH(QString, device);

    // A copy is kept so that the second QCOMPARE proves windowsDeviceName leaves its argument
    // untouched.
    const QString original = name;
    QCOMPARE(PortNames::windowsDeviceName(name), device);
    QCOMPARE(name, original);
}

void TestPortNames::linuxDefault_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device");

    // Each block of 32 numbers maps to one device family with a zero-based index; for example
    // COM33 gives 33 - 32 - 1 = 0, so /dev/ttyUSB0, and COM65 gives ttyACM0. From COM97 upward no
    // default exists, so an empty string is expected.
    QTest::newRow("COM1") << "COM1" << 1 << "/dev/ttyS0";
    QTest::newRow("COM32") << "COM32" << 32 << "/dev/ttyS31";
    QTest::newRow("COM33") << "COM33" << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64") << "COM64" << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65") << "COM65" << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96") << "COM96" << 96 << "/dev/ttyACM31";
    QTest::newRow("COM97") << "COM97" << 97 << "";
    QTest::newRow("COM250") << "COM250" << 250 << "";
    // comNumber must reject these names with 0: zero itself, a leading zero, a sign, lower case,
    // no digits, an empty name or a Linux device name.
    QTest::newRow("COM0") << "COM0" << 0 << "";
    QTest::newRow("COM03") << "COM03" << 0 << "";
    QTest::newRow("COM+3") << "COM+3" << 0 << "";
    QTest::newRow("com3") << "com3" << 0 << "";
    QTest::newRow("COM") << "COM" << 0 << "";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("ttyUSB0") << "ttyUSB0" << 0 << "";
}

void TestPortNames::linuxDefault()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, device);

    QCOMPARE(PortNames::comNumber(name), number);
    QCOMPARE(PortNames::defaultLinuxDevice(name), device);
}

void TestPortNames::portsFolderFollowsConfigHome()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The config home points at a throwaway folder so that portsFolder can be checked against a
    // known path. The variable stays set for the rest of this process.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCOMPARE(PortNames::portsFolder(), home.path() + "/Morvantic Inc./ports");
#ifndef Q_OS_WIN
    QVERIFY(QDir().mkpath(PortNames::portsFolder()));
    QVERIFY(QFile::link("/dev/null", PortNames::portsFolder() + "/COM3"));
    QCOMPARE(PortNames::systemDevice("COM3"), PortNames::portsFolder() + "/COM3");
    QCOMPARE(PortNames::systemDevice("COM4"), QString("/dev/ttyS3"));
#endif
}

void TestPortNames::mappedEntryWins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // "@" stands for the ports folder

    // A link is chosen even when its number lies outside the default ranges or its target is
    // missing. Names without a link fall back to the default table, and a name with a path or with
    // lower-case letters gets nothing.
    QTest::newRow("linked COM3") << "COM3"
                                 << "@/COM3";
    QTest::newRow("linked COM150, outside the default ranges") << "COM150"
                                                               << "@/COM150";
    QTest::newRow("dangling link still chosen") << "COM5"
                                                << "@/COM5";
    QTest::newRow("unlinked COM4") << "COM4"
                                   << "/dev/ttyS3";
    QTest::newRow("unlinked COM200") << "COM200"
                                     << "";
    QTest::newRow("name with a path") << "../COM3"
                                      << "";
    QTest::newRow("same letters, other case") << "com3"
                                              << "";
}

void TestPortNames::mappedEntryWins()
{
    QFETCH(QString, name);
    QFETCH(QString, device);

    // A private ports folder is built with links for COM3 and COM150 and a link COM5 whose target
    // does not exist. A plain file COM3 sits in the parent folder, so "../COM3" would reach a real
    // file if paths were followed; that row still expects an empty result.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString ports = folder.path() + "/ports";
    QVERIFY(QDir().mkpath(ports));
    QVERIFY(QFile::link("/dev/null", ports + "/COM3"));
    QVERIFY(QFile::link("/dev/null", ports + "/COM150"));
    QVERIFY(QFile::link(folder.path() + "/gone", ports + "/COM5"));
    QFile plain(folder.path() + "/COM3");
    QVERIFY(plain.open(QIODevice::WriteOnly));

    // Each "@" in the expected device is replaced with this run's ports path before the
    // comparison.
    device.replace("@", ports);
    QCOMPARE(PortNames::linuxDevice(name, ports), device);
}

QTEST_MAIN(TestPortNames)

#include "tst_portnames.moc"
