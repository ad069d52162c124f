// The window on a line with two transmitters: after the online test at one polling address,
// a write at the other address typed into the form reaches the transmitter there, never the
// one the operator moved away from.
#include "boxanswerer.h"
#include "simprocess.h"
#include "testconfig.h"
#include "windowchild.h"

#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Port name passed both to the simulator and to the stored earlier run, so the window and the
// simulator meet on the same line.
const QString Port = QStringLiteral("COM4");
// Compared exactly, so the leading space here and the trailing spaces in OnlineDone must match the
// window's texts character for character.
const QString Ready = QStringLiteral(" 准备就绪...");
const QString OnlineDone = QStringLiteral("仪表联机成功!              ");
const QByteArray AddressA = QByteArray::fromHex("110A00002A"); // polling address 3
const QByteArray AddressB = QByteArray::fromHex("110A00002B"); // polling address 5
// Millisecond limits for the QTRY waits below; going online gets far longer than a single write.
const int OnlineMs = 60000;
const int WriteMs = 15000;

} // namespace

// Each data row gets a fresh temporary config, box answerer and simulator from init, and all of
// them are torn down in cleanup.
class TestMultidrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeAtTypedAddress_data();
    void writeAtTypedAddress();

private:
    // Looks names up inside window, so it only works after the test body has created the window.
    template<typename T> T *child(const char *name) { return windowChild<T>(window, name); }
    QString status() { return child<QLabel>("label_Status")->text(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<SimProcess> sim;
    // Starts as nullptr so cleanup's delete does nothing when a row fails before creating the
    // window.
    MainWindow *window = nullptr;
};

void TestMultidrop::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    QVERIFY(TestConfig::isolate(dir->path()));
    // 1200 baud, odd parity, 1000 ms reply timeout, two transmissions per transaction.
    TestConfig::writeStore(TestConfig::earlierRun(Port, 1, 0));
    boxes.reset(new BoxAnswerer);
    sim.reset(new SimProcess);
    // The simulator answers at polling address 3 and gets a second device added at 5, so the line
    // carries two transmitters.
    QVERIFY2(sim->start(dir->path(), Port,
                 { QStringLiteral("--fast"), QStringLiteral("--address"), QStringLiteral("3"),
                     QStringLiteral("--add-device"), QStringLiteral("5:0x2B") }),
        qPrintable(sim->errorString()));
}

void TestMultidrop::cleanup()
{
    // Teardown runs in reverse order of creation; the temporary folder goes last because the
    // simulator was started in its path.
    delete window;
    window = nullptr;
    boxes.reset();
    // sim is still null if init failed before creating it, so stop is only called on a simulator
    // that exists.
    if (sim)
        QVERIFY2(sim->stop(), qPrintable(sim->errorString()));
    sim.reset();
    dir.reset();
}

void TestMultidrop::writeAtTypedAddress_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("stateKey"); // what the write changes in the transmitter
    QTest::addColumn<double>("before");

    // Each row names the button to press, the command it must send, the simulator state key it
    // changes and that key's starting value.
    QTest::newRow("调整零点") << "pushButton_MoveZero" << int(CmdSetLowerRange) << "zero" << 0.0;
    QTest::newRow("调整满点") << "pushButton_MoveFull" << int(CmdSetUpperRange) << "full" << 600.0;
}

void TestMultidrop::writeAtTypedAddress()
{
    QFETCH(QString, button);
    QFETCH(int, command);
    QFETCH(QString, stateKey);
    QFETCH(double, before);

    window = new MainWindow;
    // Message boxes the window opens are answered and recorded, and texts() lists every box seen
    // so far.
    boxes->watch(window);
    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("3"));
    child<QAction>("actionSynchronize")->trigger();
    // Going online at address 3 must raise exactly one box, the success message.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(), QStringList { OnlineDone }, OnlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, OnlineMs);
    // Frame count after going online, so that only the write's own frames are inspected later.
    const int framesBefore = sim->requests().size();
    // None of the online frames may reach the second transmitter, by long address or by polling
    // address.
    for (const WireFrame &frame : sim->requests())
        QVERIFY(frame.longAddress != AddressB && frame.pollAddress != 5);

    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("5"));
    child<QPushButton>(button.toLatin1().constData())->click();
    // The status leaves Ready as soon as the button is clicked, which shows that the write has
    // started before the wait.
    QVERIFY(status() != Ready);
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, WriteMs);
    // The write raises no further message box.
    QCOMPARE(boxes->texts(), QStringList { OnlineDone });

    // Command 0 at 5 first, then the write to the long address learnt there; nothing to A.
    QStringList wire;
    for (const WireFrame &frame : sim->requests().mid(framesBefore)) {
        // Short frames are labelled with their polling number and long frames with A, B or ?, so a
        // short command 0 sent to 5 reads "0@5".
        const QString to = !frame.longFrame ? QString::number(frame.pollAddress)
            : frame.longAddress == AddressA ? QStringLiteral("A")
            : frame.longAddress == AddressB ? QStringLiteral("B")
                                            : QStringLiteral("?");
        wire << QStringLiteral("%1@%2").arg(frame.command).arg(to);
    }
    QCOMPARE(wire, (QStringList { QStringLiteral("0@5"), QStringLiteral("%1@B").arg(command) }));
    QVERIFY(sim->logText().contains(
        QStringLiteral("answered by the transmitter at polling address 5, long address 11 0A 00 00 2B")));

    // The device at 5 must change the written value, while the main transmitter at 3 keeps its
    // starting value.
    QTRY_VERIFY(sim->addedDeviceState(5).value(stateKey).toDouble() != before);
    QCOMPARE(sim->state().value(stateKey).toDouble(), before);
}

QTEST_MAIN(TestMultidrop)
#include "tst_multidrop.moc"
