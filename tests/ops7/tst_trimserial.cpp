/*
 * Exercises the loop-current trim, cold-junction and device-number controls of the main window
 * against a simulated transmitter driven through OpsFixture. Each test calls start first. start
 * brings up the fixture with an optional store and simulator state, shows the production page and
 * keeps in firstFrame the frame count reached once start-up traffic has settled, so frames from
 * that index on are the ones the test caused. A test then types into edits and clicks buttons by
 * object name. It compares the status label, any message boxes, the wire frames and the
 * simulator's state against what each control should produce. cleanup stops the fixture after
 * every test and every data row.
 */
#include "opsfixture.h"

#include "testconfig.h"

#include "mainwindow/mainwindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// These texts are compared with the box text exactly, trailing spaces included, so each must match
// the window's string character for character.
const QString Trim4Wrong = QStringLiteral("4mA校准数据有误!           ");
const QString Trim20Wrong = QStringLiteral("20mA校准数据有误!          ");
const QString CjcWrong = QStringLiteral("冷端温度数据有误!          ");
const QString CheckFirst = QStringLiteral("请先操作检测按钮           ");
const QString AddressWrong = QStringLiteral("工位号有误,请重新输入!      ");

// The simulator's long address: manufacturer 17, device type 10, then the device number.
QByteArray longAddress(quint32 deviceId)
{
    // Only the low 24 bits of deviceId are used, high byte first; for example 0x123456 gives 17,
    // 10, 0x12, 0x34, 0x56.
    return bytes({ 17, 10, int((deviceId >> 16) & 0xFF), int((deviceId >> 8) & 0xFF), int(deviceId & 0xFF) });
}

} // namespace

// Loop-current trim, cold-junction correction and the device number.
class TestTrimSerial : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trimInputs_data();
    void trimInputs();
    void checkButtons_data();
    void checkButtons();
    void trimWithoutCheckWarns_data();
    void trimWithoutCheckWarns();
    void trimAfterCheck();
    void resetButtons_data();
    void resetButtons();
    void coldJunctionWriteThenRead();
    void deviceNumberWrite_data();
    void deviceNumberWrite();
    void deviceNumberReadAddress_data();
    void deviceNumberReadAddress();
    void counterFromOperator();

private:
    // Returns true only if the fixture started and no message box came up while start-up traffic
    // settled.
    bool start(const QVariantMap &store = QVariantMap(), const QJsonObject &simState = QJsonObject());

    OpsFixture fx;
    // Index of the first frame caused by the test itself; frameCount equal to it means the test
    // sent nothing.
    int firstFrame = 0;
};

void TestTrimSerial::init()
{
    // Reset per test so a row that fails before start cannot reuse the previous row's count.
    firstFrame = -1;
}

bool TestTrimSerial::start(const QVariantMap &store, const QJsonObject &simState)
{
    if (!fx.start(store, simState))
        return false;
    fx.showProductionPage();
    // settle returns the number of frames logged so far, which is where the test's own frames
    // begin.
    firstFrame = fx.settle();
    // A box already shown at this point would upset every later count of boxes, so start fails
    // instead.
    return fx.boxes->boxes.isEmpty();
}

void TestTrimSerial::cleanup()
{
    fx.stop();
}

