/*
 * Drives the main window against a simulated transmitter, or a bare pseudo-terminal, and checks
 * how each request operation behaves. Evidence comes from three places: the status label, the
 * boxes that BoxAnswerer captures, and the frames the simulator logged. init isolates the
 * configuration in a temporary directory and writes a stored run before any window exists. Each
 * test then starts the simulator or a PtyPeer before startWindow, so the port is registered when
 * the window lists ports. cleanup tears down in order: window, boxes, simulator, peer, then
 * directory. The tests cover address rejection, the busy rule, stopping mid-transaction, the
 * online test, monitoring, address search, and timers that tick only while work is armed.
 */
#include "boxanswerer.h"
#include "ptypeer.h"
#include "simprocess.h"
#include "testconfig.h"
#include "windowchild.h"

#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Port name under which the simulator is registered; startWindow checks that the window selected
// it.
const QString SimPort = QStringLiteral("COM120");
const QString Ready = QStringLiteral(" 准备就绪...");
const QString Online = QStringLiteral(" 系统正在联机测试,请等待...");
const QString Resetting = QStringLiteral(" 仪表复位中...");
const QString Monitoring = QStringLiteral(" 实时监控中,请等待...");
// WindowBusy and LinkBusy differ only in trailing padding and are compared verbatim. The padded
// text comes from the window's own busy check, the bare one from the link refusing a request.
const QString WindowBusy = QStringLiteral("系统忙,请等待!              ");
const QString LinkBusy = QStringLiteral("系统忙,请等待!");
const QString Timeout = QStringLiteral("连接超时!");
const QString AddressWrong = QStringLiteral("工位号有误,请重新输入!      ");
const QString AddressInvalid = QStringLiteral("工位号无效,请检查!          ");
const QString Title = QStringLiteral("智能温度(HART)变送器 V1.05 (2017-04-07)");
// A short address byte is ShortAddressBase plus the station number, so station 3 gives 0x83.
const uchar ShortFrame = 0x02;
const uchar LongFrame = 0x82;
const uchar ShortAddressBase = 0x80;
// Generous bounds: each failure takes two transmissions with a 500 ms reply timeout.
const int FailureMs = 15000;

// Builds the "status | text" form that statusAndTexts returns, so expected boxes can be compared
// as one list.
QString entry(const QString &status, const QString &text)
{
    return status + QStringLiteral(" | ") + text;
}

// What the monitoring display shows for each command-3 reply the simulator sent: loop current,
// percent of range, cold junction and, for Pt100, the process value.
QList<QStringList> monitorReadings(const SimProcess &sim)
{
    const uchar LongReply = 0x86;
    const int DataStart = 10; // delimiter, five address bytes, command, count, two status bytes
    const int CurrentAt = 0, PvAt = 5, CjcAt = 10, PercentAt = 15, DataSize = 19;
    QList<QStringList> readings;
    // Leading 0xFF bytes are skipped before the delimiter is read.
    for (const QByteArray &reply : sim.sent()) {
        int d = 0;
        while (d < reply.size() && uchar(reply.at(d)) == 0xFF)
            ++d;
        // A reply is skipped if it is too short, is not a long-frame reply, or answers another
        // command. Offset d + 6 is the command byte, after the delimiter and five address bytes.
        if (reply.size() < d + DataStart + DataSize || uchar(reply.at(d)) != LongReply
            || uchar(reply.at(d + 6)) != CmdReadDynamicVars)
            continue;
        const QByteArray data = reply.mid(d + DataStart, DataSize);
        // Formats the float at a data offset with the display's decimals; a current of 4.0 at 3
        // decimals gives "4.000".
        const auto shown = [&data](int at, int decimals) {
            return QString::number(double(wireFloat(data, at)), 'f', decimals);
        };
        // Order is current, percent, cold junction, PV, which matches the list of fields read in
        // monitoringAndLongFrameFailure.
        readings << QStringList { shown(CurrentAt, 3), shown(PercentAt, 1), shown(CjcAt, 1), shown(PvAt, 2) };
    }
    return readings;
}

} // namespace

class TestWindowRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void invalidAddress_data();
    void invalidAddress();
    void busyRuleAndFailurePath();
    void stopDuringTransaction();
    void onlineTestStart();
    void onlineTestRefusedByLink();
    void monitoringAndLongFrameFailure();
    void addressSearchFindsDevice();
    void addressSearchFindsNothing();
    void ticksOnlyWithWork_data();
    void ticksOnlyWithWork();

