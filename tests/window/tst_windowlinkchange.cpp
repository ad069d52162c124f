/*
 * Drives a MainWindow against the simulated transmitter on COM3, while COM7 leads to a pty peer
 * that never answers. It checks that handing the link new settings or another port ends
 * monitoring, an in-flight sensor read or a download, and that a following sensor read still
 * works. init() writes a store naming COM3 with counter 500. BoxAnswerer closes every box, and its
 * hook counts download reports and keeps their line styles. A second test kills the simulator
 * mid-download and checks the warning, the report and a fresh download.
 */
#include "boxanswerer.h"
#include "ptypeer.h"
#include "ptytaker.h"
#include "reportlines.h"
#include "simprocess.h"
#include "testconfig.h"
#include "windowchild.h"

#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The store written in init() names this port, so the window opens with it selected.
const QString SimPort = QStringLiteral("COM3");
// Leads to the PtyPeer; it must receive nothing, even in the rows that switch to it.
const QString OtherPort = QStringLiteral("COM7");
const QString Ready = QStringLiteral(" 准备就绪...");
const QString Monitoring = QStringLiteral(" 实时监控中,请等待...");
const QString SensorReading = QStringLiteral(" 传感器设置读取中,请等待...");
const QString FinalAssemblyStep = QStringLiteral(" HART信息-最终装配号修改中,请等待...");
const QString PortOpenFailed = QStringLiteral("串行口打开失败!");
// Written as SerialId; after an interrupted download the window's counter field must still show
// this value.
const quint32 StartCounter = 500;
// Lines from this index on, meaning the interrupted step and every step after it, are expected red
// in the report; earlier lines are expected not red.
const int FinalAssemblyLine = 4; // report line 05, download step 5
const int StepMs = 60000;

// What is running when the link is handed a new port or new settings.
enum Running { RunMonitoring, RunSensorRead, RunDownload };
// How it is handed over.
enum Change { ChangeSettings, ChangePort };

} // namespace

// A new port or new serial settings end what the window had running; the next operation works.
// A download whose send cannot go out ends with its report.
class TestWindowLinkChange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeEndsWhatRuns_data();
    void changeEndsWhatRuns();
    void transmitterGoneDuringDownload();

private:
    void startSim(const QStringList &arguments = {});
    void startWindow();
    template<typename T> T *child(const char *name) { return windowChild<T>(window, name); }
    QString status() { return child<QLabel>("label_Status")->text(); }
    int commandsReceived(int command);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<PtyPeer> other;
    MainWindow *window = nullptr;
    QStringList reportStyles;
    int reports = 0;
};

void TestWindowLinkChange::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    QVERIFY(TestConfig::isolate(dir->path()));
    boxes.reset(new BoxAnswerer);
    reports = 0;
    reportStyles.clear();
    // Runs from BoxAnswerer before the dialog's OK is pressed. Only DialogInitReport counts. The
    // texts are read but dropped, and reportStyles keeps the styles of the latest report.
    boxes->prepareDialog = [this](QWidget *dialog) {
        if (QString::fromLatin1(dialog->metaObject()->className()) != QLatin1String("DialogInitReport"))
            return;
        ++reports;
        QStringList texts;
        readReport(dialog, &texts, &reportStyles);
    };
    // Reply-timeout and retry indexes 0; SerialId is then replaced by StartCounter.
    QVariantMap store = TestConfig::earlierRun(SimPort, 0, 0);
    store.insert(QStringLiteral("SerialId"), StartCounter);
    TestConfig::writeStore(store);
    other.reset(new PtyPeer);
    // COM7 now opens the peer's pty; COM3 stays masked until SimProcess::start registers the
    // simulator under it.
    QVERIFY(TestConfig::registerPort(OtherPort, other->slavePath()));
}

