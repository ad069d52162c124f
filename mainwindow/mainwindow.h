/*
 * Declares the tool's single main window, which ties the generated form to the stored settings,
 * one Hart_serial link and a 10 ms timer that drives requests. Form slots arm work, wakeTick
 * starts the timer, and the finish and show handlers, grouped by source file, take the results.
 * PendingRequest holds the code of the request awaiting its result, or ReqIdle when there is none.
 * The initial-value download keeps its own cursor beside it (downloadStep, downloadStepIssued,
 * downloadStepInFlight), so that a result is matched to the step that sent it.
 */
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QString>

#include "link/hart_serial.h"
#include "mainwindow/initrecord.h"

class QLineEdit;
class QTimer;

namespace Ui {
class MainWindow;
}

// The tool's one window: the form, the settings, the link and the 10 ms request tick.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the form and sizes the fixed window to fit its fonts, then loads settings, writing
    // defaults on first start. It clamps the serial indexes, creates the link and the timer, and
    // lists the COM1 to COM250 ports that probePort accepts. It then applies the stored link mode;
    // constructing stays true throughout, so the combo and dialog slots return at once.
    explicit MainWindow(QWidget *parent = nullptr);
    // Disconnects the serial-number edit first, so that losing focus during teardown runs no slot,
    // then counts a device number already sent and saves settings before the form is deleted.
    ~MainWindow() override;

private slots:
    void on_actionParaConfig_triggered();
    void on_actionProduceTest_triggered();
    // Connected to mainTimer's timeout, which fires every TickMs (10 ms) while the timer runs.
    void onTimerTimeout();
    // Ignored while constructing; otherwise takes the new port name and applies the link settings,
    // which ends a running download with its report.
    void on_comboBox_SerialPort_currentIndexChanged(int);
    void on_actionSynchronize_triggered();
    void on_actionSearchMeter_triggered();
    void on_actionResetMeter_triggered();
    void on_actionProductInformation_triggered();
    void on_actionStopConnect_triggered();
    void on_comboBox_SensorType_currentIndexChanged(int index);
    void on_comboBox_SensorUnit_currentIndexChanged(int index);
    void on_pushButton_SensorRead_clicked();
    void on_pushButton_SensorEdit_clicked();
    void on_pushButton_CurrSend_clicked();
    void on_radioButton_Curr38mA_clicked();
    void on_radioButton_Curr4mA_clicked();
    void on_radioButton_Curr8mA_clicked();
    void on_radioButton_Curr12mA_clicked();
    void on_radioButton_Curr16mA_clicked();
    void on_radioButton_Curr20mA_clicked();
    void on_radioButton_Curr208mA_clicked();
    void on_pushButton_CurrExit_clicked();
    void on_pushButton_InfoRead_clicked();
    void on_pushButton_InfoEdit_clicked();
    void on_pushButton_Start_Stop_clicked();
    void on_pushButton_GongWeiEdit_clicked();
    void on_actionSetSerialPort_triggered();
    void on_pushButton_Para_Read_clicked();
    void on_pushButton_A2_N10mA_clicked();
    void on_pushButton_A2_P80mA_clicked();
    void on_pushButton_V_Read_clicked();
    void on_pushButton_V_Edit_clicked();
    void on_pushButton_V_Clean_clicked();
    void on_pushButton_A1_0ohm_clicked();
    void on_pushButton_A1_200ohm_clicked();
    void on_pushButton_A1_400ohm_clicked();
    void on_pushButton_R_Read_clicked();
    void on_pushButton_R_Edit_clicked();
    void on_pushButton_R_Clean_clicked();
    void Curr_4mA_Check();
    void Curr_4mA_Edit(int index);
    void on_pushButton_Curr_4mA_Check_clicked();
    void on_pushButton_Curr_4mA_Edit_clicked();
    void on_pushButton_Curr_4mA_Check_2_clicked();
    void on_pushButton_Curr_4mA_Edit_2_clicked();
    void Curr_20mA_Check();
    void Curr_20mA_Edit(int index);
    void on_pushButton_Curr_20mA_Check_clicked();
    void on_pushButton_Curr_20mA_Edit_clicked();
    void on_pushButton_Curr_20mA_Check_2_clicked();
    void on_pushButton_Curr_20mA_Edit_2_clicked();
    void Curr_Result();
    void on_pushButton_Curr_Result_clicked();
    void on_pushButton_Curr_Result_2_clicked();
    void on_pushButton_Curr_Exit_clicked();
    void on_pushButton_Curr_Exit_2_clicked();
    void on_pushButton_CJC_Read_clicked();
    void on_pushButton_CJC_Edit_clicked();
    void on_pushButton_Alarm_39mA_clicked();
    void on_pushButton_Alarm_210mA_clicked();
    void on_pushButton_Alarm_Read_clicked();
    void on_pushButton_Alarm_Write_clicked();
    void on_pushButton_MoveZero_clicked();
    void on_pushButton_MoveFull_clicked();
    void on_pushButton_SerialId_R_clicked();
    void on_pushButton_SerialId_W_clicked();
    void on_pushButton_Dir_Read_clicked();
    void on_pushButton_Dir_Write_clicked();
    void on_pushButton_SaveInitialization_clicked();
    void on_pushButton_ReadInitialization_clicked();
    void on_pushButton_DownInitialization_clicked();
    void on_actionHART_triggered();
    void on_actionTowLine_triggered();

