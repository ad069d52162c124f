#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "dialoginitreport.h"
#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

#include <QDate>
#include <QPointer>

#include <algorithm>

namespace {

const int DownloadSensorStep = 2;
const int DownloadSerialIdStep = 12;
const int DownloadStepDelayMs = 1000;
// downloadStepIssued after arming: differs from every real step, so step 0 goes out.
const int DownloadNotIssued = 100;

const int RangeDecimals = 1;
const int OffsetDecimals = 3;
const int ValueDecimals = 1;

// The combo always has one of the five sets selected; anything else falls back to the first.
int recordIndex(int comboIndex)
{
    return comboIndex >= 0 && comboIndex < InitRecordCount ? comboIndex : 0;
}

// A text that is not a number, or whose float is not finite, is stored as 0.
float storedFloat(const QLineEdit *edit)
{
    float value = 0.0f;
    return toWireFloat(edit->text(), &value) ? value : 0.0f;
}

QString fixed(float value, int decimals)
{
    return QString::number(double(value), 'f', decimals);
}

} // namespace

void MainWindow::on_pushButton_SaveInitialization_clicked()
{
    InitRecord &r = initRecords[recordIndex(ui->comboBox_Init->currentIndex())];
    const QDate date = ui->dateEdit_InfoDate->date();

    r.sensorType = ui->comboBox_SensorType->currentIndex();
    r.zero = storedFloat(ui->lineEdit_SensorZero);
    r.full = storedFloat(ui->lineEdit_SensorFull);
    r.offset = storedFloat(ui->lineEdit_SensorOffset);
    r.unit = ui->comboBox_SensorUnit->currentIndex();
    r.wiring = ui->comboBox_SensorLine->currentIndex();
    r.damping = storedFloat(ui->lineEdit_SensorDump);
    r.alarm = storedFloat(ui->lineEdit_Alarm);
    r.currDir = ui->comboBox_Curr_Dir->currentIndex();
    r.year = date.year();
    r.month = date.month();
    r.day = date.day();
    r.tag = ui->lineEdit_InfoType->text();
    r.descriptor = ui->lineEdit_InfoDepict->text();
    r.message = ui->lineEdit_Information->text();
    r.finalId = ui->lineEdit_FinalId->text().toInt(nullptr, 10);
    r.r0Ohm = storedFloat(ui->lineEdit_A1_0ohm);
    r.r200Ohm = storedFloat(ui->lineEdit_A1_200ohm);
    r.r400Ohm = storedFloat(ui->lineEdit_A1_400ohm);
    r.rZero = storedFloat(ui->lineEdit_A1_Zero);
    r.vMinus10mV = storedFloat(ui->lineEdit_A2_N10mA);
    r.v75mV = storedFloat(ui->lineEdit_A2_P75mA);
    r.cjcZero = storedFloat(ui->lineEdit_CjcZero);

    saveSettings();
}

void MainWindow::on_pushButton_ReadInitialization_clicked()
{
    const InitRecord &r = initRecords[recordIndex(ui->comboBox_Init->currentIndex())];

    ui->comboBox_SensorType->setCurrentIndex(r.sensorType);
    ui->lineEdit_SensorZero->setText(fixed(r.zero, RangeDecimals));
    ui->lineEdit_SensorFull->setText(fixed(r.full, RangeDecimals));
    ui->lineEdit_SensorOffset->setText(fixed(r.offset, OffsetDecimals));
    // Set first, so that the unit handler finds nothing to convert.
    currentUnitIndex = r.unit;
    ui->comboBox_SensorUnit->setCurrentIndex(r.unit);
    ui->comboBox_SensorLine->setCurrentIndex(r.wiring);
    ui->lineEdit_SensorDump->setText(fixed(r.damping, ValueDecimals));
    ui->lineEdit_Alarm->setText(fixed(r.alarm, ValueDecimals));
    ui->comboBox_Curr_Dir->setCurrentIndex(r.currDir);

    const QDate date(r.year, r.month, r.day);
    if (date.isValid())
        ui->dateEdit_InfoDate->setDate(date);

    ui->lineEdit_InfoType->setText(r.tag);
    ui->lineEdit_InfoDepict->setText(r.descriptor);
    ui->lineEdit_Information->setText(r.message);
    ui->lineEdit_FinalId->setText(QString::number(r.finalId));

    ui->lineEdit_A1_0ohm->setText(fixed(r.r0Ohm, ValueDecimals));
    ui->lineEdit_A1_200ohm->setText(fixed(r.r200Ohm, ValueDecimals));
    ui->lineEdit_A1_400ohm->setText(fixed(r.r400Ohm, ValueDecimals));
    ui->lineEdit_A1_Zero->setText(fixed(r.rZero, ValueDecimals));
    ui->lineEdit_A2_N10mA->setText(fixed(r.vMinus10mV, ValueDecimals));
    ui->lineEdit_A2_P75mA->setText(fixed(r.v75mV, ValueDecimals));
    ui->lineEdit_CjcZero->setText(fixed(r.cjcZero, ValueDecimals));
}

