/*
 * Persists the window's serial-link settings, the serial-number counter and the InitRecordCount
 * initial-value records in the user's native settings store, under fixed organization and
 * application names. loadSettings reads every key into members, and a key never written reads as 0
 * or empty. In that case initializationValue differs from StoreInitializedMark, which
 * storeInitialized reports. saveSettings writes every key back together with the mark, so any save
 * marks the store initialized. The key strings must match between the two methods.
 */
#include "mainwindow/mainwindow.h"

#include <QSettings>

namespace {

// Together these names select the store; changing either one makes earlier saved values
// unreachable.
const char *const StoreOrganization = "Morvantic Inc.";
const char *const StoreApplication = "HART";
// "Initialization" holds this once the program has written the store.
const int StoreInitializedMark = 12345;

// recordKey("SensorZero%1", 2) gives "SensorZero2".
QString recordKey(const char *pattern, int record)
{
    return QString::fromLatin1(pattern).arg(record);
}

} // namespace

bool MainWindow::storeInitialized() const
{
    // True only after loadSettings has found the mark written by an earlier saveSettings.
    return initializationValue == StoreInitializedMark;
}

void MainWindow::loadSettings()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(StoreOrganization),
        QString::fromLatin1(StoreApplication));

    // A missing key yields an invalid QVariant, so toInt gives 0, toFloat 0 and toString an empty
    // string.
    initializationValue = store.value(QStringLiteral("Initialization")).toInt();
    linkMode = store.value(QStringLiteral("Model")).toInt();
    portName = store.value(QStringLiteral("SerialPort")).toString();
    baudIndex = store.value(QStringLiteral("SerialBaud")).toInt();
    parityIndex = store.value(QStringLiteral("SerialParity")).toInt();
    dataBitsIndex = store.value(QStringLiteral("SerialDataBit")).toInt();
    stopBitsIndex = store.value(QStringLiteral("SerialStopBit")).toInt();
    timeoutIndex = store.value(QStringLiteral("SerialTimeOut")).toInt();
    retryIndex = store.value(QStringLiteral("SerialRetry")).toInt();
    serialIdCounter = quint32(store.value(QStringLiteral("SerialId")).toInt());

    // Record i uses every key with i appended, so record 0's tag is stored under InfoTag0.
    for (int i = 0; i < InitRecordCount; ++i) {
        InitRecord &r = initRecords[i];
        r.sensorType = store.value(recordKey("SensorType%1", i)).toInt();
        r.zero = store.value(recordKey("SensorZero%1", i)).toFloat();
        r.full = store.value(recordKey("SensorFull%1", i)).toFloat();
        r.offset = store.value(recordKey("SensorOffset%1", i)).toFloat();
        r.unit = store.value(recordKey("SensorUnit%1", i)).toInt();
        r.wiring = store.value(recordKey("SensorLine%1", i)).toInt();
        r.damping = store.value(recordKey("SensorDump%1", i)).toFloat();
        r.alarm = store.value(recordKey("Alarm%1", i)).toFloat();
        r.currDir = store.value(recordKey("CurrDir%1", i)).toInt();
        r.year = store.value(recordKey("Year%1", i)).toInt();
        r.month = store.value(recordKey("Month%1", i)).toInt();
        r.day = store.value(recordKey("Date%1", i)).toInt();
        r.tag = store.value(recordKey("InfoTag%1", i)).toString();
        r.descriptor = store.value(recordKey("InitDepict%1", i)).toString();
        r.message = store.value(recordKey("InfoMsg%1", i)).toString();
        r.finalId = store.value(recordKey("FinalId%1", i)).toInt();
        // These key names differ from the member names; saveSettings uses the same strings, so
        // renaming a key on only one side loses the stored value.
        r.r0Ohm = store.value(recordKey("A1_0ohm%1", i)).toFloat();
        r.r200Ohm = store.value(recordKey("A1_200ohm%1", i)).toFloat();
        r.r400Ohm = store.value(recordKey("A1_400ohm%1", i)).toFloat();
        r.rZero = store.value(recordKey("A1_Zero%1", i)).toFloat();
        r.vMinus10mV = store.value(recordKey("A2_N10mA%1", i)).toFloat();
        r.v75mV = store.value(recordKey("A2_P75mA%1", i)).toFloat();
        r.cjcZero = store.value(recordKey("CjcZero%1", i)).toFloat();
    }
}

void MainWindow::saveSettings()
{
    // Opened for each call; QSettings writes pending changes at the latest when this object is
    // destroyed at the end of the method.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(StoreOrganization),
        QString::fromLatin1(StoreApplication));

    // The mark is written on every save, so the next load reports the store as initialized.
    store.setValue(QStringLiteral("Initialization"), StoreInitializedMark);
    store.setValue(QStringLiteral("Model"), linkMode);
    store.setValue(QStringLiteral("SerialPort"), portName);
    store.setValue(QStringLiteral("SerialBaud"), baudIndex);
    store.setValue(QStringLiteral("SerialParity"), parityIndex);
    store.setValue(QStringLiteral("SerialDataBit"), dataBitsIndex);
    store.setValue(QStringLiteral("SerialStopBit"), stopBitsIndex);
    store.setValue(QStringLiteral("SerialTimeOut"), timeoutIndex);
    store.setValue(QStringLiteral("SerialRetry"), retryIndex);
    // Saved after each accepted serial-number write and after a new start value is typed, so the
    // counter survives a restart.
    store.setValue(QStringLiteral("SerialId"), serialIdCounter);

    // The same keys as loadSettings, so a load after this save restores every record.
    for (int i = 0; i < InitRecordCount; ++i) {
        const InitRecord &r = initRecords[i];
        store.setValue(recordKey("SensorType%1", i), r.sensorType);
        store.setValue(recordKey("SensorZero%1", i), r.zero);
        store.setValue(recordKey("SensorFull%1", i), r.full);
        store.setValue(recordKey("SensorOffset%1", i), r.offset);
        store.setValue(recordKey("SensorUnit%1", i), r.unit);
        store.setValue(recordKey("SensorLine%1", i), r.wiring);
        store.setValue(recordKey("SensorDump%1", i), r.damping);
        store.setValue(recordKey("Alarm%1", i), r.alarm);
        store.setValue(recordKey("CurrDir%1", i), r.currDir);
        store.setValue(recordKey("Year%1", i), r.year);
        store.setValue(recordKey("Month%1", i), r.month);
        store.setValue(recordKey("Date%1", i), r.day);
        store.setValue(recordKey("InfoTag%1", i), r.tag);
        store.setValue(recordKey("InitDepict%1", i), r.descriptor);
        store.setValue(recordKey("InfoMsg%1", i), r.message);
        store.setValue(recordKey("FinalId%1", i), r.finalId);
        store.setValue(recordKey("A1_0ohm%1", i), r.r0Ohm);
        store.setValue(recordKey("A1_200ohm%1", i), r.r200Ohm);
        store.setValue(recordKey("A1_400ohm%1", i), r.r400Ohm);
        store.setValue(recordKey("A1_Zero%1", i), r.rZero);
        store.setValue(recordKey("A2_N10mA%1", i), r.vMinus10mV);
        store.setValue(recordKey("A2_P75mA%1", i), r.v75mV);
        store.setValue(recordKey("CjcZero%1", i), r.cjcZero);
    }
}