private:
    // The state seeds the simulator before it starts, so the first reply already carries it.
    void startSim(const QStringList &arguments, const QJsonObject &state = QJsonObject());
    void startWindow(const QString &port);
    template<typename T> T *child(const char *name) { return windowChild<T>(window, name); }
    void trigger(const char *action) { child<QAction>(action)->trigger(); }
    QString status() { return child<QLabel>("label_Status")->text(); }
    void setAddress(const QString &text) { child<QLineEdit>("lineEdit_NowGongWei")->setText(text); }
    QList<WireFrame> simRequests();

    // Owned helpers, released in cleanup; window is a raw pointer that cleanup deletes first.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<PtyPeer> peer;
    MainWindow *window = nullptr;
};

// The store is written before any window is built, and MainWindow reads these serial settings at
// construction.
void TestWindowRequests::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    QVERIFY(TestConfig::isolate(dir->path()));
    boxes.reset(new BoxAnswerer);
    // 1200 baud, odd parity, 500 ms reply timeout, two transmissions per transaction.
    TestConfig::writeStore(TestConfig::earlierRun(SimPort, 0, 0));
}

void TestWindowRequests::cleanup()
{
    // The window is deleted before the simulator stops.
    delete window;
    window = nullptr;
    boxes.reset();
    // The simulator must exit cleanly; its error string is reported otherwise.
    if (sim)
        QVERIFY2(sim->stop(), qPrintable(sim->errorString()));
    sim.reset();
    peer.reset();
    dir.reset();
}

void TestWindowRequests::startSim(const QStringList &arguments, const QJsonObject &state)
{
    sim.reset(new SimProcess);
    sim->setInitialState(state);
    QVERIFY2(sim->start(dir->path(), SimPort, arguments), qPrintable(sim->errorString()));
}

// Boxes are watched right after construction, and a box shown during start-up fails the test.
void TestWindowRequests::startWindow(const QString &port)
{
    window = new MainWindow;
    boxes->watch(window);
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(child<QComboBox>("comboBox_SerialPort")->currentText(), port);
    QCOMPARE(window->windowTitle(), Title);
}

QList<WireFrame> TestWindowRequests::simRequests()
{
    return sim->requests();
}

// Four bad addresses times four operations give sixteen rows. "16" is one past the 15 that address
// search ends on, and the empty address row is tagged "empty" so row names stay unique.
void TestWindowRequests::invalidAddress_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("statusAtBox");
    QTest::addColumn<QString>("text");

    // Command-0 operations show the box before they write the ready text; the others after.
    const QString before = QStringLiteral(" earlier text");
    for (const QString &address :
        { QStringLiteral("a"), QStringLiteral("16"), QStringLiteral("-1"), QString() }) {
        const QByteArray tag = address.isEmpty() ? QByteArray("empty") : address.toUtf8();
        // Online test and product information reject with AddressWrong, reset and monitoring with
        // AddressInvalid. statusAtBox is the status text shown when the box appears.
        QTest::newRow(("online test " + tag).constData())
            << "actionSynchronize" << address << Online << AddressWrong;
        QTest::newRow(("product information " + tag).constData())
            << "actionProductInformation" << address << before << AddressWrong;
        QTest::newRow(("reset " + tag).constData())
            << "actionResetMeter" << address << Ready << AddressInvalid;
        QTest::newRow(("monitoring " + tag).constData())
            << "pushButton_Start_Stop" << address << Ready << AddressInvalid;
    }
}

