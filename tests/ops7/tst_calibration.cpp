/*
 * Tests the input calibration and process-value controls of the production page against the
 * simulator. init starts a new fixture, shows the production page and settles, and it records the
 * frame count as firstFrame; cleanup stops the fixture. Each test fills the point edits, clicks a
 * button, and then checks the status text, the recorded boxes and the frames the simulator read
 * since firstFrame. For a rejected input, the test also checks which edit got the focus and that
 * nothing was sent.
 */
#include "opsfixture.h"

#include "mainwindow/mainwindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString CheckFailed = QStringLiteral("校验数据有误!              ");
const QString Collecting = QStringLiteral(" 电压输入校准中,请等待...");
// Indexes 0 and 1 are the voltage edits and 2 to 5 the resistance edits, with L at 5. The texts
// and shown columns of the data rows follow this order.
const char *const PointEdits[] = { "lineEdit_A2_N10mA", "lineEdit_A2_P75mA", "lineEdit_A1_0ohm",
    "lineEdit_A1_200ohm", "lineEdit_A1_400ohm", "lineEdit_A1_Zero" };
// A marker text that shows whether the window wrote an edit or left it alone.
const QString Untouched = QStringLiteral("untouched");

} // namespace

// Input calibration (collect, read, write, clean) and the process values.
class TestCalibration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeChecks_data();
    void writeChecks();
    void collect_data();
    void collect();
    void collectRefusedWhileBusy();
    void voltageWriteThenRead();
    void resistanceWriteThenRead();
    void processValues();
    void cleanButtons();

private:
    OpsFixture fx;
    // The frame count that settle returned; each test reads only the frames from here on.
    int firstFrame = 0;
};

void TestCalibration::init()
{
    QVERIFY(fx.start());
    fx.showProductionPage();
    firstFrame = fx.settle();
    QVERIFY(fx.boxes->boxes.isEmpty());
}

void TestCalibration::cleanup()
{
    fx.stop();
}

void TestCalibration::writeChecks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("texts"); // in the order of PointEdits
    QTest::addColumn<bool>("pending"); // another request in flight when the button is pressed
    QTest::addColumn<QString>("failing"); // edit that gets the focus; empty: sent

    const QString v = QStringLiteral("pushButton_V_Edit");
    const QString r = QStringLiteral("pushButton_R_Edit");
    // In these rows the first edit in check order that fails to parse takes the focus. The voltage
    // rows check -10 first and then 75; the resistance rows check 0, 200 and 400 ohm, and L last.
    QTest::newRow("voltage after clean")
        << v << QStringList { "", "", "1", "2", "3", "0.5" } << false << "lineEdit_A2_N10mA";
    // "7,5" is rejected even though the -10 text parses.
    QTest::newRow("voltage 75 mV text")
        << v << QStringList { "-10.1", "7,5", "1", "2", "3", "0.5" } << false << "lineEdit_A2_P75mA";
    QTest::newRow("voltage letters") << v << QStringList { "abc", "75", "", "", "", "" } << false
                                     << "lineEdit_A2_N10mA";
    QTest::newRow("voltage unparsable while busy")
        << v << QStringList { "-10", "x", "", "", "", "" } << true << "lineEdit_A2_P75mA";
    // "--1" and, in the next row, "2OO" (with letter O) fail the check.
    QTest::newRow("resistance 0 ohm")
        << r << QStringList { "", "", "--1", "200", "400", "0.4" } << false << "lineEdit_A1_0ohm";
    QTest::newRow("resistance 200 ohm")
        << r << QStringList { "", "", "0", "2OO", "400", "0.4" } << false << "lineEdit_A1_200ohm";
    QTest::newRow("resistance 400 ohm")
        << r << QStringList { "", "", "0", "200", "", "0.4" } << false << "lineEdit_A1_400ohm";
    QTest::newRow("resistance L empty, checked last")
        << r << QStringList { "", "", "0", "200", "400", "" } << false << "lineEdit_A1_Zero";
    QTest::newRow("resistance unparsable while busy")
        << r << QStringList { "", "", "0", "200", "400", "L" } << true << "lineEdit_A1_Zero";
    // A number beyond the float range is rejected like text, and so is "inf" as L in the next row.
    QTest::newRow("voltage beyond float")
        << v << QStringList { "1e39", "75", "", "", "", "" } << false << "lineEdit_A2_N10mA";
    QTest::newRow("resistance L infinite")
        << r << QStringList { "", "", "0", "200", "400", "inf" } << false << "lineEdit_A1_Zero";
    QTest::newRow("voltage valid") << v << QStringList { "-9.5", "74.25", "", "", "", "" } << false << "";
    // Surrounding spaces are accepted, and "1e2" is sent as 100.0.
    QTest::newRow("resistance valid")
        << r << QStringList { "", "", "0.5", "1e2", " 400 ", "-0.25" } << false << "";
}