void TestTrimSerial::trimInputs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("otherEdit"); // holds a number meanwhile
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning"); // empty: sent
    QTest::addColumn<int>("command");

    // Stored as int because the data column is int; QCOMPARE against frame.command then needs no
    // cast.
    const int zero = CmdTrimCurrentZero;
    const int gain = CmdTrimCurrentGain;
    const int write = CmdWriteDeviceData;
    QTest::newRow("4 mA, configuration page, empty") << "pushButton_Curr_4mA_Edit_2"
                                                     << "lineEdit_Curr_4mA_2"
                                                     << "lineEdit_Curr_4mA"
                                                     << "" << Trim4Wrong << zero;
    QTest::newRow("4 mA, production page, abc") << "pushButton_Curr_4mA_Edit"
                                                << "lineEdit_Curr_4mA"
                                                << "lineEdit_Curr_4mA_2"
                                                << "abc" << Trim4Wrong << zero;
    QTest::newRow("20 mA, production page, empty") << "pushButton_Curr_20mA_Edit"
                                                   << "lineEdit_Curr_20mA"
                                                   << "lineEdit_Curr_20mA_2"
                                                   << "" << Trim20Wrong << gain;
    // A decimal comma is refused rather than read as 20 or 20.1.
    QTest::newRow("20 mA, configuration page, 20,1") << "pushButton_Curr_20mA_Edit_2"
                                                     << "lineEdit_Curr_20mA_2"
                                                     << "lineEdit_Curr_20mA"
                                                     << "20,1" << Trim20Wrong << gain;
    QTest::newRow("cold junction abc") << "pushButton_CJC_Edit"
                                       << "lineEdit_CjcZero"
                                       << "lineEdit_CJC"
                                       << "abc" << CjcWrong << write;
    // -1e39 is a valid double but overflows float, so it is refused instead of being sent as an
    // infinity.
    QTest::newRow("20 mA beyond float") << "pushButton_Curr_20mA_Edit"
                                        << "lineEdit_Curr_20mA"
                                        << "lineEdit_Curr_20mA_2"
                                        << "-1e39" << Trim20Wrong << gain;
    QTest::newRow("cold junction inf") << "pushButton_CJC_Edit"
                                       << "lineEdit_CjcZero"
                                       << "lineEdit_CJC"
                                       << "inf" << CjcWrong << write;
    // No range check is made on a well-formed number: 25 and -1 go out unchanged as floats.
    QTest::newRow("4 mA of 25 sent as typed") << "pushButton_Curr_4mA_Edit_2"
                                              << "lineEdit_Curr_4mA_2"
                                              << "lineEdit_Curr_4mA"
                                              << "25" << QString() << zero;
    QTest::newRow("4 mA of -1 sent as typed") << "pushButton_Curr_4mA_Edit"
                                              << "lineEdit_Curr_4mA"
                                              << "lineEdit_Curr_4mA_2"
                                              << "-1" << QString() << zero;
    QTest::newRow("20 mA of 19.987") << "pushButton_Curr_20mA_Edit_2"
                                     << "lineEdit_Curr_20mA_2"
                                     << "lineEdit_Curr_20mA"
                                     << "19.987" << QString() << gain;
    QTest::newRow("cold junction -0.5") << "pushButton_CJC_Edit"
                                        << "lineEdit_CjcZero"
                                        << "lineEdit_CJC"
                                        << "-0.5" << QString() << write;
}

void TestTrimSerial::trimInputs()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, otherEdit);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(int, command);

    QVERIFY(start());
    // The other page's twin edit holds 4.5, so a button that read the wrong edit would send 4.5
    // and fail the frame comparison.
    fx.setText(otherEdit.toLatin1().constData(), QStringLiteral("4.5"));
    fx.setText(edit.toLatin1().constData(), typed);
    fx.click(button.toLatin1().constData());

    if (warning.isEmpty()) {
        QVERIFY(fx.waitReady());
        // The short wait lets any second frame arrive, so the size check also catches a duplicated
        // request.
        QTest::qWait(50);
        const QList<WireFrame> frames = fx.framesFrom(firstFrame);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).command, command);
        // The typed text goes through double and then float, the same precision the frame carries,
        // so wireBytes gives the exact expected bytes.
        const float value = float(typed.toDouble());
        // The cold-junction value goes out as a device-data write with 0xFE and sub-command 5
        // ahead of the float; the two trim commands carry the float alone.
        if (command == CmdWriteDeviceData)
            QCOMPARE(frames.at(0).data, bytes({ 0xFE, 5 }) + wireBytes(value));
        else
            QCOMPARE(frames.at(0).data, wireBytes(value));
        return;
    }
    QTRY_COMPARE(fx.boxes->boxes.size(), 1);
    // Ready as the status at show time means the warning came before any request was started.
    QCOMPARE(fx.boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | ") + warning });
    // After a refusal the focus returns to the edit that held the bad text.
    QCOMPARE(fx.focusWidget(), fx.widget(edit));
    // The 300 ms wait gives a wrongly sent frame time to reach the log before the count is
    // checked.
    QTest::qWait(300);
    QCOMPARE(fx.frameCount(), firstFrame);
}

void TestTrimSerial::checkButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<float>("milliamps");
    QTest::newRow("4 mA, production page") << "pushButton_Curr_4mA_Check" << 4.0f;
    QTest::newRow("4 mA, configuration page") << "pushButton_Curr_4mA_Check_2" << 4.0f;
    QTest::newRow("20 mA, production page") << "pushButton_Curr_20mA_Check" << 20.0f;
    QTest::newRow("20 mA, configuration page") << "pushButton_Curr_20mA_Check_2" << 20.0f;
}

