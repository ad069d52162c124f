/*
 * Checks what MainWindow does with its settings store and serial ports at construction and
 * destruction. Each test registers pseudo-terminal ports as COM3 or COM7 through TestConfig,
 * writes a store, then builds the window. Most checks read the store back after deleting the
 * window, because settings are written on exit; the exception is a first start, which writes
 * everything at once. The tests also cover the mode actions, form layout under several fonts, the
 * serial dialog, and a port change during a running request.
 */
#include "boxanswerer.h"
#include "cutwidgets.h"
#include "ptypeer.h"
#include "testconfig.h"
#include "windowchild.h"

#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

const QString HartTitle = QStringLiteral("智能温度(HART)变送器 V1.05 (2017-04-07)");
const QString TwoWireTitle = QStringLiteral("智能温度(二线制)变送器 V1.05 (2017-04-07)");
const QString Ready = QStringLiteral(" 准备就绪...");
// 10 + 5 * 23 = 135 keys; a full write, at first start or at exit, must produce exactly this many.
const int StoreKeys = 10 + 5 * 23;

// A store written by an earlier run: fast serial settings so that failures come quickly.
QVariantMap storedRun(const QVariantMap &changes = QVariantMap())
{
    QVariantMap m = TestConfig::earlierRun(QStringLiteral("COM3"), 0, 0);
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isValid())
            m.insert(it.key(), it.value());
        else
            m.remove(it.key());
    }
    return m;
}

// Compares bit patterns, so the round trip must be exact: 0.1f must come back as the same float,
// and -0.0f would differ from 0.0f.
bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TestWindowStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storeAtStartAndExit_data();
    void storeAtStartAndExit();
    void floatsAndTextsRoundTrip();
    void noPortAtAll();
    void storedPort_data();
    void storedPort();
    void modeActions();
    void formFitsWindow();
    void formRoomForFonts_data();
    void formRoomForFonts();
    void serialDialogChangesMembersOnly();
    void portChangeWhileRequestRuns();

private:
    MainWindow *startWindow();
    template<typename T> T *child(const char *name) { return windowChild<T>(window, name); }
    void trigger(const char *action) { child<QAction>(action)->trigger(); }
    QString status() { return child<QLabel>("label_Status")->text(); }
    QTimer *mainTimer();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<PtyPeer> com3;
    std::unique_ptr<PtyPeer> com7;
    MainWindow *window = nullptr;
};

void TestWindowStartup::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    QVERIFY(TestConfig::isolate(dir->path()));
    // The store path must lie inside the temporary directory before any test writes it.
    QVERIFY(TestConfig::storeFileName().startsWith(dir->path()));
    boxes.reset(new BoxAnswerer);
    com3.reset(new PtyPeer);
    com7.reset(new PtyPeer);
    QVERIFY(com3->isOpen() && com7->isOpen());
}

void TestWindowStartup::cleanup()
{
    delete window;
    window = nullptr;
    boxes.reset();
    com3.reset();
    com7.reset();
    dir.reset();
}

MainWindow *TestWindowStartup::startWindow()
{
    window = new MainWindow;
    boxes->watch(window);
    return window;
}

// Returns null unless exactly one direct-child timer exists, so a second timer fails every check
// that uses it.
QTimer *TestWindowStartup::mainTimer()
{
    const QList<QTimer *> timers = window->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    return timers.size() == 1 ? timers.first() : nullptr;
}