void TestWindowLinkChange::cleanup()
{
    // The window is deleted while the simulator and peer still exist; dir is reset last because
    // the store and port links live in it.
    delete window;
    window = nullptr;
    boxes.reset();
    // A simulator already killed by a test is not stopped a second time.
    if (sim && sim->isRunning())
        sim->stop();
    sim.reset();
    other.reset();
    dir.reset();
}

void TestWindowLinkChange::startSim(const QStringList &arguments)
{
    sim.reset(new SimProcess);
    QStringList all { QStringLiteral("--fast") };
    all << arguments;
    QVERIFY2(sim->start(dir->path(), SimPort, all), qPrintable(sim->errorString()));
}

void TestWindowLinkChange::startWindow()
{
    window = new MainWindow;
    boxes->watch(window);
    // Fails if the store from init() did not reach the window.
    QCOMPARE(child<QComboBox>("comboBox_SerialPort")->currentText(), SimPort);
    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("0"));
}

// Counts frames carrying the given command among all requests the simulator has logged since it
// started. Taking the count before and after an action gives how many frames that action sent.
int TestWindowLinkChange::commandsReceived(int command)
{
    int n = 0;
    for (const WireFrame &frame : sim->requests())
        n += frame.command == command ? 1 : 0;
    return n;
}

void TestWindowLinkChange::changeEndsWhatRuns_data()
{
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("change");

    QTest::newRow("monitoring, new settings") << int(RunMonitoring) << int(ChangeSettings);
    QTest::newRow("monitoring, another port and back") << int(RunMonitoring) << int(ChangePort);
    QTest::newRow("read in flight, new settings") << int(RunSensorRead) << int(ChangeSettings);
    QTest::newRow("read in flight, another port and back") << int(RunSensorRead) << int(ChangePort);
    QTest::newRow("download, new settings") << int(RunDownload) << int(ChangeSettings);
    QTest::newRow("download, another port and back") << int(RunDownload) << int(ChangePort);
}

void TestWindowLinkChange::changeEndsWhatRuns()
{
    QFETCH(int, running);
    QFETCH(int, change);

    startSim();
    startWindow();
    QPushButton *startStop = child<QPushButton>("pushButton_Start_Stop");

    switch (running) {
    case RunMonitoring:
        startStop->click();
        // A poll has been answered; the next one waits in its pre-send delay.
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>("lineEdit_Current")->text().isEmpty(), StepMs);
        QCOMPARE(status(), Monitoring);
        break;
    case RunSensorRead:
        // The fault is set before the click, so the read goes out and stays in flight; the wait
        // below lasts until the simulator has logged a request.
        QVERIFY(sim->setFaults({ QStringLiteral("--silent") }));
        child<QPushButton>("pushButton_SensorRead")->click();
        QCOMPARE(status(), SensorReading);
        QTRY_VERIFY_WITH_TIMEOUT(!sim->requests().isEmpty(), StepMs);
        break;
    case RunDownload:
        child<QPushButton>("pushButton_DownInitialization")->click();
        // Step 5 waits in its pre-send delay.
        QTRY_COMPARE_WITH_TIMEOUT(status(), FinalAssemblyStep, StepMs);
        break;
    }

    if (change == ChangeSettings) {
        child<QAction>("actionSetSerialPort")->trigger();
        // The first recorded box being the settings dialog shows that the action opened it and
        // that BoxAnswerer answered it.
        QCOMPARE(boxes->boxes.first().className, QStringLiteral("DialogSetSerialPort"));
    } else {
        QComboBox *ports = child<QComboBox>("comboBox_SerialPort");
        ports->setCurrentIndex(ports->findText(OtherPort));
        // Two port changes in a row, ending on the simulator's port so that the follow-up read can
        // reach it.
        ports->setCurrentIndex(ports->findText(SimPort));
    }

    // These are plain comparisons with no retry: the operation must already be over when the
    // change returns.
    QCOMPARE(status(), Ready);
    QVERIFY(!startStop->isChecked());
    QCOMPARE(startStop->text(), QStringLiteral("启动"));
    // An interrupted download still ends with exactly one report, with red from step 5 on and the
    // device-number counter left at StartCounter.
    if (running == RunDownload) {
        QCOMPARE(reports, 1);
        for (int i = 0; i < LineCount; ++i)
            QCOMPARE(reportStyles.value(i) == Red, i >= FinalAssemblyLine);
        QCOMPARE(child<QLineEdit>("lineEdit_SerialId_Ini")->text(), QString::number(StartCounter));
    }
    // No message box may have come up; its text goes into the failure output.
    for (const BoxAnswerer::Box &box : boxes->boxes)
        QVERIFY2(box.className != QLatin1String("QMessageBox"), qPrintable(box.text));

    // The window is ready: the next operation goes out and its reply is shown.
    QVERIFY(sim->setFaults({}));
    // Both counts are taken before the click, so the comparisons below measure this one read.
    const int sensorReadsBefore = commandsReceived(CmdReadDeviceData);
    const int boxesBefore = boxes->boxes.size();
    child<QPushButton>("pushButton_SensorRead")->click();
    QCOMPARE(status(), SensorReading);
    QTRY_COMPARE_WITH_TIMEOUT(status(), Ready, StepMs);
    QCOMPARE(boxes->boxes.size(), boxesBefore);
    QCOMPARE(commandsReceived(CmdReadDeviceData), sensorReadsBefore + 1);
    QCOMPARE(reports, running == RunDownload ? 1 : 0);
    // Nothing reached COM7, not even in the rows that selected it.
    QVERIFY(other->received.isEmpty());
}