void TestTrimSerial::checkButtons()
{
    QFETCH(QString, button);
    QFETCH(float, milliamps);

    QVERIFY(start());
    fx.click(button.toLatin1().constData());
    // The progress text is already set when click returns, before any reply.
    QCOMPARE(fx.status(), QStringLiteral(" 电流输出校准检测中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).command, int(CmdFixedCurrent));
    QCOMPARE(frames.at(0).data, wireBytes(milliamps));
    // The simulator's fixed current equals the check's value, 4 or 20 mA, so the check put it into
    // fixed-current mode.
    QCOMPARE(fx.sim->state().value(QStringLiteral("fixedCurrent")).toDouble(), double(milliamps));
}

void TestTrimSerial::trimWithoutCheckWarns_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::newRow("4 mA") << "pushButton_Curr_4mA_Edit"
                          << "lineEdit_Curr_4mA";
    QTest::newRow("20 mA, configuration page") << "pushButton_Curr_20mA_Edit_2"
                                               << "lineEdit_Curr_20mA_2";
}

// Out of fixed-current mode the simulator answers a trim with device status 9.
void TestTrimSerial::trimWithoutCheckWarns()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);

    QVERIFY(start());
    fx.setText(edit.toLatin1().constData(), QStringLiteral("4.01"));
    fx.click(button.toLatin1().constData());
    QCOMPARE(fx.status(), QStringLiteral(" 电流输出校准修改中,请等待..."));
    // A 20 s timeout, because the warning comes only after the device's reply has been received
    // and judged.
    QTRY_COMPARE_WITH_TIMEOUT(fx.boxes->boxes.size(), 1, 20000);
    // The request has ended before the warning comes up.
    QCOMPARE(fx.boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | ") + CheckFirst });
    // The box carries the main window's title.
    QCOMPARE(fx.boxes->boxes.at(0).title, fx.window->windowTitle());
    QCOMPARE(fx.sim->sent().last().at(5 + 9), char(9)); // device status of the reply after 5 preambles
    // A following cold-junction read must complete without raising the warning again, showing that
    // the refused trim left the link free.
    fx.click("pushButton_CJC_Read");
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QCOMPARE(fx.boxes->boxes.size(), 1);
}

void TestTrimSerial::trimAfterCheck()
{
    QVERIFY(start());
    // The trims here follow their checks, so the simulator is in fixed-current mode when each trim
    // arrives and accepts it.
    fx.click("pushButton_Curr_4mA_Check_2");
    QVERIFY(fx.waitReady());
    fx.setText("lineEdit_Curr_4mA_2", QStringLiteral("4.02"));
    fx.click("pushButton_Curr_4mA_Edit_2");
    QVERIFY(fx.waitReady());
    fx.click("pushButton_Curr_20mA_Check");
    QVERIFY(fx.waitReady());
    fx.setText("lineEdit_Curr_20mA", QStringLiteral("20.04"));
    fx.click("pushButton_Curr_20mA_Edit");
    QVERIFY(fx.waitReady());
    fx.click("pushButton_Curr_Exit");
    QVERIFY(fx.waitReady());
    QTest::qWait(100);
    QVERIFY(fx.boxes->boxes.isEmpty());

    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    // Five frames in order: 4 mA check, zero trim, 20 mA check, gain trim, exit; the trims are at
    // indexes 1 and 3.
    QCOMPARE(frames.size(), 5);
    QCOMPARE(frames.at(1).command, int(CmdTrimCurrentZero));
    QCOMPARE(frames.at(1).data, wireBytes(4.02f));
    QCOMPARE(frames.at(3).command, int(CmdTrimCurrentGain));
    QCOMPARE(frames.at(3).data, wireBytes(20.04f));
    const QJsonObject state = fx.sim->state();
    // 4.02 measured against a fixed 4 mA leaves trimZero near 4 - 4.02 = -0.02.
    QVERIFY(qAbs(state.value(QStringLiteral("trimZero")).toDouble() + 0.02) < 1e-4);
    // 20.04 measured against 20 mA leaves a gain near 20 / 20.04, about 0.998.
    QVERIFY(qAbs(state.value(QStringLiteral("trimGain")).toDouble() - 20.0 / 20.04) < 1e-5);
    // The exit button took the simulator out of fixed-current mode, shown by a fixed current of 0.
    QCOMPARE(state.value(QStringLiteral("fixedCurrent")).toDouble(), 0.0);
}

void TestTrimSerial::resetButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("production page") << "pushButton_Curr_Result";
    QTest::newRow("configuration page") << "pushButton_Curr_Result_2";
}