void TestCalibration::writeChecks()
{
    QFETCH(QString, button);
    QFETCH(QStringList, texts);
    QFETCH(bool, pending);
    QFETCH(QString, failing);

    for (int i = 0; i < texts.size(); ++i)
        fx.setText(PointEdits[i], texts.at(i));
    // Starts a process-value read first, so that the write button is pressed while another request
    // is in flight.
    if (pending) {
        fx.click("pushButton_Para_Read");
        QCOMPARE(fx.status(), QStringLiteral(" 过程变量数据读取中,请等待..."));
    }
    const QString statusBefore = fx.status();
    fx.click(button.toLatin1().constData());

    // Success path: exactly one write frame is sent, made of the three prefix bytes and then the
    // floats in edit order.
    if (failing.isEmpty()) {
        QVERIFY(fx.waitReady());
        QTest::qWait(50);
        QVERIFY(fx.boxes->boxes.isEmpty());
        const QList<WireFrame> frames = fx.framesFrom(firstFrame);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).command, int(CmdWriteDeviceData));
        QByteArray expected;
        // The button name decides which payload is expected: "_V_" means voltage, with 0 as its
        // third byte.
        if (button.contains(QLatin1String("_V_"))) {
            expected = bytes({ 0xFE, 4, 0 }) + wireBytes(-9.5f) + wireBytes(74.25f);
        } else {
            // L goes first, ahead of the three points.
            expected = bytes({ 0xFE, 4, 1 }) + wireBytes(-0.25f) + wireBytes(0.5f) + wireBytes(100.0f)
                + wireBytes(400.0f);
        }
        QCOMPARE(frames.at(0).data, expected);
        return;
    }

    // Failure path: one box, and the status line read Ready when it came up.
    QTRY_COMPARE(fx.boxes->boxes.size(), 1);
    QCOMPARE(fx.boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | ") + CheckFailed });
    QCOMPARE(fx.focusWidget(), fx.widget(failing));
    if (pending) {
        // The check comes before the busy test: the read in flight goes on and ends
        // (its " 准备就绪..." was already written by the check).
        QVERIFY(statusBefore != Ready);
        // The pending read still completes and fills the Pv edit, and the box count staying at 1
        // shows no busy box followed.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.text("lineEdit_Para_Pv").isEmpty(), 20000);
        QTest::qWait(50);
        QCOMPARE(fx.boxes->boxes.size(), 1);
        const QList<WireFrame> frames = fx.framesFrom(firstFrame);
        QCOMPARE(frames.size(), 1);
        // Only the read went out; the write never reached the link.
        QCOMPARE(frames.at(0).data, bytes({ 0xFE, 6 }));
    } else {
        // The 300 ms wait gives a wrongly sent frame time to show up before the count is checked.
        QTest::qWait(300);
        QCOMPARE(fx.frameCount(), firstFrame);
    }
}

// point is the index used as the third byte of both collect frames; for example the "75 mV" row
// clicks the P80mA button with point 1.
void TestCalibration::collect_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("point");
    QTest::addColumn<QStringList>("shown"); // by PointEdits; Untouched where nothing is written

    // The simulator collects each point slightly off its nominal value, and 0.42 ohm as L.
    QTest::newRow("-10 mV") << "pushButton_A2_N10mA" << 0
                            << QStringList { "-10.0", Untouched, Untouched, Untouched, Untouched, Untouched };
    QTest::newRow("75 mV") << "pushButton_A2_P80mA" << 1
                           << QStringList { Untouched, "75.0", Untouched, Untouched, Untouched, Untouched };
    // Collecting 0 ohm also writes the L edit, index 5.
    QTest::newRow("0 ohm fills L") << "pushButton_A1_0ohm" << 2
                                   << QStringList { Untouched, Untouched, "0.0", Untouched, Untouched,
                                          "0.4" };
    QTest::newRow("200 ohm") << "pushButton_A1_200ohm" << 3
                             << QStringList { Untouched, Untouched, Untouched, "200.0", Untouched,
                                    Untouched };
    QTest::newRow("400 ohm") << "pushButton_A1_400ohm" << 4
                             << QStringList { Untouched, Untouched, Untouched, Untouched, "399.9",
                                    Untouched };
}