// The transmitter goes away while a step waits: that step fails after its tries, the next one
// cannot open the port, and the download ends with the warning and then the report.
void TestWindowLinkChange::transmitterGoneDuringDownload()
{
    startSim();
    startWindow();

    child<QPushButton>("pushButton_DownInitialization")->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), FinalAssemblyStep, StepMs);
    // Another program takes the transmitter's pty number as soon as the window lets go of it.
    PtyTaker stranger;
    // Started on the simulator's pty path before the kill, so that it is waiting when the window
    // releases that pty.
    QVERIFY(stranger.start(sim->ptyPath()));
    // SIGKILL leaves COM3's entry dangling, so the next attempt to open the port fails.
    QVERIFY(sim->kill());

    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, StepMs);
    QVERIFY(stranger.taken().contains(PtyTaker::ptyNumber(sim->ptyPath())));
    // Exactly two boxes: the port-open warning first, then the report, which came up with the
    // status already back to ready.
    QCOMPARE(boxes->boxes.size(), 2);
    QCOMPARE(boxes->boxes.at(0).text, PortOpenFailed);
    QCOMPARE(boxes->boxes.at(1).className, QStringLiteral("DialogInitReport"));
    QCOMPARE(boxes->boxes.at(1).statusAtShow, Ready);
    for (int i = 0; i < LineCount; ++i)
        QCOMPARE(reportStyles.value(i) == Red, i >= FinalAssemblyLine);
    QCOMPARE(status(), Ready);
    QCOMPARE(child<QLineEdit>("lineEdit_SerialId_Ini")->text(), QString::number(StartCounter));

    // Nothing is left waiting: the download arms again and its first step is sent.
    startSim();
    child<QPushButton>("pushButton_DownInitialization")->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        status(), QStringLiteral(" 电流输出校准参数复位中,请等待..."), StepMs);
    // The first step's write reaching the simulator shows that no earlier step was left waiting.
    QTRY_VERIFY_WITH_TIMEOUT(commandsReceived(CmdWriteDeviceData) > 0, StepMs);
    QCOMPARE(boxes->boxes.size(), 2);
    // The window never wrote to the pty number it had held before the kill.
    QCOMPARE(stranger.bytesReceived(), 0);
}

QTEST_MAIN(TestWindowLinkChange)
#include "tst_windowlinkchange.moc"