void TestWindowRequests::invalidAddress()
{
    QFETCH(QString, operation);
    QFETCH(QString, address);
    QFETCH(QString, statusAtBox);
    QFETCH(QString, text);

    // A PtyPeer instead of the simulator: peer->received being empty proves that nothing reached
    // the wire.
    peer.reset(new PtyPeer);
    QVERIFY(TestConfig::registerPort(SimPort, peer->slavePath()));
    startWindow(SimPort);
    setAddress(address);
    // A known earlier text lets the product-information row show that its box appears before the
    // status is rewritten.
    child<QLabel>("label_Status")->setText(QStringLiteral(" earlier text"));

    if (operation.startsWith(QLatin1String("action"))) {
        trigger(operation.toLatin1().constData());
    } else {
        QPushButton *button = child<QPushButton>(operation.toLatin1().constData());
        // The button is checked and reads stop as soon as it is clicked; the rejection box comes
        // later, which is why the box count is polled.
        button->click();
        QVERIFY(button->isChecked());
        QCOMPARE(button->text(), QStringLiteral("停止"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, 5000);
    QCOMPARE(boxes->boxes.first().title, Title);
    QCOMPARE(boxes->statusAndTexts(), QStringList { entry(statusAtBox, text) });
    // After the rejection, the window is back to Ready and the monitoring button is unchecked
    // again.
    QCOMPARE(status(), Ready);
    QVERIFY(!child<QPushButton>("pushButton_Start_Stop")->isChecked());
    QCOMPARE(child<QPushButton>("pushButton_Start_Stop")->text(), QStringLiteral("启动"));
    QVERIFY(peer->received.isEmpty());

    // Idle again: the next request is accepted.
    setAddress(QStringLiteral("0"));
    // With a valid address the reset is accepted at once: Resetting is shown and no second box
    // appears.
    trigger("actionResetMeter");
    QCOMPARE(status(), Resetting);
    QCOMPARE(boxes->boxes.size(), 1);
}

// The simulator is silent, so the reset stays pending for the whole test. Meanwhile the online
// test, search and monitoring are each refused by the window. Product information reaches the
// link, which refuses it. The reset then times out: five boxes in that order.
void TestWindowRequests::busyRuleAndFailurePath()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--silent") });
    startWindow(SimPort);
    setAddress(QStringLiteral("0"));

    trigger("actionResetMeter");
    QCOMPARE(status(), Resetting);

    trigger("actionSynchronize");
    trigger("actionSearchMeter");
    QPushButton *monitor = child<QPushButton>("pushButton_Start_Stop");
    monitor->click();
    // A refused monitoring start leaves the button unchecked and labelled start.
    QVERIFY(!monitor->isChecked());
    QCOMPARE(monitor->text(), QStringLiteral("启动"));
    QCOMPARE(status(), Resetting);

    // No busy test of its own: the link refuses, then the ready text is written.
    trigger("actionProductInformation");
    QCOMPARE(status(), Ready);

    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 5, FailureMs);
    QCOMPARE(boxes->statusAndTexts(),
        (QStringList { entry(Resetting, WindowBusy), entry(Resetting, WindowBusy),
            entry(Resetting, WindowBusy), entry(Resetting, LinkBusy), entry(Ready, Timeout) }));
    for (const BoxAnswerer::Box &box : boxes->boxes)
        QCOMPARE(box.title, Title);
    QCOMPARE(status(), Ready);

    // The reset needed the long address first: two command-0 transmissions, nothing else.
    const QList<WireFrame> requests = simRequests();
    QCOMPARE(requests.size(), 2);
    for (const WireFrame &r : requests) {
        QCOMPARE(r.delimiter, ShortFrame);
        QCOMPARE(r.addressByte, ShortAddressBase);
        QCOMPARE(r.command, int(CmdReadUniqueId));
    }

    // After the timeout the window is idle and accepts a new reset.
    trigger("actionResetMeter");
    QCOMPARE(status(), Resetting);
}

// Stop communication discards a late success but not a late failure; each step waits for the
// result to arrive before counting boxes.
void TestWindowRequests::stopDuringTransaction()
{
    startSim({ QStringLiteral("--fast") });
    startWindow(SimPort);
    setAddress(QStringLiteral("0"));

    // A success taken after stop communication is dropped: no product-information dialog.
    trigger("actionProductInformation");
    QCOMPARE(status(), QStringLiteral(" 产品信息读取中..."));
    trigger("actionStopConnect");
    QCOMPARE(status(), Ready);
    // Waits until the simulator has replied, so the success does arrive after the stop.
    QTRY_VERIFY_WITH_TIMEOUT(!sim->sent().isEmpty(), 5000);
    QTest::qWait(1000); // the dropped result is taken meanwhile
    QVERIFY(boxes->boxes.isEmpty());

    // A failure taken after stop communication still raises its box.
    QVERIFY(sim->setFaults({ QStringLiteral("--fast"), QStringLiteral("--silent") }));
    trigger("actionResetMeter"); // the long address is known: command 42 goes out at once
    QCOMPARE(status(), Resetting);
    trigger("actionStopConnect");
    // Command 42 awaits no reply: it succeeds, and the success is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(simRequests().size(), 2, 5000);
    QTest::qWait(1000); // the dropped result is taken meanwhile
    QVERIFY(boxes->boxes.isEmpty());
    // The second request is long-frame command 42, sent with the long address learned from the
    // first product-information reply.
    QCOMPARE(simRequests().at(1).delimiter, LongFrame);
    QCOMPARE(simRequests().at(1).command, int(CmdDeviceReset));

    // Product information against the silent device, then stop: its failure still shows.
    trigger("actionProductInformation");
    trigger("actionStopConnect");
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, FailureMs);
    // The box appears with Ready because stop communication had already written the ready text.
    QCOMPARE(boxes->statusAndTexts(), QStringList { entry(Ready, Timeout) });
}