void TestCalibration::collect()
{
    QFETCH(QString, button);
    QFETCH(int, point);
    QFETCH(QStringList, shown);

    // Every edit starts as Untouched, so any edit the collect writes shows up as changed.
    for (const char *edit : PointEdits)
        fx.setText(edit, Untouched);

    fx.click(button.toLatin1().constData());
    // The collecting status is already shown when click returns.
    QCOMPARE(fx.status(), Collecting);
    // Between the phases the request stays pending: other requests are refused.
    QVERIFY(fx.waitFrames(firstFrame + 1));
    QTest::qWait(400);
    QCOMPARE(fx.status(), Collecting);
    fx.click("pushButton_CJC_Read");
    QTRY_COMPARE(fx.boxes->texts(), QStringList { Busy });
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QCOMPARE(fx.boxes->boxes.size(), 1);

    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).command, int(CmdWriteDeviceData));
    // The collect write and the read-back carry the same three bytes, ending in the point index.
    QCOMPARE(frames.at(0).data, bytes({ 0xFE, 3, point }));
    QCOMPARE(frames.at(1).command, int(CmdReadDeviceData));
    QCOMPARE(frames.at(1).data, bytes({ 0xFE, 3, point }));
    // The read-back waits 1000 ms in the link after the collect's reply was taken.
    const double gap = frames.at(1).seconds - frames.at(0).seconds;
    QVERIFY2(gap >= 1.0 && gap < 10.0, qPrintable(QString::number(gap)));

    for (int i = 0; i < 6; ++i)
        QCOMPARE(fx.text(PointEdits[i]), shown.at(i));
}

// A second collect clicked while the first is pending is refused. Only the two frames of point 0
// go out, the -10 mV edit is filled, and the 200 ohm edit keeps its marker.
void TestCalibration::collectRefusedWhileBusy()
{
    fx.setText("lineEdit_A1_200ohm", Untouched);
    fx.click("pushButton_A2_N10mA");
    fx.click("pushButton_A1_200ohm");
    QTRY_COMPARE(fx.boxes->texts(), QStringList { Busy });
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    // The request in flight kept its point.
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(1).data, bytes({ 0xFE, 3, 0 }));
    QCOMPARE(fx.text("lineEdit_A2_N10mA"), QStringLiteral("-10.0"));
    QCOMPARE(fx.text("lineEdit_A1_200ohm"), Untouched);
}