void TestTrimSerial::resetButtons()
{
    QFETCH(QString, button);

    // Non-default trim values in the simulator make the reset visible in its state afterwards.
    QVERIFY(start(QVariantMap(),
        QJsonObject { { QStringLiteral("trimZero"), 0.5 }, { QStringLiteral("trimGain"), 1.01 } }));
    fx.click(button.toLatin1().constData());
    QCOMPARE(fx.status(), QStringLiteral(" 电流输出校准参数复位中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).command, int(CmdWriteDeviceData));
    // The reset is a device-data write with 0xFE and sub-command 7 and no value bytes.
    QCOMPARE(frames.at(0).data, bytes({ 0xFE, 7 }));
    QCOMPARE(fx.sim->state().value(QStringLiteral("trimZero")).toDouble(), 0.0);
    // After the reset the simulator holds zero offset and unit gain.
    QCOMPARE(fx.sim->state().value(QStringLiteral("trimGain")).toDouble(), 1.0);
}

void TestTrimSerial::coldJunctionWriteThenRead()
{
    QVERIFY(start());
    fx.setText("lineEdit_CjcZero", QStringLiteral("-0.26"));
    fx.click("pushButton_CJC_Edit");
    QCOMPARE(fx.status(), QStringLiteral(" 冷端温度校验中,请等待..."));
    QVERIFY(fx.waitReady());
    // The written correction arrives as a float, so it is compared within 1e-6 rather than
    // exactly.
    QVERIFY(qAbs(fx.sim->state().value(QStringLiteral("cjcZero")).toDouble() + 0.26) < 1e-6);

    // Both edits are cleared so whatever they show afterwards can only come from the read.
    fx.setText("lineEdit_CjcZero", QString());
    fx.setText("lineEdit_CJC", QString());
    fx.click("pushButton_CJC_Read");
    QCOMPARE(fx.status(), QStringLiteral(" 冷端温度读取中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    // The read-back value is shown with one decimal: -0.26 appears as "-0.3".
    QCOMPARE(fx.text("lineEdit_CjcZero"), QStringLiteral("-0.3"));
    // The simulated cold junction sits near 23 degrees, the correction included.
    QVERIFY(qAbs(fx.text("lineEdit_CJC").toDouble() - 22.7) < 0.5);
    // The temperature is shown as digits, a point and exactly one decimal.
    QVERIFY(fx.text("lineEdit_CJC").contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d$"))));
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    // Two frames: the write, then the read, whose data is only 0xFE and sub-command 5 with no
    // value.
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(1).data, bytes({ 0xFE, 5 }));
}

void TestTrimSerial::deviceNumberWrite_data()
{
    QTest::addColumn<quint32>("counter");
    QTest::addColumn<quint32>("deviceId"); // what the transmitter holds afterwards

    QTest::newRow("0x123456") << quint32(0x123456) << quint32(0x123456);
    // 16777216 is 0x1000000, whose low 24 bits are all zero, so the transmitter receives 0 while
    // the counter still advances to 16777217.
    QTest::newRow("16777216 sends its low 24 bits") << quint32(16777216) << quint32(0);
}

void TestTrimSerial::deviceNumberWrite()
{
    QFETCH(quint32, counter);
    QFETCH(quint32, deviceId);

    QVERIFY(start(QVariantMap { { QStringLiteral("SerialId"), counter } }));
    // The counter edit shows the SerialId from the store when the window starts.
    QCOMPARE(fx.text("lineEdit_SerialId_Ini"), QString::number(counter));
    const QByteArray oldAddress = longAddress(42);
    // The last start-up frame, just before firstFrame, already went to the long address built from
    // the simulator's device number 42.
    QCOMPARE(fx.framesFrom(firstFrame - 1).at(0).longAddress, oldAddress);

    fx.click("pushButton_SerialId_W");
    QCOMPARE(fx.status(), QStringLiteral(" 设备序列号修改中,请等待..."));
    // The write's success starts the read-back at once.
    QTRY_COMPARE_WITH_TIMEOUT(fx.text("lineEdit_SerialId"), QString::number(deviceId), 20000);
    QCOMPARE(fx.status(), Ready);
    // A successful write increments the counter in the edit and in the store, for the next
    // transmitter.
    QCOMPARE(fx.text("lineEdit_SerialId_Ini"), QString::number(counter + 1));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), counter + 1);
    QCOMPARE(quint32(fx.sim->state().value(QStringLiteral("deviceId")).toInt()), deviceId);

    // The next long-frame command goes to the new address and succeeds.
    fx.click("pushButton_CJC_Read");
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());

    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 3);
    QVERIFY(frames.at(0).longFrame);
    QCOMPARE(frames.at(0).longAddress, oldAddress);
    QCOMPARE(frames.at(0).command, int(CmdWriteDeviceData));
    // The counter's low 24 bits follow 0xFE and sub-command 9, high byte first: 0x123456 gives
    // 0xFE, 9, 0x12, 0x34, 0x56.
    QCOMPARE(frames.at(0).data,
        bytes({ 0xFE, 9, int((counter >> 16) & 0xFF), int((counter >> 8) & 0xFF), int(counter & 0xFF) }));
    // After the write, a short command 0 at poll address 0 learns the transmitter's new long
    // address.
    QVERIFY(!frames.at(1).longFrame);
    QCOMPARE(frames.at(1).command, 0);
    QCOMPARE(frames.at(1).pollAddress, 0);
    QVERIFY(frames.at(2).longFrame);
    // The next long frame uses the address built from the new number, proving the window took it
    // over.
    QCOMPARE(frames.at(2).longAddress, longAddress(deviceId));
    QCOMPARE(frames.at(2).command, int(CmdReadDeviceData));
    // The simulator sent exactly one reply for each request in the log.
    QCOMPARE(fx.sim->sent().size(), fx.frameCount());
}