// Rows: an empty store is a first start and writes defaults. Out-of-range indexes fall back to
// defaults at exit, and the highest valid indexes survive. A missing parity becomes 0, not the
// default 1. A garbage Initialization counts as a first start: serial settings reset, with
// SerialBaud 3 back to 0 and SerialRetry 9 back to 3, while Model, SerialId and SensorType2 are
// kept.
void TestWindowStartup::storeAtStartAndExit_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QVariantMap>("atExit");

    const QVariantMap defaults { { QStringLiteral("Initialization"), 12345 },
        { QStringLiteral("SerialBaud"), 0 }, { QStringLiteral("SerialParity"), 1 },
        { QStringLiteral("SerialDataBit"), 3 }, { QStringLiteral("SerialStopBit"), 0 },
        { QStringLiteral("SerialTimeOut"), 1 }, { QStringLiteral("SerialRetry"), 3 } };

    QVariantMap empty = defaults;
    empty.insert(QStringLiteral("Model"), 0);
    empty.insert(QStringLiteral("SerialId"), 0);
    empty.insert(QStringLiteral("SerialPort"), QStringLiteral("COM3"));
    empty.insert(QStringLiteral("SensorType4"), 0);
    empty.insert(QStringLiteral("InfoTag0"), QString());
    // With an empty store the saved port becomes COM3, the only registered port.
    QTest::newRow("empty store") << QVariantMap() << true << HartTitle << QStringLiteral("0") << empty;

    QTest::newRow("indexes out of range")
        << storedRun({ { QStringLiteral("SerialRetry"), 12 }, { QStringLiteral("SerialBaud"), 4 },
               { QStringLiteral("SerialTimeOut"), 7 }, { QStringLiteral("Model"), 5 },
               { QStringLiteral("SerialParity"), 3 }, { QStringLiteral("SerialDataBit"), -1 },
               { QStringLiteral("SerialStopBit"), 2 } })
        << false << HartTitle << QStringLiteral("0")
        << QVariantMap { { QStringLiteral("SerialRetry"), 3 }, { QStringLiteral("SerialBaud"), 0 },
               { QStringLiteral("SerialTimeOut"), 1 }, { QStringLiteral("Model"), 0 },
               { QStringLiteral("SerialParity"), 1 }, { QStringLiteral("SerialDataBit"), 3 },
               { QStringLiteral("SerialStopBit"), 0 } };

    QTest::newRow("highest indexes survive")
        << storedRun({ { QStringLiteral("SerialRetry"), 9 }, { QStringLiteral("SerialBaud"), 3 },
               { QStringLiteral("SerialTimeOut"), 6 }, { QStringLiteral("SerialParity"), 2 },
               { QStringLiteral("SerialStopBit"), 1 }, { QStringLiteral("Model"), 1 } })
        << false << TwoWireTitle << QStringLiteral("0")
        << QVariantMap { { QStringLiteral("SerialRetry"), 9 }, { QStringLiteral("SerialBaud"), 3 },
               { QStringLiteral("SerialTimeOut"), 6 }, { QStringLiteral("SerialParity"), 2 },
               { QStringLiteral("SerialStopBit"), 1 }, { QStringLiteral("Model"), 1 } };

    QTest::newRow("parity missing") << storedRun(
        { { QStringLiteral("SerialParity"), QVariant() }, { QStringLiteral("SerialId"), 123456u } })
                                    << false << HartTitle << QStringLiteral("123456")
                                    << QVariantMap { { QStringLiteral("SerialParity"), 0 },
                                           { QStringLiteral("SerialId"), 123456 } };

    QVariantMap garbageKept = defaults;
    garbageKept.insert(QStringLiteral("Model"), 1);
    garbageKept.insert(QStringLiteral("SerialId"), 77);
    garbageKept.insert(QStringLiteral("SensorType2"), 7);
    QTest::newRow("garbage initialization") << storedRun(
        { { QStringLiteral("Initialization"), QStringLiteral("garbage") }, { QStringLiteral("Model"), 1 },
            { QStringLiteral("SerialId"), 77u }, { QStringLiteral("SerialBaud"), 3 },
            { QStringLiteral("SerialRetry"), 9 }, { QStringLiteral("SensorType2"), 7 } })
                                            << true << TwoWireTitle << QStringLiteral("77") << garbageKept;
}

