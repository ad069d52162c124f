/*
 * Tests the configuration controls that send commands: the fixed loop current (typed or preset),
 * its exit buttons, setting the range ends from the applied input, and changing the polling
 * address. Each test starts and settles a new fixture in init and counts frames from firstFrame.
 * Rejected inputs must show one box, with the status at Ready, move the focus to the bad edit and
 * send nothing. Accepted inputs must show their progress text and leave frames in the simulator's
 * log and values in its state.
 */
#include "opsfixture.h"

#include "mainwindow/mainwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Box texts compared exactly, trailing spaces included.
const QString DataWrong = QStringLiteral("常值电流数据有误!           ");
const QString OutOfRange = QStringLiteral("常值电流不在(3.8-20.8)范围内!");
const QString BadAddress = QStringLiteral("工位号无效,请检查!          ");

} // namespace

// Range from the applied input, fixed loop current and the polling-address change.
class TestRangeCurrent : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedCurrent_data();
    void typedCurrent();
    void presetRadios_data();
    void presetRadios();
    void exitButtons_data();
    void exitButtons();
    void rangeFromInput_data();
    void rangeFromInput();
    void pollingAddressChange();
    void invalidPollingAddress();
    void busyWhilePending();
    void stopsMonitoringFirst();

private:
    OpsFixture fx;
    int firstFrame = 0;
};

void TestRangeCurrent::init()
{
    // Unlike the calibration tests, the page is not switched here.
    QVERIFY(fx.start());
    firstFrame = fx.settle();
    QVERIFY(fx.boxes->boxes.isEmpty());
}

void TestRangeCurrent::cleanup()
{
    fx.stop();
}

void TestRangeCurrent::typedCurrent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning"); // empty: sent
    QTest::addColumn<float>("sent");

    // 3.8 and 20.8 are accepted as the ends of the range, while 3.79 and 20.81 get the range
    // warning. Empty, letters and "nan" get the data warning; sent is only read when there is no
    // warning.
    QTest::newRow("3.8") << "3.8" << QString() << 3.8f;
    QTest::newRow("20.8") << "20.8" << QString() << 20.8f;
    QTest::newRow("12.5") << "12.5" << QString() << 12.5f;
    QTest::newRow("3.79") << "3.79" << OutOfRange << 0.0f;
    QTest::newRow("20.81") << "20.81" << OutOfRange << 0.0f;
    QTest::newRow("empty") << "" << DataWrong << 0.0f;
    QTest::newRow("abc") << "abc" << DataWrong << 0.0f;
    QTest::newRow("nan") << "nan" << DataWrong << 0.0f;
}

void TestRangeCurrent::typedCurrent()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(float, sent);

    // Checking the "other" radio makes the send button read the edit. The focus is put on the
    // button first, so that moving it back to the edit can be seen.
    fx.child<QRadioButton>("radioButton_CurrOther")->setChecked(true);
    fx.setText("lineEdit_CurrOther", typed);
    fx.child<QPushButton>("pushButton_CurrSend")->setFocus();
    fx.click("pushButton_CurrSend");

    if (warning.isEmpty()) {
        QCOMPARE(fx.status(), QStringLiteral(" 常值电流输出发送中,请等待..."));
        QVERIFY(fx.waitReady());
        QTest::qWait(50);
        QVERIFY(fx.boxes->boxes.isEmpty());
        const QList<WireFrame> frames = fx.framesFrom(firstFrame);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).command, int(CmdFixedCurrent));
        // The payload is only the float of the current.
        QCOMPARE(frames.at(0).data, wireBytes(sent));
        return;
    }
    QTRY_COMPARE(fx.boxes->boxes.size(), 1);
    QCOMPARE(fx.boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | ") + warning });
    // The box title is the window's title.
    QCOMPARE(fx.boxes->boxes.at(0).title, fx.window->windowTitle());
    QCOMPARE(fx.focusWidget(), fx.widget(QStringLiteral("lineEdit_CurrOther")));
    QTest::qWait(300);
    QCOMPARE(fx.frameCount(), firstFrame);
    // Nothing pending: the next request is not refused as busy.
    fx.click("pushButton_MoveZero");
    QVERIFY(fx.waitReady());
    QCOMPARE(fx.boxes->boxes.size(), 1);
}

