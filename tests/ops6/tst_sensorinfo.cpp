/*
 * Runs MainWindow against a simulated transmitter process on COM3 and checks the sensor, alarm,
 * output-direction and HART info controls: what the widgets show, which message boxes appear, and
 * which requests reach the simulator. Before each test function or data row, init creates a
 * temporary directory, isolates the configuration there and creates the box recorder and simulator
 * objects. Each test then calls start, which launches the simulator with an initial JSON state and
 * extra arguments and opens the window. The simulator's received frames are reduced to names such
 * as "144/10", so that whole request sequences can be compared. cleanup tears everything down in
 * reverse order.
 */
#include "boxanswerer.h"
#include "simprocess.h"
#include "testconfig.h"
#include "windowchild.h"

#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Status label text once an operation has finished. Tests compare it exactly, leading space
// included.
const QString Ready = QStringLiteral(" 准备就绪...");
// Expected text of the box after a successful online test. The trailing spaces are part of the
// match.
const QString OnlineOk = QStringLiteral("仪表联机成功!              ");
const QString PortName = QStringLiteral("COM3");
// Upper bound for each QTRY wait. QTRY returns as soon as its condition holds, so passing runs do
// not wait this long.
const int LongWaitMs = 30000;

// Command numbers whose requests carry a sub-command in data byte 1, after a leading 0xFE byte
// (see the "FE01" and "fe 0a 00" payloads below).
const uchar DeviceRead = 144;
const uchar DeviceWrite = 145;

// One request as the simulated transmitter received it.
struct Request
{
    // -1 until filled from a frame. requests() never keeps a negative command.
    int command = -1;
    QByteArray data;
    // "144/10" for the device's own commands, else the number
    QString name() const
    {
        // A 144 or 145 frame with data FE 0A gives "144/10" or "145/10". A frame shorter than two
        // bytes falls back to the bare number.
        if ((command == DeviceRead || command == DeviceWrite) && data.size() >= 2)
            return QStringLiteral("%1/%2").arg(command).arg(uchar(data.at(1)));
        return QString::number(command);
    }
};

// Copies the simulator's frames in arrival order and drops those with a negative command. Indexes
// used by the tests, such as at(1), therefore count only commanded frames.
QVector<Request> requests(const SimProcess &sim)
{
    QVector<Request> list;
    for (const WireFrame &frame : sim.requests()) {
        if (frame.command < 0)
            continue;
        Request r;
        r.command = frame.command;
        r.data = frame.data;
        list << r;
    }
    return list;
}

// Names in arrival order, so a QStringList comparison checks both which requests were sent and
// their sequence.
QStringList requestNames(const SimProcess &sim)
{
    QStringList names;
    for (const Request &r : requests(sim))
        names << r.name();
    return names;
}

// QByteArray::fromHex skips characters that are not hex digits, so only well-formed literals are
// passed here.
QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// One window and one simulator per test function, or per data row for data-driven tests. Every
// helper below looks up widgets by object name.
class TestSensorInfo : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no row sees a previous row's window,
    // simulator or stored settings.
    void init();
    void cleanup();

    void onlineTestReadsBack();
    void onlineTestDirectionReadFails();
    void sensorWriteChecks_data();
    void sensorWriteChecks();
    void unitHandler_data();
    void unitHandler();
    void sensorReadDisplay_data();
    void sensorReadDisplay();
    void alarmWrite_data();
    void alarmWrite();
    void directionReadWrite();
    void infoWriteThenRead();

private:
    // Returns false if the simulator fails to start or if any box was shown while the window
    // opened.
    bool start(const QJsonObject &state = QJsonObject(), const QStringList &simArguments = QStringList());
    // Looks up a widget of the given type and object name in the current window.
    template<typename T> T *child(const char *name) { return windowChild<T>(window, name); }
    QString status() { return child<QLabel>("label_Status")->text(); }
    QString text(const char *edit) { return child<QLineEdit>(edit)->text(); }
    void setText(const char *edit, const QString &value) { child<QLineEdit>(edit)->setText(value); }
    int index(const char *combo) { return child<QComboBox>(combo)->currentIndex(); }
    void click(const char *button) { child<QPushButton>(button)->click(); }
    // Empty string when nothing in the window has focus. The tests compare this with the object
    // name of the edit that should hold the cursor.
    QString focused() { return window->focusWidget() ? window->focusWidget()->objectName() : QString(); }

    // Temporary directory holding the isolated configuration and the simulator's files. It must
    // outlive the simulator, which is started in it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<SimProcess> sim;
    // Owned by hand. It is created in start, deleted in cleanup, and stays null if start is never
    // reached.
    MainWindow *window = nullptr;
};

void TestSensorInfo::init()
{
    // A fresh directory per test, so a store written by one row cannot reach the next.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    // Points the configuration at the temporary directory before any window exists.
    QVERIFY(TestConfig::isolate(dir->path()));
    boxes.reset(new BoxAnswerer);
    sim.reset(new SimProcess);
}