void TestTrimSerial::deviceNumberReadAddress_data()
{
    QTest::addColumn<QString>("address");
    // An address of 16, a negative one and a non-number are each refused.
    QTest::newRow("16") << "16";
    QTest::newRow("-1") << "-1";
    QTest::newRow("a") << "a";
}

void TestTrimSerial::deviceNumberReadAddress()
{
    QFETCH(QString, address);

    QVERIFY(start());
    // A read in flight: the bad address clears its request code, so its reply is dropped.
    fx.setText("lineEdit_CJC", QString());
    fx.click("pushButton_CJC_Read");
    // The cold-junction read's progress text, which is still showing when the warning comes up.
    const QString progress = fx.status();
    fx.setText("lineEdit_NowGongWei", address);
    fx.click("pushButton_SerialId_R");
    QTRY_COMPARE(fx.boxes->boxes.size(), 1);
    // The warning comes before " 准备就绪..." is written.
    QCOMPARE(fx.boxes->statusAndTexts(), QStringList { progress + QStringLiteral(" | ") + AddressWrong });
    QCOMPARE(fx.status(), Ready);
    // Only the cold-junction read's frame goes out; the refused serial-number read sends nothing.
    QVERIFY(fx.waitFrames(firstFrame + 1));
    QTest::qWait(1000);
    // A second later the count is unchanged, so nothing followed the dropped reply.
    QCOMPARE(fx.frameCount(), firstFrame + 1);
    // The read's reply arrived but was not applied, so the edit stays empty.
    QCOMPARE(fx.text("lineEdit_CJC"), QString());
    // Dropping the reply raises no second box.
    QCOMPARE(fx.boxes->boxes.size(), 1);

    // A valid address reads the number: 42 is the simulator's.
    fx.setText("lineEdit_NowGongWei", QStringLiteral("0"));
    fx.click("pushButton_SerialId_R");
    QCOMPARE(fx.status(), QStringLiteral(" 设备序列号读取中..."));
    QVERIFY(fx.waitReady());
    // Address 0 is valid; the window shows the simulator's number 42.
    QCOMPARE(fx.text("lineEdit_SerialId"), QStringLiteral("42"));
}

void TestTrimSerial::counterFromOperator()
{
    QVERIFY(start(QVariantMap { { QStringLiteral("SerialId"), 7u } }));
    QLineEdit *initial = fx.child<QLineEdit>("lineEdit_SerialId_Ini");

    // Leaving the edit without typing changes nothing.
    initial->setFocus();
    fx.child<QLineEdit>("lineEdit_CjcZero")->setFocus();
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), 7u);

    initial->setFocus();
    initial->selectAll();
    QTest::keyClicks(initial, QStringLiteral("500"));
    // Return commits the typed value to the store at once, before any write.
    QTest::keyClick(initial, Qt::Key_Return);
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), 500u);

    fx.click("pushButton_SerialId_W");
    QTRY_COMPARE_WITH_TIMEOUT(fx.text("lineEdit_SerialId"), QStringLiteral("500"), 20000);
    // The counter edit moves on to 501 after the successful write of 500.
    QCOMPARE(initial->text(), QStringLiteral("501"));
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialId")).toUInt(), 501u);
    // 500 is 0x0001F4, sent as the three bytes 0x00, 0x01, 0xF4 after 0xFE and 9.
    QCOMPARE(fx.framesFrom(firstFrame).at(0).data, bytes({ 0xFE, 9, 0x00, 0x01, 0xF4 }));
}

QTEST_MAIN(TestTrimSerial)
#include "tst_trimserial.moc"