private:
    void stopMonitoring();
    // Yields the poll address from the station-number edit; download step 0 ends the download with
    // a warning when this returns false.
    bool readNowGongWei(uchar *address);
    void showReply(const HartResult &result);
    void loadSettings();
    void saveSettings();
    void downInitializationStep();
    void showInitReport();
    bool checkNumberEdit(QLineEdit *edit);
    void inputCalibrate(int phase, int point);
    void readInfoStep(int step);
    void writeInfoStep(int step);

    // requests.cpp
    bool tickNeeded() const;
    // Starts the main tick, which stops itself when it finds no work.
    void wakeTick();
    void warn(const QString &text);
    void refuseInput(QLineEdit *edit, const QString &text);
    void handleResult(const HartResult &result);
    void failCommon(const HartResult &result);
    bool busyAfterStop();
    // delayMs goes to the link with the request; download steps pass 1000 ms.
    bool sendRequest(uchar command, const QVector<HartDataItem> &items, int code, const QString &statusText,
        int delayMs = 0);
    bool sendIdentityRequest(int code, const QString &statusText);
    // settings.cpp
    bool storeInitialized() const;
    // connection.cpp
    void startOnlineTest();
    void probeNextAddress();
    bool issueMonitoringPoll();
    void searchFailed();
    void finishConnection(const HartResult &result);
    void showConnectionReply(const HartResult &result);
    // sensor.cpp
    void finishSensor(const HartResult &result);
    void showSensorReply(const HartResult &result);
    // rangecurrent.cpp
    void finishRangeCurrent(const HartResult &result);
    // calibration.cpp
    void finishCalibration(const HartResult &result);
    void showCalibrationReply(const HartResult &result);
    // trim.cpp
    void finishTrim(const HartResult &result);
    void trimCurrent(QLineEdit *edit, uchar command, const QString &invalidText);
    // alarmdirection.cpp
    void finishAlarmDirection(const HartResult &result);
    // deviceinfo.cpp
    void finishInfo(const HartResult &result);
    void showInfoReply(const HartResult &result);
    // serialnumber.cpp
    void finishSerialNumber(const HartResult &result);
    void takeSerialIdIni();
    // initvalues.cpp
    void finishDownloadStep(const HartResult &result);
    bool downloadStalled() const;
    void countSentDeviceNumber();
    void downloadTransactionEnded();
    void endDownloadDropped();
    // mainwindow.cpp
    void applyLinkSettings();

    Ui::MainWindow *ui = nullptr;
    QTimer *mainTimer = nullptr;
    QString titleText;
    QString versionText;
    qint32 initializationValue = 0;
    // Next device number to write; it is increased and saved as soon as the device-number step's
    // request has gone out, whatever the reply.
    quint32 serialIdCounter = 0;
    // True only while the constructor runs, so slots fired by filling the form do nothing.
    bool constructing = false;
    QString portName;
    // The six serial indexes pick entries of the serial-port dialog; after loading, any value
    // outside 0 to its maximum falls back to its default.
    qint32 baudIndex = 0;
    qint32 parityIndex = 0;
    qint32 dataBitsIndex = 0;
    qint32 stopBitsIndex = 0;
    qint32 timeoutIndex = 0;
    qint32 retryIndex = 0;
    Hart_serial *link = nullptr;
    // ModelHart or ModelTwoWire; any other stored value is reset to ModelHart at start.
    qint32 linkMode = ModelHart;
    // During a download it holds the number of the step in flight, 0 to DownloadLastStep.
    qint32 PendingRequest = 0;
    qint32 requestStep = 0;
    qint32 calPoint = 0;
    bool startPending = false;
    // The unit the shown values are in; set before the unit combo changes, so that the unit
    // handler finds nothing to convert.
    qint32 currentUnitIndex = UnitCelsius;
    quint8 searchAddress = 0;
    bool monitorOutstanding = false;
    bool chainReadAll = false;
    // The init combo's index picks a set; an out-of-range index uses the first.
    InitRecord initRecords[InitRecordCount];
    bool downloading = false;
    // Next step to issue; once it passes DownloadLastStep the download ends with its report.
    qint32 downloadStep = 0;
    // Armed to 100, so that step 0 differs from it and is issued.
    qint32 downloadStepIssued = 0;
    // Cleared on arming; a step's flag is set when that step's own result came back ok and, for
    // the sensor step, was accepted.
    DownloadStepFlags downloadOk;
    // Poll address read at step 0 and used by every step except the last, which reconnects with
    // command 0.
    quint8 downloadAddress = 0;
    // The step whose request the link took and whose result has not come back, or NoDownloadStep.
    qint32 downloadStepInFlight = NoDownloadStep;
    // The device-number step is in the link and has not yet been counted (see countSentDeviceNumber).
    bool serialIdStepArmed = false;
};

#endif // MAINWINDOW_H