void TestSensorInfo::cleanup()
{
    // The window is deleted while the simulator is still running. The simulator is stopped next,
    // and only then are the recorder and the directory released.
    delete window;
    window = nullptr;
    if (sim)
        sim->stop();
    sim.reset();
    boxes.reset();
    dir.reset();
}

// The simulator as COM3, then the window with short timeouts (500 ms, two tries) on it.
bool TestSensorInfo::start(const QJsonObject &state, const QStringList &simArguments)
{
    // The initial state must be set before start, because it is handed over when the process is
    // launched.
    sim->setInitialState(state);
    // "--fast" is always passed. Extra arguments from a test are appended after it.
    if (!sim->start(dir->path(), PortName, QStringList { QStringLiteral("--fast") } + simArguments)) {
        qWarning("%s", qPrintable(sim->errorString()));
        return false;
    }
    // The stored earlier run for COM3 is written before MainWindow is constructed, so it is
    // already in place when the window starts up.
    TestConfig::writeStore(TestConfig::earlierRun(PortName, 0, 0));
    window = new MainWindow;
    // Watching begins before show(), so a box raised while the window appears is recorded too.
    boxes->watch(window);
    window->show();
    return boxes->boxes.isEmpty();
}

void TestSensorInfo::onlineTestReadsBack()
{
    // Fahrenheit data for the simulator to report. Full 212 and zero 32 give 100.0 and 0.0 once
    // the unit is switched back to Celsius: (212 − 32) / 1.8 = 100.
    const QJsonObject state { { QStringLiteral("sensorType"), 0 }, { QStringLiteral("unitCode"), 33 },
        { QStringLiteral("full"), 212.0 }, { QStringLiteral("zero"), 32.0 },
        { QStringLiteral("offset"), 1.5 }, { QStringLiteral("wiring"), 2 },
        { QStringLiteral("damping"), 2.5 }, { QStringLiteral("outputDirection"), 1 },
        { QStringLiteral("alarmCurrent"), 3.9 }, { QStringLiteral("tag"), QStringLiteral("TT-7") },
        { QStringLiteral("descriptor"), QStringLiteral("  BOILER  ROOM") },
        { QStringLiteral("message"), QStringLiteral("HELLO WORLD") }, { QStringLiteral("day"), 29 },
        { QStringLiteral("month"), 2 }, { QStringLiteral("year"), 2000 },
        { QStringLiteral("finalAssembly"), 654321 } };
    QVERIFY(start(state));
    // Before any read the type combo is at 1, so the 0 seen later proves the read-back changed it.
    QCOMPARE(index("comboBox_SensorType"), 1);

    child<QAction>("actionSynchronize")->trigger();
    // The waiting text is set synchronously by the trigger, before any reply.
    QCOMPARE(status(), QStringLiteral(" 系统正在联机测试,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, LongWaitMs);

    QCOMPARE(boxes->boxes.at(0).text, OnlineOk);
    QCOMPARE(boxes->boxes.at(0).title, window->windowTitle());
    // The box is shown after the status has returned to ready, not while the chain is still
    // running.
    QCOMPARE(boxes->boxes.at(0).statusAtShow, Ready);
    // The online chain in order: command 0, then the sensor, direction and alarm reads, then 13,
    // 12 and 16 for the info fields.
    QCOMPARE(requestNames(*sim), QStringList({ "0", "144/1", "144/10", "144/8", "13", "12", "16" }));

    QCOMPARE(index("comboBox_SensorType"), 0);
    QCOMPARE(index("comboBox_SensorUnit"), 1);
    QCOMPARE(text("lineEdit_SensorFull"), QStringLiteral("212.0"));
    QCOMPARE(text("lineEdit_SensorZero"), QStringLiteral("32.0"));
    // Offset is displayed with three decimals, while full and zero use one.
    QCOMPARE(text("lineEdit_SensorOffset"), QStringLiteral("1.500"));
    QCOMPARE(index("comboBox_SensorLine"), 2);
    QCOMPARE(text("lineEdit_SensorDump"), QStringLiteral("2.5"));
    QCOMPARE(index("comboBox_Curr_Dir"), 1);
    QCOMPARE(text("lineEdit_Alarm"), QStringLiteral("3.9"));
    QCOMPARE(text("lineEdit_InfoType"), QStringLiteral("TT-7"));
    // Leading and doubled spaces in the descriptor are kept as read.
    QCOMPARE(text("lineEdit_InfoDepict"), QStringLiteral("  BOILER  ROOM"));
    // 29 February 2000 is a valid leap day, so the date edit takes it unchanged.
    QCOMPARE(child<QDateEdit>("dateEdit_InfoDate")->date(), QDate(2000, 2, 29));
    QCOMPARE(text("lineEdit_Information"), QStringLiteral("HELLO WORLD"));
    QCOMPARE(text("lineEdit_FinalId"), QStringLiteral("654321"));
    QCOMPARE(status(), Ready);

    // The unit read back is the one the edits are in: back to Celsius converts them.
    child<QComboBox>("comboBox_SensorUnit")->setCurrentIndex(0);
    // Switching the unit converts the shown values from the unit that was read back (Fahrenheit)
    // to Celsius.
    QCOMPARE(text("lineEdit_SensorFull"), QStringLiteral("100.0"));
    QCOMPARE(text("lineEdit_SensorZero"), QStringLiteral("0.0"));

    // The chain is over: the same reads by hand end in ready without the box.
    click("pushButton_InfoRead");
    // The manual info read adds 13, 12 and 16. With the chain's seven requests that makes ten,
    // with no second command 0.
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    // Extra time to catch a late box or request that the QTRY above would have missed.
    QTest::qWait(500);
    QCOMPARE(requestNames(*sim).size(), 10);
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestSensorInfo::onlineTestDirectionReadFails()
{
    // The simulator arguments aim a bad checksum at the 144/10 reply only. The other replies stay
    // normal.
    QVERIFY(start(QJsonObject(),
        { QStringLiteral("--bad-checksum"), QStringLiteral("1"), QStringLiteral("--fault-only"),
            QStringLiteral("144/10") }));

    child<QAction>("actionSynchronize")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, LongWaitMs);
    // The checksum box is the only box: the online chain does not go on to show its success box.
    QCOMPARE(boxes->boxes.at(0).text, QStringLiteral("校验错误!"));
    QCOMPARE(boxes->boxes.at(0).statusAtShow, Ready);
    QCOMPARE(status(), Ready);

    QStringList names = requestNames(*sim);
    QCOMPARE(names.mid(0, 3), QStringList({ "0", "144/1", "144/10" }));
    // Every request after "0" and "144/1" is a 144/10. Retries go to the direction read, and the
    // chain never reaches 144/8 or the info reads.
    QCOMPARE(names.count(QStringLiteral("144/10")), names.size() - 2);

    // A later manual read goes alone and shows no box: the chain has ended.
    const int before = names.size();
    click("pushButton_SensorRead");
    QCOMPARE(status(), QStringLiteral(" 传感器设置读取中,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    QTest::qWait(500);
    names = requestNames(*sim);
    // Exactly one new request, and no new command 0, because it was already sent in this session.
    QCOMPARE(names.mid(before), QStringList({ "144/1" }));
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestSensorInfo::sensorWriteChecks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("zero");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("damping");
    // Expected box text. An empty value means no box should appear.
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<QString>("focus");
    // Empty when the row's input must be rejected before anything is sent.
    QTest::addColumn<QByteArray>("sentHead"); // type, unit code; empty: nothing sent
    QTest::addColumn<int>("sentWiring");
    QTest::addColumn<float>("sentDamping");
    QTest::addColumn<QString>("dampingAfter");
    // Status byte that the simulator puts in its reply to the sensor write. It is passed through
    // "--sensor-status".
    QTest::addColumn<int>("replyStatus"); // status byte of the transmitter's reply

    const QString none;
    const QString fullEdit = QStringLiteral("lineEdit_SensorFull");
    const QString zeroEdit = QStringLiteral("lineEdit_SensorZero");
    const QString pt100Full = QStringLiteral("满点数据范围有误(-200-850)!");
    // Type 1 followed by the code for the first unit entry. The other rows show unit index 1
    // giving 0x21 and index 4 giving 0x24.
    const QByteArray pt100C = hexBytes("0120");

    // 850 is the top of the Pt100 range and is accepted. 850.01 in the next row is rejected.
    QTest::newRow("Pt100 full 850") << 1 << 0 << "850"
                                    << "0"
                                    << "0"
                                    << "1.0" << none << none << pt100C << 1 << 1.0f << "1.0" << 1;
    QTest::newRow("Pt100 full 850.01")
        << 1 << 0 << "850.01"
        << "0"
        << "0"
        << "1.0" << pt100Full << fullEdit << QByteArray() << 0 << 0.0f << "1.0" << 1;
    QTest::newRow("Pt100 zero -200.5") << 1 << 0 << "600"
                                       << "-200.5"
                                       << "0"
                                       << "1.0" << QStringLiteral("零点数据范围有误(-200-850)!") << zeroEdit
                                       << QByteArray() << 0 << 0.0f << "1.0" << 1;
    // Full values in Fahrenheit are checked against the Celsius range. 1600 °F is about 871 °C,
    // which is out of range, while 1500 °F is about 816 °C, which is in range. The warning still
    // quotes the Celsius limits.
    QTest::newRow("Pt100 F full 1600")
        << 1 << 1 << "1600"
        << "32"
        << "32"
        << "1.0" << pt100Full << fullEdit << QByteArray() << 0 << 0.0f << "1.0" << 1;
    QTest::newRow("Pt100 F full 1500")
        << 1 << 1 << "1500"
        << "32"
        << "32"
        << "1.0" << none << none << hexBytes("0121") << 1 << 1.0f << "1.0" << 1;
    QTest::newRow("Cu50 lower limit") << 0 << 0 << "150"
                                      << "-50"
                                      << "0"
                                      << "1.0" << none << none << hexBytes("0020") << 1 << 1.0f << "1.0" << 1;
    // A damping of 7 or −0.5 gives no warning. It is sent as 1.0 and the edit is reset to "1.0".
    // Values of 5 and 0 are sent as typed.
    QTest::newRow("damping 7") << 1 << 0 << "600"
                               << "0"
                               << "0"
                               << "7" << none << none << pt100C << 1 << 1.0f << "1.0" << 1;
    QTest::newRow("damping -0.5") << 1 << 0 << "600"
                                  << "0"
                                  << "0"
                                  << "-0.5" << none << none << pt100C << 1 << 1.0f << "1.0" << 1;
    QTest::newRow("damping 5") << 1 << 0 << "600"
                               << "0"
                               << "0"
                               << "5" << none << none << pt100C << 1 << 5.0f << "5" << 1;
    // The wiring byte sent is 1 here as in every sending row, even for a thermocouple type.
    QTest::newRow("Type K wiring byte 1") << 5 << 0 << "1000"
                                          << "0"
                                          << "0"
                                          << "0" << none << none << hexBytes("0520") << 1 << 0.0f << "0" << 1;
    QTest::newRow("0...400R in ohm") << 10 << 4 << "400"
                                     << "0"
                                     << "0"
                                     << "1.0" << none << none << hexBytes("0A24") << 1 << 1.0f << "1.0" << 1;
    QTest::newRow("0...400R full 400.5") << 10 << 4 << "400.5"
                                         << "0"
                                         << "0"
                                         << "1.0" << QStringLiteral("满点数据范围有误(0-400)!") << fullEdit
                                         << QByteArray() << 0 << 0.0f << "1.0" << 1;
    QTest::newRow("full not a number") << 1 << 0 << "abc"
                                       << "0"
                                       << "0"
                                       << "1.0" << QStringLiteral("满点数据有误!              ") << fullEdit
                                       << QByteArray() << 0 << 0.0f << "1.0" << 1;
    QTest::newRow("full nan") << 1 << 0 << "nan"
                              << "0"
                              << "0"
                              << "1.0" << QStringLiteral("满点数据有误!              ") << fullEdit
                              << QByteArray() << 0 << 0.0f << "1.0" << 1;
    QTest::newRow("zero empty") << 1 << 0 << "600"
                                << ""
                                << "0"
                                << "1.0" << QStringLiteral("零点数据有误!              ") << zeroEdit
                                << QByteArray() << 0 << 0.0f << "1.0" << 1;
    QTest::newRow("offset not a number")
        << 1 << 0 << "600"
        << "0"
        << "x"
        << "1.0" << QStringLiteral("偏移值数据有误!              ") << QStringLiteral("lineEdit_SensorOffset")
        << QByteArray() << 0 << 0.0f << "1.0" << 1;
    // 1e39 is beyond the largest float (about 3.4e38), so the conversion fails and the value
    // counts as not a number.
    QTest::newRow("offset beyond float")
        << 1 << 0 << "600"
        << "0"
        << "1e39"
        << "1.0" << QStringLiteral("偏移值数据有误!              ") << QStringLiteral("lineEdit_SensorOffset")
        << QByteArray() << 0 << 0.0f << "1.0" << 1;
    // After this warning the damping edit keeps the bad text rather than being reset.
    QTest::newRow("damping not a number")
        << 1 << 0 << "600"
        << "0"
        << "0"
        << "abc" << QStringLiteral("阻尼时间数据有误!           ") << QStringLiteral("lineEdit_SensorDump")
        << QByteArray() << 0 << 0.0f << "abc" << 1;
    // With no type selected, the full-range check reports limits of 0–0, so the check fails on the
    // full value first.
    QTest::newRow("no sensor type") << -1 << 0 << "600"
                                    << "0"
                                    << "0"
                                    << "1.0" << QStringLiteral("满点数据范围有误(0-0)!") << fullEdit
                                    << QByteArray() << 0 << 0.0f << "1.0" << 1;
    // A zero reply status is treated as a refusal. The request was still sent, so sentHead is
    // filled in.
    QTest::newRow("refused by the transmitter") << 1 << 0 << "600"
                                                << "0"
                                                << "0"
                                                << "1.0" << QStringLiteral("修改数据失败!               ")
                                                << none << pt100C << 1 << 1.0f << "1.0" << 0;
    // Status 2 is accepted like 1, so only zero counts as a refusal.
    QTest::newRow("any non-zero status accepted")
        << 1 << 0 << "600"
        << "0"
        << "0"
        << "1.0" << none << none << pt100C << 1 << 1.0f << "1.0" << 2;
}

void TestSensorInfo::sensorWriteChecks()
{
    QFETCH(int, type);
    QFETCH(int, unit);
    QFETCH(QString, full);
    QFETCH(QString, zero);
    QFETCH(QString, offset);
    QFETCH(QString, damping);
    QFETCH(QString, warning);
    QFETCH(QString, focus);
    QFETCH(QByteArray, sentHead);
    QFETCH(int, sentWiring);
    QFETCH(float, sentDamping);
    QFETCH(QString, dampingAfter);
    QFETCH(int, replyStatus);

    // The reply status for the sensor write is fixed per row through the simulator's arguments.
    QVERIFY(start(QJsonObject(), { QStringLiteral("--sensor-status"), QString::number(replyStatus) }));
    child<QComboBox>("comboBox_SensorType")->setCurrentIndex(type);
    child<QComboBox>("comboBox_SensorUnit")->setCurrentIndex(unit);
    // Choosing the type and the unit must not raise a box before the edits are typed.
    QVERIFY(boxes->boxes.isEmpty());
    setText("lineEdit_SensorFull", full);
    setText("lineEdit_SensorZero", zero);
    setText("lineEdit_SensorOffset", offset);
    setText("lineEdit_SensorDump", damping);
    // Focus is moved to an unrelated edit, so a later focus check shows whether the window moved
    // the cursor to the bad field.
    child<QLineEdit>("lineEdit_NowGongWei")->setFocus();
    // The status is set to a marker first, so a statusAtShow of Ready proves the window reset the
    // status before showing the box.
    child<QLabel>("label_Status")->setText(QStringLiteral(" before"));

    click("pushButton_SensorEdit");
    QCOMPARE(text("lineEdit_SensorDump"), dampingAfter);

    if (sentHead.isEmpty()) {
        // One box with the row's text. The 200 ms wait below confirms that no request left, not
        // even command 0.
        QCOMPARE(boxes->texts(), QStringList { warning });
        QCOMPARE(boxes->boxes.at(0).statusAtShow, Ready);
        QCOMPARE(focused(), focus);
        QTest::qWait(200);
        QVERIFY(requestNames(*sim).isEmpty());
        return;
    }

    const QString writing = QStringLiteral(" 传感器设置修改中,请等待...");
    QCOMPARE(status(), writing);
    // An accepted write leaves focus where it was.
    QCOMPARE(focused(), QStringLiteral("lineEdit_NowGongWei"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    // A refusal by the transmitter is shown before the request ends.
    QCOMPARE(boxes->statusAndTexts(),
        warning.isEmpty() ? QStringList() : QStringList { writing + QStringLiteral(" | ") + warning });
    const QVector<Request> sent = requests(*sim);
    // Command 0 first, then the write. Command 0 appears only when a request is actually sent.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).name(), QStringLiteral("145/1"));
    // Payload: FE 01, type byte, unit code, full, zero and offset as wire floats, the wiring byte,
    // then the damping float.
    QByteArray expected = hexBytes("FE01") + sentHead;
    // The typed text is converted the same way the window converts it, so the float bytes must
    // match exactly.
    expected += wireBytes(full.toFloat()) + wireBytes(zero.toFloat()) + wireBytes(offset.toFloat());
    expected += char(sentWiring);
    expected += wireBytes(sentDamping);
    QCOMPARE(sent.at(1).data.toHex(' '), expected.toHex(' '));
}

void TestSensorInfo::unitHandler_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("from"); // the unit the values are typed in
    QTest::addColumn<QStringList>("before"); // zero, full, offset as typed
    // Each unit in the list is selected in turn, so the later selections see the results of the
    // earlier ones.
    QTest::addColumn<QList<int>>("units"); // chosen one after the other
    QTest::addColumn<int>("unitAfter");
    QTest::addColumn<QStringList>("after"); // zero, full, offset
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("focus");

    const QString none;
    // The zero, full and offset values shown for Pt100 before anything is typed.
    const QStringList pt100Defaults { "0.0", "600.0", "0.000" };
    const QString unsupported = QStringLiteral("你选择了不支持的单位类型!     ");

    // The offset is a difference: 1 C is 1.8 F or R and 1 K; zero and full are temperatures.
    QTest::newRow("C to F") << 1 << 0 << pt100Defaults << QList<int> { 1 } << 1
                            << QStringList { "32.0", "1112.0", "0.000" } << QStringList() << none;
    QTest::newRow("C to F, offset 1")
        << 1 << 0 << QStringList { "0.0", "600.0", "1.000" } << QList<int> { 1 } << 1
        << QStringList { "32.0", "1112.0", "1.800" } << QStringList() << none;
    QTest::newRow("C to F and back") << 1 << 0 << QStringList { "0.0", "600.0", "1.000" }
                                     << QList<int> { 1, 0 } << 0 << QStringList { "0.0", "600.0", "1.000" }
                                     << QStringList() << none;
    // 26.85 + 273.15 = 300 K. Kelvin has the Celsius step size, so the offset stays at 1.000.
    QTest::newRow("C to K") << 1 << 0 << QStringList { "26.85", "326.85", "1.000" } << QList<int> { 3 } << 3
                            << QStringList { "300.0", "600.0", "1.000" } << QStringList() << none;
    // (0 + 273.15) × 1.8 = 491.67 °R, displayed with one decimal as 491.7.
    QTest::newRow("C to R") << 1 << 0 << QStringList { "0.0", "600.0", "1.000" } << QList<int> { 2 } << 2
                            << QStringList { "491.7", "1571.7", "1.800" } << QStringList() << none;
    QTest::newRow("F to C") << 1 << 1 << QStringList { "32.0", "212.0", "9.000" } << QList<int> { 0 } << 0
                            << QStringList { "0.0", "100.0", "5.000" } << QStringList() << none;
    // (80.33 − 32) / 1.8 + 273.15 = 300 K, and an offset of −9 °F is −5 K.
    QTest::newRow("F to K") << 1 << 1 << QStringList { "80.33", "620.33", "-9.000" } << QList<int> { 3 } << 3
                            << QStringList { "300.0", "600.0", "-5.000" } << QStringList() << none;
    QTest::newRow("F to R") << 1 << 1 << QStringList { "32.0", "1112.0", "1.800" } << QList<int> { 2 } << 2
                            << QStringList { "491.7", "1571.7", "1.800" } << QStringList() << none;
    QTest::newRow("R to F") << 1 << 2 << QStringList { "491.67", "1571.67", "1.800" } << QList<int> { 1 } << 1
                            << QStringList { "32.0", "1112.0", "1.800" } << QStringList() << none;
    QTest::newRow("R to K") << 1 << 2 << QStringList { "540.0", "1080.0", "0.900" } << QList<int> { 3 } << 3
                            << QStringList { "300.0", "600.0", "0.500" } << QStringList() << none;
    QTest::newRow("K to C") << 1 << 3 << QStringList { "273.15", "873.15", "-0.500" } << QList<int> { 0 } << 0
                            << QStringList { "0.0", "600.0", "-0.500" } << QStringList() << none;
    // 300 K × 1.8 = 540 °R, and an offset of 2.5 K becomes 4.5 °R.
    QTest::newRow("K to R") << 1 << 3 << QStringList { "300.0", "600.0", "2.500" } << QList<int> { 2 } << 2
                            << QStringList { "540.0", "1080.0", "4.500" } << QStringList() << none;
    // An unsupported unit is refused: the combo goes back to the previous unit and the values are
    // left alone.
    QTest::newRow("Pt100 mV") << 1 << 0 << QStringList { "0.0", "600.0", "1.000" } << QList<int> { 5 } << 0
                              << QStringList { "0.0", "600.0", "1.000" } << QStringList { unsupported }
                              << none;
    // The first change converts to Fahrenheit. The second is refused, so the combo returns to 1
    // (Fahrenheit), not to 0.
    QTest::newRow("Pt100 0hm after F")
        << 1 << 0 << QStringList { "0.0", "600.0", "1.000" } << QList<int> { 1, 4 } << 1
        << QStringList { "32.0", "1112.0", "1.800" } << QStringList { unsupported } << none;
    // For this type only the fifth unit entry is allowed, so the combo stays at 4.
    QTest::newRow("0...400R Celsius")
        << 10 << 4 << QStringList { "0.0", "400.0", "1.000" } << QList<int> { 0 } << 4
        << QStringList { "0.0", "400.0", "1.000" }
        << QStringList { QStringLiteral("当前输入类型只支持0hm单位!   ") } << none;
    // A bad value blocks the conversion. The unit stays as it was, the text is left as typed, and
    // focus moves to the bad edit.
    QTest::newRow("full not a number") << 1 << 0 << QStringList { "0.0", "abc", "1.000" } << QList<int> { 1 }
                                       << 0 << QStringList { "0.0", "abc", "1.000" }
                                       << QStringList { QStringLiteral("满点数据有误!              ") }
                                       << QStringLiteral("lineEdit_SensorFull");
    QTest::newRow("offset not a number") << 1 << 1 << QStringList { "32.0", "212.0", "1.8.0" }
                                         << QList<int> { 0 } << 1 << QStringList { "32.0", "212.0", "1.8.0" }
                                         << QStringList { QStringLiteral("偏移值数据有误!              ") }
                                         << QStringLiteral("lineEdit_SensorOffset");
}

void TestSensorInfo::unitHandler()
{
    QFETCH(int, type);
    QFETCH(int, from);
    QFETCH(QStringList, before);
    QFETCH(QList<int>, units);
    QFETCH(int, unitAfter);
    QFETCH(QStringList, after);
    QFETCH(QStringList, warnings);
    QFETCH(QString, focus);

    QVERIFY(start());
    child<QComboBox>("comboBox_SensorType")->setCurrentIndex(type);
    // Choosing the type resets zero and offset to their defaults, so the typed values below start
    // from a known state.
    QCOMPARE(text("lineEdit_SensorZero"), QStringLiteral("0.0"));
    QCOMPARE(text("lineEdit_SensorOffset"), QStringLiteral("0.000"));
    // The unit is chosen before typing, so the typed values are taken as already being in that
    // unit and are not converted.
    child<QComboBox>("comboBox_SensorUnit")->setCurrentIndex(from);
    QCOMPARE(index("comboBox_SensorUnit"), from);
    setText("lineEdit_SensorZero", before.at(0));
    setText("lineEdit_SensorFull", before.at(1));
    setText("lineEdit_SensorOffset", before.at(2));
    // The marker must survive the changes: conversions and their warnings leave the status label
    // untouched.
    child<QLabel>("label_Status")->setText(QStringLiteral(" before"));
    for (int unit : units)
        child<QComboBox>("comboBox_SensorUnit")->setCurrentIndex(unit);

    QCOMPARE(index("comboBox_SensorUnit"), unitAfter);
    QCOMPARE(QStringList(
                 { text("lineEdit_SensorZero"), text("lineEdit_SensorFull"), text("lineEdit_SensorOffset") }),
        after);
    QCOMPARE(boxes->texts(), warnings);
    if (!focus.isEmpty())
        QCOMPARE(focused(), focus);
    QCOMPARE(status(), QStringLiteral(" before"));
}

void TestSensorInfo::sensorReadDisplay_data()
{
    QTest::addColumn<QJsonObject>("state");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("unit");
    // Expected wiring combo index. −1 means no entry is selected.
    QTest::addColumn<int>("wiring");

    QTest::newRow("type 11 shows Cu50")
        << QJsonObject { { "sensorType", 11 }, { "unitCode", 33 } } << 0 << 1 << 1;
    QTest::newRow("unit code 36 for Pt100")
        << QJsonObject { { "sensorType", 1 }, { "unitCode", 36 } } << 1 << 0 << 1;
    QTest::newRow("wiring 3 for 0...400R")
        << QJsonObject { { "sensorType", 10 }, { "unitCode", 32 }, { "wiring", 3 } } << 10 << 4 << 1;
    // A wiring value of 0 leaves the wiring combo with nothing selected.
    QTest::newRow("Type K wiring none")
        << QJsonObject { { "sensorType", 5 }, { "unitCode", 35 }, { "wiring", 0 } } << 5 << 3 << -1;
}

void TestSensorInfo::sensorReadDisplay()
{
    QFETCH(QJsonObject, state);
    QFETCH(int, type);
    QFETCH(int, unit);
    QFETCH(int, wiring);

    // Each row's state sets only type, unit code and wiring. The full value of 600.0 checked below
    // is the same in every row.
    QVERIFY(start(state));
    click("pushButton_SensorRead");
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(index("comboBox_SensorType"), type);
    QCOMPARE(index("comboBox_SensorUnit"), unit);
    QCOMPARE(index("comboBox_SensorLine"), wiring);
    QCOMPARE(text("lineEdit_SensorFull"), QStringLiteral("600.0"));
    // A manual sensor read sends command 0 and the sensor read only.
    QCOMPARE(requestNames(*sim), QStringList({ "0", "144/1" }));
}

void TestSensorInfo::alarmWrite_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("textAfter");
    // Empty when the value should be written. Otherwise this is the text of the box shown instead.
    QTest::addColumn<QString>("warning"); // empty: sent

    const QString range = QStringLiteral("报警输出数据有误(3.8mA-21.0mA)!");
    const QString write = QStringLiteral("pushButton_Alarm_Write");
    QTest::newRow("3.8") << write << "3.8"
                         << "3.8" << QString();
    // 3.795 passes while 3.79 fails, so the lower bound allows a little below 3.8. These rows do
    // not pin the exact cut-off.
    QTest::newRow("3.795") << write << "3.795"
                           << "3.795" << QString();
    QTest::newRow("21.0") << write << "21.0"
                          << "21.0" << QString();
    QTest::newRow("3.79") << write << "3.79"
                          << "3.79" << range;
    QTest::newRow("3.5") << write << "3.5"
                         << "3.5" << range;
    QTest::newRow("21.01") << write << "21.01"
                           << "21.01" << range;
    QTest::newRow("22") << write << "22"
                        << "22" << range;
    QTest::newRow("empty") << write << ""
                           << "" << QStringLiteral("报警输出数据有误!           ");
    QTest::newRow("beyond float") << write << "1e39"
                                  << "1e39" << QStringLiteral("报警输出数据有误!           ");
    // The preset buttons ignore the typed text: they put their own value in the edit and then
    // write that value.
    QTest::newRow("preset 3.8") << QStringLiteral("pushButton_Alarm_39mA") << "12"
                                << "3.8" << QString();
    QTest::newRow("preset 21.0") << QStringLiteral("pushButton_Alarm_210mA") << ""
                                 << "21.0" << QString();
}

void TestSensorInfo::alarmWrite()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, textAfter);
    QFETCH(QString, warning);

    QVERIFY(start());
    setText("lineEdit_Alarm", typed);
    child<QLabel>("label_Status")->setText(QStringLiteral(" before"));
    // child() takes a C string, so the button name from the row is converted first.
    child<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(text("lineEdit_Alarm"), textAfter);

    if (!warning.isEmpty()) {
        QCOMPARE(boxes->texts(), QStringList { warning });
        // The status was reset to ready before the warning box, replacing the marker.
        QCOMPARE(boxes->boxes.at(0).statusAtShow, Ready);
        QCOMPARE(focused(), QStringLiteral("lineEdit_Alarm"));
        QTest::qWait(200);
        QVERIFY(requestNames(*sim).isEmpty());
        return;
    }
    QCOMPARE(status(), QStringLiteral(" 报警输出值修改中,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    QVERIFY(boxes->boxes.isEmpty());
    const QVector<Request> sent = requests(*sim);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).name(), QStringLiteral("145/8"));
    // Payload: FE 08 followed by the float of the text left in the edit, which for preset rows is
    // the preset value.
    QCOMPARE(sent.at(1).data.toHex(' '), (hexBytes("FE08") + wireBytes(textAfter.toFloat())).toHex(' '));
}

void TestSensorInfo::directionReadWrite()
{
    // 0xFF is shown as combo index 1 by the first read.
    QVERIFY(start(QJsonObject { { "outputDirection", 0xFF } }));
    click("pushButton_Dir_Read");
    QCOMPARE(status(), QStringLiteral(" 报警输出值读取中,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    QCOMPARE(index("comboBox_Curr_Dir"), 1);

    child<QComboBox>("comboBox_Curr_Dir")->setCurrentIndex(0);
    click("pushButton_Dir_Write");
    QCOMPARE(status(), QStringLiteral(" 电流输出方向修改中,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    // The write changed the simulator's stored direction, not only the combo.
    QCOMPARE(sim->state().value(QStringLiteral("outputDirection")).toInt(), 0);

    click("pushButton_Dir_Read");
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    QCOMPARE(index("comboBox_Curr_Dir"), 0);
    // Only one command 0 for three requests. It is sent once, before the first request in the
    // session.
    QCOMPARE(requestNames(*sim), QStringList({ "0", "144/10", "145/10", "144/10" }));
    // Direction write payload: FE, sub-command 0A, then the chosen index as one byte.
    QCOMPARE(requests(*sim).at(2).data.toHex(' '), QByteArray("fe 0a 00"));
    QVERIFY(boxes->boxes.isEmpty());
}

void TestSensorInfo::infoWriteThenRead()
{
    QVERIFY(start());
    setText("lineEdit_InfoType", QStringLiteral("abc"));
    setText("lineEdit_InfoDepict", QStringLiteral(" a  b"));
    // The date edit's value must reach the write, as the payload checks below show.
    child<QDateEdit>("dateEdit_InfoDate")->setDate(QDate(2017, 5, 6));
    setText("lineEdit_Information", QStringLiteral("hello world"));
    setText("lineEdit_FinalId", QStringLiteral("123456"));

    click("pushButton_InfoEdit");
    QCOMPARE(status(), QStringLiteral(" HART信息-标签,描述,日期修改中,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    QVERIFY(boxes->boxes.isEmpty());

    QVector<Request> sent = requests(*sim);
    // The info write sends 18, 17 and 19 in that order.
    QCOMPARE(requestNames(*sim), QStringList({ "0", "18", "17", "19" }));
    QCOMPARE(sent.at(1).data.left(6).toHex(' '), QByteArray("04 20 e0 82 08 20"));
    // The date bytes come from 6 May 2017: day 06, month 05, and 0x75 = 117 = 2017 − 1900.
    QCOMPARE(sent.at(1).data.mid(18).toHex(' '), QByteArray("06 05 75"));
    // 0x01E240 = 123456, the typed final assembly number as three bytes.
    QCOMPARE(sent.at(3).data.toHex(' '), QByteArray("01 e2 40"));
    const QJsonObject state = sim->state();
    // Text is stored upper-cased. trimmed() keeps any padding out of the comparison.
    QCOMPARE(state.value(QStringLiteral("tag")).toString().trimmed(), QStringLiteral("ABC"));
    QCOMPARE(state.value(QStringLiteral("message")).toString().trimmed(), QStringLiteral("HELLO WORLD"));

    // All the fields are cleared or changed, so the values checked after the read must have come
    // back from the simulator.
    setText("lineEdit_InfoType", QString());
    setText("lineEdit_InfoDepict", QString());
    child<QDateEdit>("dateEdit_InfoDate")->setDate(QDate(2000, 1, 1));
    setText("lineEdit_Information", QString());
    setText("lineEdit_FinalId", QString());

    click("pushButton_InfoRead");
    QCOMPARE(status(), QStringLiteral(" HART信息-标签,描述,日期读取中,请等待..."));
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, LongWaitMs);
    // The info read sends 13, 12 and 16, with no new command 0.
    QCOMPARE(requestNames(*sim).mid(4), QStringList({ "13", "12", "16" }));
    QCOMPARE(text("lineEdit_InfoType"), QStringLiteral("ABC"));
    // Upper-cased on the way in, with the leading and doubled spaces kept.
    QCOMPARE(text("lineEdit_InfoDepict"), QStringLiteral(" A  B"));
    QCOMPARE(child<QDateEdit>("dateEdit_InfoDate")->date(), QDate(2017, 5, 6));
    QCOMPARE(text("lineEdit_Information"), QStringLiteral("HELLO WORLD"));
    QCOMPARE(text("lineEdit_FinalId"), QStringLiteral("123456"));
    // A short wait so that a late box would still be counted.
    QTest::qWait(300);
    QVERIFY(boxes->boxes.isEmpty());
}

// Creates the application object and runs every private slot of the test class, with init and
// cleanup around each one.
QTEST_MAIN(TestSensorInfo)
#include "tst_sensorinfo.moc"