void TestWindowStartup::storeAtStartAndExit()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, firstStart);
    QFETCH(QString, title);
    QFETCH(QString, counter);
    QFETCH(QVariantMap, atExit);

    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(stored);

    startWindow();
    QVERIFY(boxes->boxes.isEmpty());
    // The title follows Model, and the counter field shows SerialId. The window is idle at start,
    // and its tick interval is 10 ms.
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QCOMPARE(status(), Ready);
    QCOMPARE(child<QLineEdit>("lineEdit_SerialId_Ini")->text(), counter);
    QCOMPARE(child<QComboBox>("comboBox_SensorType")->currentIndex(), 1);
    // Idle: the tick waits for the first work armed.
    QVERIFY(mainTimer() && !mainTimer()->isActive());
    QCOMPARE(mainTimer()->interval(), 10);

    const QVariantMap whileRunning = TestConfig::readStore();
    if (firstStart) {
        // The first-start rule writes the whole store at once.
        QCOMPARE(whileRunning.value(QStringLiteral("Initialization")).toInt(), 12345);
        // A first start writes all 135 keys while the window runs, including SerialRetry 3.
        QCOMPARE(whileRunning.size(), StoreKeys);
        QCOMPARE(whileRunning.value(QStringLiteral("SerialRetry")).toInt(), 3);
    } else {
        // Nothing is written until exit.
        QCOMPARE(whileRunning.size(), stored.size());
    }

    delete window;
    window = nullptr;

    const QVariantMap after = TestConfig::readStore();
    QCOMPARE(after.size(), StoreKeys);
    // Values are compared as strings, so an unsigned 123456 stored matches an int 123456 expected.
    for (auto it = atExit.constBegin(); it != atExit.constEnd(); ++it) {
        const QString actual = after.value(it.key()).toString();
        QVERIFY2(after.contains(it.key()) && actual == it.value().toString(),
            qPrintable(it.key() + QStringLiteral(" = ") + actual));
    }
}

// Floats must keep the Float type and exact bits, and texts with "%" or "@" must survive
// unchanged. Keys absent from the store, such as CjcZero0 and InfoTag3, come back as zero or
// empty.
void TestWindowStartup::floatsAndTextsRoundTrip()
{
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(storedRun({ { QStringLiteral("CjcZero2"), 0.37f },
        { QStringLiteral("A1_0ohm4"), 1.0e-7f }, { QStringLiteral("SensorZero0"), -19999.5f },
        { QStringLiteral("SensorDump3"), 0.1f }, { QStringLiteral("SensorLine1"), -1 },
        { QStringLiteral("InfoMsg4"), QStringLiteral("温度 message = 1%") },
        { QStringLiteral("InitDepict0"), QStringLiteral("@odd text") },
        { QStringLiteral("FinalId3"), 16777215 } }));

    startWindow();
    delete window;
    window = nullptr;

    const QVariantMap after = TestConfig::readStore();
    QCOMPARE(after.size(), StoreKeys);
    QCOMPARE(after.value(QStringLiteral("CjcZero2")).userType(), int(QMetaType::Float));
    QVERIFY(sameFloat(after.value(QStringLiteral("CjcZero2")).toFloat(), 0.37f));
    QVERIFY(sameFloat(after.value(QStringLiteral("A1_0ohm4")).toFloat(), 1.0e-7f));
    QVERIFY(sameFloat(after.value(QStringLiteral("SensorZero0")).toFloat(), -19999.5f));
    QVERIFY(sameFloat(after.value(QStringLiteral("SensorDump3")).toFloat(), 0.1f));
    QVERIFY(sameFloat(after.value(QStringLiteral("CjcZero0")).toFloat(), 0.0f));
    QCOMPARE(after.value(QStringLiteral("SensorLine1")).toInt(), -1);
    QCOMPARE(after.value(QStringLiteral("InfoMsg4")).toString(), QStringLiteral("温度 message = 1%"));
    QCOMPARE(after.value(QStringLiteral("InitDepict0")).toString(), QStringLiteral("@odd text"));
    QCOMPARE(after.value(QStringLiteral("FinalId3")).toInt(), 16777215);
    QCOMPARE(after.value(QStringLiteral("InfoTag3")).toString(), QString());
}

// With no port registered, construction shows one untitled box and the port list stays empty. The
// timer never starts, so the online test stays in its waiting text.
void TestWindowStartup::noPortAtAll()
{
    TestConfig::writeStore(storedRun());

    startWindow();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes.first().className, QStringLiteral("QMessageBox"));
    QCOMPARE(boxes->boxes.first().title, QString());
    QCOMPARE(boxes->boxes.first().text, QStringLiteral("没有可用的串行口.         "));
    QCOMPARE(child<QComboBox>("comboBox_SerialPort")->count(), 0);
    QVERIFY(mainTimer());
    QVERIFY(!mainTimer()->isActive());
    QCOMPARE(window->windowTitle(), HartTitle);

    // Without the main tick the online test never leaves its waiting state.
    trigger("actionSynchronize");
    QCOMPARE(status(), QStringLiteral(" 系统正在联机测试,请等待..."));
    QVERIFY(!mainTimer()->isActive());
    QTest::qWait(300);
    QCOMPARE(status(), QStringLiteral(" 系统正在联机测试,请等待..."));
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestWindowStartup::storedPort_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");

    // Matching is case-sensitive: "com7" falls back to the first item, COM3, as does a missing or
    // vanished port.
    QTest::newRow("stored port listed") << QStringLiteral("COM7") << QStringLiteral("COM7");
    QTest::newRow("stored port gone") << QStringLiteral("COM9") << QStringLiteral("COM3");
    QTest::newRow("other case") << QStringLiteral("com7") << QStringLiteral("COM3");
    QTest::newRow("no stored port") << QString() << QStringLiteral("COM3");
}