void TestWindowRequests::onlineTestStart()
{
    // Station 3 on both sides, so the first frame must carry address byte 0x83.
    startSim({ QStringLiteral("--fast"), QStringLiteral("--address"), QStringLiteral("3") });
    startWindow(SimPort);
    setAddress(QStringLiteral("3"));

    trigger("actionSynchronize");
    // Nothing is sent by the slot itself; the next tick sends command 0.
    QCOMPARE(status(), Online);
    QTRY_VERIFY_WITH_TIMEOUT(!sim->sent().isEmpty(), 5000);
    const QList<WireFrame> requests = simRequests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().delimiter, ShortFrame);
    QCOMPARE(requests.first().addressByte, uchar(ShortAddressBase + 3));
    QCOMPARE(requests.first().command, int(CmdReadUniqueId));

    // The accepted reply starts the read-back chain, not a failure box.
    QTest::qWait(300);
    for (const BoxAnswerer::Box &box : boxes->boxes)
        QVERIFY2(box.text != Timeout && box.text != LinkBusy, qPrintable(box.text));
}

// Stopping a pending reset clears the window's request but leaves the link busy. The online test's
// first tick is refused with LinkBusy, then the reset's own timeout follows.
void TestWindowRequests::onlineTestRefusedByLink()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--silent") });
    startWindow(SimPort);
    setAddress(QStringLiteral("0"));

    // Leave the link busy with a reset whose request code stop communication has cleared.
    trigger("actionResetMeter");
    trigger("actionStopConnect");
    trigger("actionSynchronize");
    QCOMPARE(status(), Online);
    QTRY_VERIFY_WITH_TIMEOUT(boxes->boxes.size() >= 1, 5000);
    // At the refusal the status still reads Online, and it is then reset to Ready.
    QCOMPARE(boxes->boxes.first().statusAtShow, Online);
    QCOMPARE(boxes->boxes.first().text, LinkBusy);
    QCOMPARE(status(), Ready);

    // The reset's failure still comes, then the window is free.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 2, FailureMs);
    QCOMPARE(boxes->boxes.at(1).text, Timeout);
    // Search is accepted without a new box, so the window holds no stale busy state.
    trigger("actionSearchMeter");
    QCOMPARE(boxes->boxes.size(), 2);
}