void MainWindow::on_pushButton_DownInitialization_clicked()
{
    stopMonitoring();
    // Only the request code is tested, and a download that stalled can always be armed again.
    if (PendingRequest != ReqIdle && !downloadStalled()) {
        warn(tr("系统忙,请等待!              "));
        return;
    }
    std::fill_n(downloadOk.step, DownloadStepFlagCount, uchar(0));
    downloadStep = 0;
    downloadStepIssued = DownloadNotIssued;
    downloading = true;
    wakeTick();
}

void MainWindow::downInitializationStep()
{
    const int step = downloadStep;
    if (step > DownloadLastStep) {
        ui->label_Status->setText(tr(" 准备就绪..."));
        showInitReport();
        return;
    }

    if (step == 0) {
        uchar address = 0;
        if (!readNowGongWei(&address)) {
            downloading = false;
            ui->label_Status->setText(tr(" 准备就绪..."));
            warn(tr("工位号无效,请检查!          "));
            return;
        }
        downloadAddress = address;
    }

    const InitRecord &record = initRecords[recordIndex(ui->comboBox_Init->currentIndex())];
    QString error;
    bool accepted = false;
    if (step == DownloadLastStep) {
        // The device number changed at step 12: command 0 learns the long address again.
        const uchar address = downloadReconnectAddress(ui->lineEdit_NowGongWei->text());
        accepted = link->sendCommand0(address, &error, linkMode, 0, 0);
    } else {
        accepted = link->sendCommand(uchar(downloadStepCommand(step)),
            downloadStepItems(step, record, serialIdCounter), &error, linkMode, downloadAddress,
            DownloadStepDelayMs);
    }

    if (!accepted) {
        warn(error);
        // Refused while another transaction holds the link: the download waits for its result.
        // With nothing running there (the port is gone) no result can come: it ends here.
        if (!link->isBusy()) {
            ui->label_Status->setText(tr(" 准备就绪..."));
            showInitReport();
        }
        return;
    }
    PendingRequest = step;
    downloadStepInFlight = step;
    serialIdStepArmed = step == DownloadSerialIdStep;
    ui->label_Status->setText(tr(downloadStepStatusText(step)));
}

// Nothing in flight and no step left to issue: only a result of another request or a new arming
// moves the download on.
bool MainWindow::downloadStalled() const
{
    return downloading && downloadStepInFlight == NoDownloadStep && downloadStep == downloadStepIssued;
}

// Once the device-number write has gone out the transmitter may hold the number, whatever comes
// back: the counter moves on at once, so that no other transmitter is given the same number.
void MainWindow::countSentDeviceNumber()
{
    if (!serialIdStepArmed || !link->requestSent())
        return;
    serialIdStepArmed = false;
    ++serialIdCounter;
    saveSettings();
    ui->lineEdit_SerialId_Ini->setText(QString::number(serialIdCounter));
}

// The link has ended the step's transaction, by a result or by dropping it.
void MainWindow::downloadTransactionEnded()
{
    countSentDeviceNumber();
    serialIdStepArmed = false;
    downloadStepInFlight = NoDownloadStep;
}

void MainWindow::showInitReport()
{
    QPointer<DialogInitReport> dialog = new DialogInitReport(downloadOk.step, this);
    downloading = false;
    PendingRequest = ReqIdle;
    dialog->exec();
    delete dialog;
}

// A result taken while a download runs. It is the waiting step's only when that step's own request
// went out; stop communication leaves the code cleared but the step in flight known.
void MainWindow::finishDownloadStep(const HartResult &result)
{
    const int step = downloadStepInFlight;
    downloadTransactionEnded();

    if (result.ok && PendingRequest > DownloadLastStep) {
        // A product-information or device-number read ran between two steps.
        ui->label_Status->setText(tr(" 准备就绪..."));
        showInitReport();
        return;
    }
    // A failure, or the reply to another request while the waiting step's send was refused: the
    // step is not done and the next one follows. No warning; the status line stays.
    if (!result.ok || step != downloadStep) {
        ++downloadStep;
        return;
    }

    bool accepted = true;
    if (step == DownloadSensorStep)
        accepted = downloadSensorStepAccepted(result.data);
    else if (step == DownloadSerialIdStep)
        ui->label_Status->setText(tr(" 准备就绪..."));

    if (accepted)
        downloadOk.step[step] = 1;
    ++downloadStep;
}

// New serial settings or another port: the link drops the step in flight, so the download ends
// here with its report; the dropped step and those after it are not done.
void MainWindow::endDownloadDropped()
{
    downloadTransactionEnded();
    if (!downloading)
        return;
    ui->label_Status->setText(tr(" 准备就绪..."));
    showInitReport();
}