// The values are written, cleared from the edits and then read back at one decimal: -10.04 shows
// as "-10.0" and 75.26 as "75.3".
void TestCalibration::voltageWriteThenRead()
{
    fx.setText("lineEdit_A2_N10mA", QStringLiteral("-10.04"));
    fx.setText("lineEdit_A2_P75mA", QStringLiteral("75.26"));
    fx.click("pushButton_V_Edit");
    QCOMPARE(fx.status(), QStringLiteral(" 电压校准数据修改中,请等待..."));
    QVERIFY(fx.waitReady());

    fx.click("pushButton_V_Clean");
    QCOMPARE(fx.text("lineEdit_A2_N10mA"), QString());
    QCOMPARE(fx.text("lineEdit_A2_P75mA"), QString());
    fx.click("pushButton_V_Read");
    QCOMPARE(fx.status(), QStringLiteral(" 电压校准数据读取中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    QCOMPARE(fx.text("lineEdit_A2_N10mA"), QStringLiteral("-10.0"));
    QCOMPARE(fx.text("lineEdit_A2_P75mA"), QStringLiteral("75.3"));
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 2);
    // The read-back uses the same three prefix bytes as the voltage write.
    QCOMPARE(frames.at(1).data, bytes({ 0xFE, 4, 0 }));
}

// Read back at one decimal, 199.96 gives "200.0", 400.24 gives "400.2" and 0.04 gives "0.0". The
// expected "0.3" for 0.35 follows if the value passes through a float, where 0.35 is about
// 0.34999999.
void TestCalibration::resistanceWriteThenRead()
{
    fx.setText("lineEdit_A1_Zero", QStringLiteral("0.35"));
    fx.setText("lineEdit_A1_0ohm", QStringLiteral("0.04"));
    fx.setText("lineEdit_A1_200ohm", QStringLiteral("199.96"));
    fx.setText("lineEdit_A1_400ohm", QStringLiteral("400.24"));
    fx.click("pushButton_R_Edit");
    QCOMPARE(fx.status(), QStringLiteral(" 电阻校准数据修改中,请等待..."));
    QVERIFY(fx.waitReady());

    fx.click("pushButton_R_Clean");
    fx.click("pushButton_R_Read");
    QCOMPARE(fx.status(), QStringLiteral(" 电阻校准数据读取中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    QCOMPARE(fx.text("lineEdit_A1_Zero"), QStringLiteral("0.3"));
    QCOMPARE(fx.text("lineEdit_A1_0ohm"), QStringLiteral("0.0"));
    QCOMPARE(fx.text("lineEdit_A1_200ohm"), QStringLiteral("200.0"));
    QCOMPARE(fx.text("lineEdit_A1_400ohm"), QStringLiteral("400.2"));
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 2);
    // The resistance read ends its prefix with 1, like the resistance write.
    QCOMPARE(frames.at(1).data, bytes({ 0xFE, 4, 1 }));
}

void TestCalibration::processValues()
{
    fx.click("pushButton_Para_Read");
    QCOMPARE(fx.status(), QStringLiteral(" 过程变量数据读取中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());

    // The decimal counts build the expected shape; for example 2 gives ^-?\d+\.\d{2}$, which
    // matches "109.70" but not "109.7".
    const struct
    {
        const char *edit;
        int decimals;
    } values[] = { { "lineEdit_Para_Pv", 2 }, { "lineEdit_Para_Cjc", 1 }, { "lineEdit_Para_Curr", 3 },
        { "lineEdit_Para_Ohm", 2 }, { "lineEdit_Para_Parent", 1 }, { "lineEdit_Para_mV", 2 } };
    for (const auto &v : values) {
        const QRegularExpression shape(QStringLiteral("^-?\\d+\\.\\d{%1}$").arg(v.decimals));
        QVERIFY2(shape.match(fx.text(v.edit)).hasMatch(),
            qPrintable(QString::fromLatin1(v.edit) + QLatin1Char('=') + fx.text(v.edit)));
    }
    // Pt100 near 25 degrees on a 0-600 range: about 110 ohm, 4.7 mA.
    QVERIFY(qAbs(fx.text("lineEdit_Para_Ohm").toDouble() - 109.7) < 2.0);
    // The loop current is expected within 0.2 mA of 4.67.
    QVERIFY(qAbs(fx.text("lineEdit_Para_Curr").toDouble() - 4.67) < 0.2);
}

// The V clean button empties only the two voltage edits, and the R clean button empties indexes 2
// to 5. Neither touches the status line nor sends a frame, so only the pending read's frame is
// counted.
void TestCalibration::cleanButtons()
{
    for (const char *edit : PointEdits)
        fx.setText(edit, QStringLiteral("1.5"));
    // They work while a request is pending and leave the status line alone.
    fx.click("pushButton_Para_Read");
    const QString progress = fx.status();
    fx.click("pushButton_V_Clean");
    QCOMPARE(fx.text("lineEdit_A2_N10mA"), QString());
    QCOMPARE(fx.text("lineEdit_A2_P75mA"), QString());
    QCOMPARE(fx.text("lineEdit_A1_0ohm"), QStringLiteral("1.5"));
    fx.click("pushButton_R_Clean");
    for (int i = 2; i < 6; ++i)
        QCOMPARE(fx.text(PointEdits[i]), QString());
    QCOMPARE(fx.status(), progress);
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    QCOMPARE(fx.frameCount(), firstFrame + 1);
}

// Builds the application and runs each private slot, with init before it and cleanup after it.
QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