void TestWindowRequests::monitoringAndLongFrameFailure()
{
    // Each identity byte the dialog shows differs from its neighbours.
    startSim({ QStringLiteral("--fast") },
        { { QStringLiteral("deviceRevision"), 2 }, { QStringLiteral("softwareRevision"), 7 },
            { QStringLiteral("hardwareRevision"), 0x2B }, { QStringLiteral("deviceId"), 0x0A0B0C } });
    startWindow(SimPort);
    setAddress(QStringLiteral("0"));
    QStringList identityLines;
    // The labels are read while the dialog is open, before BoxAnswerer answers it.
    boxes->prepareDialog = [&identityLines](QWidget *dialog) {
        for (const char *name : { "label_Type", "label_SoftwareVer", "label_HardwareVer", "label_SerialId",
                 "label_Manufacturer" })
            identityLines << windowChild<QLabel>(dialog, name)->text();
    };

    // Product information learns the long address and shows the identity dialog.
    trigger("actionProductInformation");
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, 5000);
    QCOMPARE(boxes->boxes.first().className, QStringLiteral("DialogOPI"));
    QCOMPARE(boxes->boxes.first().title, Title);
    QCOMPARE(boxes->boxes.first().statusAtShow, Ready);
    QCOMPARE(identityLines,
        QStringList({ QStringLiteral("设备类型: HART温度变送器"), QStringLiteral("软件版本: v7"),
            QStringLiteral("硬件版本: v5.3"), QStringLiteral("设备编号: No.658188"),
            QStringLiteral("制 造 商: ") }));

    QPushButton *monitor = child<QPushButton>("pushButton_Start_Stop");
    monitor->click();
    QVERIFY(monitor->isChecked());
    QCOMPARE(monitor->text(), QStringLiteral("停止"));
    // Status reaches Monitoring within 1 s of the click.
    QTRY_COMPARE_WITH_TIMEOUT(status(), Monitoring, 1000);

    // One reading: each poll waits 2000 ms in the link before it goes out.
    QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>("lineEdit_Current")->text().isEmpty(), 10000);
    // Each value from its own item of one reply; Pt100 is selected at start-up: PV with two decimals.
    const QStringList shown { child<QLineEdit>("lineEdit_Current")->text(),
        child<QLineEdit>("lineEdit_Percent")->text(), child<QLineEdit>("lineEdit_RealCjc")->text(),
        child<QLineEdit>("lineEdit_Pv")->text() };
    // Several polls may have gone out, so the display must match any one reply, whole.
    const QList<QStringList> readings = monitorReadings(*sim);
    QVERIFY(!readings.isEmpty());
    QVERIFY2(readings.contains(shown), qPrintable(shown.join(QLatin1Char(' '))));
    // The unit label has left its placeholder.
    QVERIFY(child<QLabel>("label_Pv_Unit")->text() != QStringLiteral("?"));
    QCOMPARE(status(), Monitoring);
    QVERIFY(monitor->isChecked());

    // The device falls silent: the next long-frame read fails and monitoring ends.
    QVERIFY(sim->setFaults({ QStringLiteral("--fast"), QStringLiteral("--silent") }));
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 2, FailureMs);
    QCOMPARE(boxes->boxes.at(1).statusAtShow, Ready);
    QCOMPARE(boxes->boxes.at(1).text, Timeout);
    QVERIFY(!monitor->isChecked());
    QCOMPARE(monitor->text(), QStringLiteral("启动"));
    QCOMPARE(status(), Ready);

    // Only the first request is command 0, from product information. Every later one is long-frame
    // command 3, so monitoring used the learned long address.
    const QList<WireFrame> requests = simRequests();
    QVERIFY(requests.size() >= 3);
    QCOMPARE(requests.first().command, int(CmdReadUniqueId));
    for (int i = 1; i < requests.size(); ++i) {
        QCOMPARE(requests.at(i).delimiter, LongFrame);
        QCOMPARE(requests.at(i).command, int(CmdReadDynamicVars));
    }
}

void TestWindowRequests::addressSearchFindsDevice()
{
    startSim({ QStringLiteral("--fast"), QStringLiteral("--address"), QStringLiteral("5") });
    startWindow(SimPort);
    setAddress(QStringLiteral("0"));

    QStringList seen;
    // Polls every 5 ms and records each new status, because the search texts change between ticks
    // and end back at Ready.
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (seen.isEmpty() || seen.last() != status())
            seen << status();
    });
    sampler.start(5);

    trigger("actionSearchMeter");
    QCOMPARE(status(), Ready); // the slot writes no status text
    QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>("lineEdit_NowGongWei")->text(), QStringLiteral("5"), 30000);
    QCOMPARE(status(), Ready);
    QVERIFY(boxes->boxes.isEmpty());
    // Stations 0 to 4 each showed their search text while they were tried.
    for (int a = 0; a < 5; ++a)
        QVERIFY2(seen.contains(QStringLiteral(" 系统正在搜索在线仪表( %1 ),请等待...").arg(a)),
            qPrintable(seen.join('|')));

    // Addresses 0 to 4 twice each, then 5 answers at once.
    QVector<uchar> addresses;
    for (const WireFrame &r : simRequests())
        addresses << r.addressByte;
    QCOMPARE(
        addresses, (QVector<uchar> { 0x80, 0x80, 0x81, 0x81, 0x82, 0x82, 0x83, 0x83, 0x84, 0x84, 0x85 }));

    // Later requests go to the address found.
    trigger("actionResetMeter");
    // The 12th request is long-frame command 42. The long address from the search reply is reused,
    // so no command 0 comes first.
    QTRY_COMPARE_WITH_TIMEOUT(simRequests().size(), 12, 5000);
    QCOMPARE(simRequests().last().delimiter, LongFrame);
    QCOMPARE(simRequests().last().command, int(CmdDeviceReset));
}