void TestWindowStartup::storedPort()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);

    QVERIFY(TestConfig::registerPort(QStringLiteral("COM7"), com7->slavePath()));
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(storedRun({ { QStringLiteral("SerialPort"), stored } }));

    startWindow();
    QComboBox *ports = child<QComboBox>("comboBox_SerialPort");
    QCOMPARE(ports->count(), 2);
    // COM3 is listed before COM7 although COM7 was registered first.
    QCOMPARE(ports->itemText(0), QStringLiteral("COM3"));
    QCOMPARE(ports->itemText(1), QStringLiteral("COM7"));
    QCOMPARE(ports->currentText(), selected);

    delete window;
    window = nullptr;
    // The port actually selected is what gets written at exit, not the stored one.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialPort")).toString(), selected);
}

// The fixed size holds the whole form, and no combo of the form is narrower than its items.
void TestWindowStartup::formFitsWindow()
{
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(storedRun());
    startWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QSize least = window->minimumSizeHint();
    QVERIFY(window->width() >= least.width() && window->height() >= least.height());
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        // The serial port combo is skipped, since its items depend on the ports found.
        if (combo->objectName() == QLatin1String("comboBox_SerialPort"))
            continue;
        const QString what = QStringLiteral("%1: %2 < %3")
                                 .arg(combo->objectName())
                                 .arg(combo->width())
                                 .arg(combo->sizeHint().width());
        QVERIFY2(combo->width() >= combo->sizeHint().width(), qPrintable(what));
    }
}

// Under small and large fonts no widget of either page is cut; the serial-number group keeps its
// 90 pixels wherever its rows fit in them.
void TestWindowStartup::formRoomForFonts_data()
{
    QTest::addColumn<QString>("family"); // with pixels 0: the platform's own font
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("serialGroupKeeps90");
    // Compact: small enough that the style's frames and the text fit as the form was drawn.
    QTest::newRow("compact font") << "DejaVu Sans" << 7 << true;
    // Zero pixels keeps the application font unchanged.
    QTest::newRow("platform font") << "" << 0 << false;
    QTest::newRow("CJK 12 px") << "Noto Sans CJK SC" << 12 << false;
    QTest::newRow("CJK 16 px") << "Noto Sans CJK SC" << 16 << false;
}

void TestWindowStartup::formRoomForFonts()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, serialGroupKeeps90);

    const QFont platformFont = QApplication::font();
    // Restores the application font even if a check returns early, so later tests start with the
    // platform font.
    const auto restoreFont = qScopeGuard([&platformFont] { QApplication::setFont(platformFont); });
    if (pixels > 0) {
        QFont font(family);
        font.setPixelSize(pixels);
        QApplication::setFont(font);
    }
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(storedRun());
    startWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto *pages = child<QStackedWidget>("stackedWidget");
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // Flushes pending layout after a page switch so sizes are final before measuring.
        QApplication::sendPostedEvents();
        const QStringList cut = cutWidgets(child<QWidget>("centralWidget"));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(cut.join("; "))));
    }
    auto *serialGroup = child<QGroupBox>("groupBox_11");
    // Only the compact font keeps the group at 90 pixels; the other fonts must have raised its
    // maximum.
    if (serialGroupKeeps90)
        QCOMPARE(serialGroup->maximumHeight(), 90);
    else
        QVERIFY2(
            serialGroup->maximumHeight() > 90, qPrintable(QString::number(serialGroup->maximumHeight())));
    QVERIFY(serialGroup->height() <= serialGroup->maximumHeight());
}