void TestRangeCurrent::presetRadios_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<float>("milliamps");

    QTest::newRow("3.8mA") << "radioButton_Curr38mA" << 3.8f;
    QTest::newRow("4mA") << "radioButton_Curr4mA" << 4.0f;
    QTest::newRow("8mA") << "radioButton_Curr8mA" << 8.0f;
    QTest::newRow("12mA") << "radioButton_Curr12mA" << 12.0f;
    QTest::newRow("16mA") << "radioButton_Curr16mA" << 16.0f;
    QTest::newRow("20mA") << "radioButton_Curr20mA" << 20.0f;
    QTest::newRow("20.8mA") << "radioButton_Curr208mA" << 20.8f;
}

void TestRangeCurrent::presetRadios()
{
    QFETCH(QString, radio);
    QFETCH(float, milliamps);

    // A click on the radio sends its current at once.
    fx.child<QRadioButton>(radio.toLatin1().constData())->click();
    QCOMPARE(fx.status(), QStringLiteral(" 常值电流输出发送中,请等待..."));
    QVERIFY(fx.waitReady());

    // The send button ignores the other-current edit while a preset is checked.
    fx.setText("lineEdit_CurrOther", QStringLiteral("abc"));
    fx.click("pushButton_CurrSend");
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());

    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 2);
    for (const WireFrame &f : frames) {
        QCOMPARE(f.command, int(CmdFixedCurrent));
        QCOMPARE(f.data, wireBytes(milliamps));
    }
    // The simulator state holds the value sent, compared after widening the float to double.
    QCOMPARE(fx.sim->state().value(QStringLiteral("fixedCurrent")).toDouble(), double(milliamps));
}

void TestRangeCurrent::exitButtons_data()
{
    QTest::addColumn<QString>("button");
    // All three exit buttons are expected to do the same thing.
    QTest::newRow("configuration page") << "pushButton_CurrExit";
    QTest::newRow("trim group, production page") << "pushButton_Curr_Exit";
    QTest::newRow("trim group, configuration page") << "pushButton_Curr_Exit_2";
}

void TestRangeCurrent::exitButtons()
{
    QFETCH(QString, button);

    // Setting 12 mA first makes the exit's change to 0 visible in the simulator state.
    fx.child<QRadioButton>("radioButton_Curr12mA")->click();
    QVERIFY(fx.waitReady());
    QCOMPARE(fx.sim->state().value(QStringLiteral("fixedCurrent")).toDouble(), 12.0);

    fx.click(button.toLatin1().constData());
    QCOMPARE(fx.status(), QStringLiteral(" 常值电流退出中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(1).command, int(CmdFixedCurrent));
    // Exit is sent as a fixed-current command carrying 0.0.
    QCOMPARE(frames.at(1).data, wireBytes(0.0f));
    QCOMPARE(fx.sim->state().value(QStringLiteral("fixedCurrent")).toDouble(), 0.0);
}

void TestRangeCurrent::rangeFromInput_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("stateKey");

    // Each row pairs a button with the command it must send, its progress text, and the simulator
    // state key it moves.
    QTest::newRow("zero") << "pushButton_MoveZero" << int(CmdSetLowerRange) << " 量程下限设置中,请等待..."
                          << "zero";
    QTest::newRow("full") << "pushButton_MoveFull" << int(CmdSetUpperRange) << " 量程上限设置中,请等待..."
                          << "full";
}

void TestRangeCurrent::rangeFromInput()
{
    QFETCH(QString, button);
    QFETCH(int, command);
    QFETCH(QString, progress);
    QFETCH(QString, stateKey);

    const double before = fx.sim->state().value(stateKey).toDouble();
    fx.click(button.toLatin1().constData());
    QCOMPARE(fx.status(), progress);
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).command, command);
    // Range commands carry no data; the device takes the value from its present input.
    QVERIFY(frames.at(0).data.isEmpty());
    // The simulated process runs near 25 degrees: the range end moved to it.
    QVERIFY(fx.sim->state().value(stateKey).toDouble() != before);
}