void TestWindowRequests::addressSearchFindsNothing()
{
    // Silent device with field 7: the search still starts at 0 and ends at 15, and the field keeps
    // 7.
    startSim({ QStringLiteral("--fast"), QStringLiteral("--silent") });
    startWindow(SimPort);
    setAddress(QStringLiteral("7"));

    trigger("actionSearchMeter");
    // Sixteen stations at two 500 ms transmissions each take about 16 s, so 60 s is a loose bound.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, 60000);
    QCOMPARE(boxes->statusAndTexts(),
        QStringList { entry(QStringLiteral(" 系统正在搜索在线仪表( 15 ),请等待..."),
            QStringLiteral("没有发现在线仪表!          ")) });
    QCOMPARE(status(), Ready);
    QCOMPARE(child<QLineEdit>("lineEdit_NowGongWei")->text(), QStringLiteral("7"));
    // 16 stations times 2 transmissions give 32 requests.
    QCOMPARE(simRequests().size(), 32);
}

void TestWindowRequests::ticksOnlyWithWork_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("address"); // of the simulated transmitter

    QTest::newRow("online test") << "actionSynchronize" << 0;
    // Search against station 1, so station 0 fails before the device answers.
    QTest::newRow("address search") << "actionSearchMeter" << 1;
    QTest::newRow("monitoring") << "pushButton_Start_Stop" << 0;
}

void TestWindowRequests::ticksOnlyWithWork()
{
    QFETCH(QString, operation);
    QFETCH(int, address);

    startSim({ QStringLiteral("--fast"), QStringLiteral("--address"), QString::number(address) });
    startWindow(SimPort);
    setAddress(QStringLiteral("0"));
    QTimer *mainTimer = nullptr;
    // The window's timer is taken as the last direct-child QTimer; the link's timer is found under
    // the Hart_serial child.
    for (QTimer *timer : window->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        mainTimer = timer;
    Hart_serial *link = window->findChild<Hart_serial *>();
    QVERIFY(mainTimer && link);
    QTimer *linkTimer = link->findChild<QTimer *>();
    QVERIFY(linkTimer);

    // Counted after the window's and the link's own handling of each tick.
    int mainTicks = 0;
    int linkTicks = 0;
    int armedOnTick = 0;
    // Connected after the window's own handler, so on each tick it sees the link state after the
    // window has acted. armedOnTick records the first tick that left the link busy.
    connect(mainTimer, &QTimer::timeout, this, [&] {
        ++mainTicks;
        if (armedOnTick == 0 && link->isBusy())
            armedOnTick = mainTicks;
    });
    connect(linkTimer, &QTimer::timeout, this, [&] { ++linkTicks; });

    // Idle from start-up: no tick at all.
    QTest::qWait(100);
    QVERIFY(!mainTimer->isActive());
    QVERIFY(!linkTimer->isActive());
    QCOMPARE(mainTicks + linkTicks, 0);

    // The slot arms the work and starts the tick; its first tick sends, as before.
    QPushButton *monitor = child<QPushButton>("pushButton_Start_Stop");
    if (operation == QLatin1String("pushButton_Start_Stop"))
        monitor->click();
    else
        trigger(operation.toLatin1().constData());
    QVERIFY(mainTimer->isActive());
    // The slot only starts the main timer. armedOnTick == 1 then proves that the first tick sent
    // the request.
    QVERIFY(!link->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(armedOnTick > 0, 5000);
    QCOMPARE(armedOnTick, 1);
    QVERIFY(linkTimer->isActive());

    // Each branch lets its operation finish. The online test succeeds, the search writes the found
    // address, and monitoring is stopped by a second click, which stops the link timer at once.
    if (operation == QLatin1String("actionSynchronize")) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, 15000);
        QCOMPARE(boxes->boxes.first().text, QStringLiteral("仪表联机成功!              "));
    } else if (operation == QLatin1String("actionSearchMeter")) {
        QTRY_COMPARE_WITH_TIMEOUT(
            child<QLineEdit>("lineEdit_NowGongWei")->text(), QString::number(address), FailureMs);
        QVERIFY(boxes->boxes.isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>("lineEdit_Current")->text().isEmpty(), 10000);
        monitor->click();
        QVERIFY(!linkTimer->isActive());
    }
    QCOMPARE(status(), Ready);

    // Done: both ticks stop and stay stopped.
    QTRY_VERIFY(!mainTimer->isActive() && !linkTimer->isActive());
    const int ticksWhenIdle = mainTicks + linkTicks;
    QTest::qWait(300);
    QCOMPARE(mainTicks + linkTicks, ticksWhenIdle);
    QVERIFY(!link->isBusy());
}

QTEST_MAIN(TestWindowRequests)
#include "tst_windowrequests.moc"