void TestWindowStartup::modeActions()
{
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(storedRun());
    startWindow();
    // HART starts checked, and the two actions listed are hidden.
    QAction *hart = child<QAction>("actionHART");
    QAction *twoWire = child<QAction>("actionTowLine");
    QVERIFY(hart->isChecked() && !twoWire->isChecked());
    QVERIFY(!child<QAction>("actionParaConfig")->isVisible());
    QVERIFY(!child<QAction>("actionProduceTest")->isVisible());

    trigger("actionTowLine");
    QVERIFY(!hart->isChecked() && twoWire->isChecked());
    QCOMPARE(window->windowTitle(), TwoWireTitle);
    // The choice is stored only when the window closes.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("Model")).toInt(), 0);

    // Choosing the active mode again keeps it checked.
    trigger("actionTowLine");
    QVERIFY(!hart->isChecked() && twoWire->isChecked());
    QCOMPARE(window->windowTitle(), TwoWireTitle);

    // Warning boxes carry the new title.
    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("x"));
    trigger("actionResetMeter");
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes.first().title, TwoWireTitle);
    QCOMPARE(boxes->boxes.first().text, QStringLiteral("工位号无效,请检查!          "));

    trigger("actionHART");
    QVERIFY(hart->isChecked() && !twoWire->isChecked());
    QCOMPARE(window->windowTitle(), HartTitle);

    trigger("actionTowLine");
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("Model")).toInt(), 0);
    delete window;
    window = nullptr;
    // Only destruction writes Model 1, from the last mode chosen.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("Model")).toInt(), 1);
}

void TestWindowStartup::serialDialogChangesMembersOnly()
{
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    TestConfig::writeStore(storedRun());
    startWindow();

    // Sets baud index 3 and retry index 7 in the dialog before BoxAnswerer answers it.
    boxes->prepareDialog = [](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_Buad"))->setCurrentIndex(3);
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_Retry"))->setCurrentIndex(7);
    };
    trigger("actionSetSerialPort");
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes.first().className, QStringLiteral("DialogSetSerialPort"));
    // The dialog changes only window members: the store keeps baud 0 until exit, then holds 3 and
    // 7 with parity still 1.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialBaud")).toInt(), 0);

    delete window;
    window = nullptr;
    const QVariantMap after = TestConfig::readStore();
    QCOMPARE(after.value(QStringLiteral("SerialBaud")).toInt(), 3);
    QCOMPARE(after.value(QStringLiteral("SerialRetry")).toInt(), 7);
    QCOMPARE(after.value(QStringLiteral("SerialParity")).toInt(), 1);
}

void TestWindowStartup::portChangeWhileRequestRuns()
{
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM3"), com3->slavePath()));
    QVERIFY(TestConfig::registerPort(QStringLiteral("COM7"), com7->slavePath()));
    TestConfig::writeStore(storedRun());
    startWindow();
    child<QLineEdit>("lineEdit_NowGongWei")->setText(QStringLiteral("0"));

    // The reset reaches COM3, where nothing answers.
    trigger("actionResetMeter");
    QCOMPARE(status(), QStringLiteral(" 仪表复位中..."));
    QTRY_VERIFY_WITH_TIMEOUT(!com3->received.isEmpty(), 5000);

    // The link drops the transaction, and the window stops waiting for it at once.
    child<QComboBox>("comboBox_SerialPort")->setCurrentIndex(1);
    QCOMPARE(status(), Ready);
    QTest::qWait(2500); // longer than the dropped transaction could have lasted
    QVERIFY(boxes->boxes.isEmpty());
    QCOMPARE(status(), Ready);

    trigger("actionResetMeter");
    QCOMPARE(status(), QStringLiteral(" 仪表复位中..."));
    QTRY_VERIFY_WITH_TIMEOUT(!com7->received.isEmpty(), 5000);
    // The new reset goes to COM7, which also stays silent, so it ends in one timeout box.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->boxes.size(), 1, 15000);
    QCOMPARE(boxes->statusAndTexts(), QStringList { Ready + QStringLiteral(" | 连接超时!") });
    QCOMPARE(status(), Ready);

    delete window;
    window = nullptr;
    // The port in use at exit, COM7, is the one stored.
    QCOMPARE(TestConfig::readStore().value(QStringLiteral("SerialPort")).toString(), QStringLiteral("COM7"));
}

QTEST_MAIN(TestWindowStartup)
#include "tst_windowstartup.moc"