void TestRangeCurrent::pollingAddressChange()
{
    // The test treats combo index 15 as address 15, as the frame data, the state and the edit all
    // show 15.
    fx.child<QComboBox>("comboBox_ChangeGongWei")->setCurrentIndex(15);
    fx.click("pushButton_GongWeiEdit");
    QCOMPARE(fx.status(), QStringLiteral(" 工位号修改中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());

    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 1);
    // The address change is sent as a long frame.
    QVERIFY(frames.at(0).longFrame);
    QCOMPARE(frames.at(0).command, int(CmdWritePollAddress));
    QCOMPARE(frames.at(0).data, QByteArray(1, char(15)));
    QCOMPARE(fx.sim->state().value(QStringLiteral("pollAddress")).toInt(), 15);
    QCOMPARE(fx.text("lineEdit_NowGongWei"), QStringLiteral("15"));

    // Later command-0 requests go to the reported address.
    fx.click("pushButton_SerialId_R");
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    // Only the frame after the address change is taken, and its poll address must be the new 15.
    const QList<WireFrame> after = fx.framesFrom(firstFrame + 1);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.at(0).pollAddress, 15);
}

void TestRangeCurrent::invalidPollingAddress()
{
    // 16 in the current-address edit makes MoveFull refuse before sending: one box, status still
    // Ready and no frame.
    fx.setText("lineEdit_NowGongWei", QStringLiteral("16"));
    fx.click("pushButton_MoveFull");
    QTRY_COMPARE(fx.boxes->boxes.size(), 1);
    QCOMPARE(fx.boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | ") + BadAddress });
    QCOMPARE(fx.status(), Ready);
    QTest::qWait(300);
    QCOMPARE(fx.frameCount(), firstFrame);
}

void TestRangeCurrent::busyWhilePending()
{
    // The radio is clicked while the range request is pending, so it is refused with Busy and only
    // the range frame is sent.
    fx.click("pushButton_MoveZero");
    fx.child<QRadioButton>("radioButton_Curr4mA")->click();
    QTRY_COMPARE(fx.boxes->texts(), QStringList { Busy });
    QVERIFY(fx.waitReady());
    QTest::qWait(100);
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).command, int(CmdSetLowerRange));
}

void TestRangeCurrent::stopsMonitoringFirst()
{
    // Monitoring starts with a click and must be checked afterwards.
    QPushButton *monitor = fx.child<QPushButton>("pushButton_Start_Stop");
    monitor->click();
    QVERIFY(monitor->isChecked());
    // The first poll waits 2000 ms in the link; the operation drops it and goes out instead.
    QTest::qWait(200);
    fx.child<QRadioButton>("radioButton_Curr8mA")->click();
    // Clicking the radio unchecks monitoring before the send.
    QVERIFY(!monitor->isChecked());
    QCOMPARE(fx.status(), QStringLiteral(" 常值电流输出发送中,请等待..."));
    QVERIFY(fx.waitReady());
    QTest::qWait(50);
    QVERIFY(fx.boxes->boxes.isEmpty());
    const QList<WireFrame> frames = fx.framesFrom(firstFrame);
    // The single frame shows that the dropped poll never reached the simulator.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).command, int(CmdFixedCurrent));
    QCOMPARE(frames.at(0).data, wireBytes(8.0f));
}

QTEST_MAIN(TestRangeCurrent)
#include "tst_rangecurrent.moc"
