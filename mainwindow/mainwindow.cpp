#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogsetserialport.h"
#include "mainwindow/requestcodes.h"
#include "mainwindow/sensortypes.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QIntValidator>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

namespace {

const int TickMs = 10;
const int FirstPortNumber = 1;
const int LastPortNumber = 250;
const int MaxDeviceNumber = 0xFFFFFF;

// Choices the serial-port dialog offers: highest index and the first-start default.
const int MaxBaudIndex = 3, DefaultBaudIndex = 0;
const int MaxParityIndex = 2, DefaultParityIndex = 1;
const int MaxDataBitsIndex = 3, DefaultDataBitsIndex = 3;
const int MaxStopBitsIndex = 1, DefaultStopBitsIndex = 0;
const int MaxTimeoutIndex = 6, DefaultTimeoutIndex = 1;
const int MaxRetryIndex = 9, DefaultRetryIndex = 3;

// A stored index outside the dialog's choices (negative ones included) falls back to the default.
void clampIndex(int &index, int maxIndex, int defaultIndex)
{
    if (uint(index) > uint(maxIndex))
        index = defaultIndex;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    chainReadAll = false;
    constructing = true;
    downloading = false;

    ui->setupUi(this);
    // The form's 850 x 526 suits compact desktop fonts; where the platform's fonts need more
    // room the window stays fixed in size but grows to hold the whole form. The form's combos keep
    // a minimum width measured before their texts were set, too narrow for them (the new-address
    // combo showed a sliver of its number): each keeps the width its items need.
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        if (combo->count() == 0)
            continue; // the port list, filled below
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setMinimumWidth(combo->sizeHint().width());
    }
    // The serial-number group is capped at 90 pixels; where taller fonts need more for its two
    // rows it takes what they need.
    QGroupBox *serialGroup = ui->groupBox_11;
    serialGroup->layout()->invalidate();
    serialGroup->setMaximumHeight(
        qMax(serialGroup->maximumHeight(), serialGroup->minimumSizeHint().height()));
    // The layouts still hold sizes taken while setupUi built the form; until the first show they
    // would not be measured again. Measure them now, innermost first.
    QList<QWidget *> widgets = findChildren<QWidget *>();
    widgets.prepend(this);
    for (int i = widgets.size() - 1; i >= 0; --i) {
        if (QLayout *layout = widgets.at(i)->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    setFixedSize(size().expandedTo(minimumSizeHint()));

    versionText = tr("V1.05 (2017-04-07)");

    ui->actionParaConfig->setVisible(false);
    ui->actionProduceTest->setVisible(false);

    ui->lineEdit_SensorZero->setValidator(new QDoubleValidator(-19999, 99999, 2, this));
    ui->lineEdit_SensorFull->setValidator(new QDoubleValidator(-19999, 99999, 2, this));
    ui->lineEdit_SensorOffset->setValidator(new QDoubleValidator(-199, 999, 3, this));
    ui->lineEdit_SensorDump->setValidator(new QDoubleValidator(0, 5, 1, this));
    ui->lineEdit_CurrOther->setValidator(new QDoubleValidator(3.8, 20.8, 1, this));
    ui->lineEdit_Alarm->setValidator(new QDoubleValidator(3.9, 21, 1, this));
    ui->lineEdit_FinalId->setValidator(new QIntValidator(0, MaxDeviceNumber, this));
    ui->lineEdit_NowGongWei->setValidator(new QIntValidator(0, MaxPollAddress, this));
    ui->lineEdit_CJC->setValidator(new QDoubleValidator(-50, 50, 1, this));
    ui->lineEdit_SerialId_Ini->setValidator(new QIntValidator(0, MaxDeviceNumber, this));
    ui->lineEdit_Curr_4mA->setValidator(new QDoubleValidator(0, 22, 3, this));
    ui->lineEdit_Curr_20mA->setValidator(new QDoubleValidator(0, 22, 3, this));

    ui->stackedWidget->setCurrentIndex(0);
    PendingRequest = ReqIdle;
    ui->label_Status->setText(tr(" 准备就绪..."));

    // The form leaves the file menu's exit entry unbound; an operator expects it to close the tool.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);

    loadSettings();
    if (!storeInitialized()) {
        baudIndex = DefaultBaudIndex;
        parityIndex = DefaultParityIndex;
        dataBitsIndex = DefaultDataBitsIndex;
        stopBitsIndex = DefaultStopBitsIndex;
        timeoutIndex = DefaultTimeoutIndex;
        retryIndex = DefaultRetryIndex;
        saveSettings();
        loadSettings();
    }

    ui->lineEdit_SerialId_Ini->setText(QString::fromLatin1("%1").arg(serialIdCounter));
    connect(ui->lineEdit_SerialId_Ini, &QLineEdit::editingFinished, this, &MainWindow::takeSerialIdIni);

    clampIndex(baudIndex, MaxBaudIndex, DefaultBaudIndex);
    clampIndex(parityIndex, MaxParityIndex, DefaultParityIndex);
    clampIndex(dataBitsIndex, MaxDataBitsIndex, DefaultDataBitsIndex);
    clampIndex(stopBitsIndex, MaxStopBitsIndex, DefaultStopBitsIndex);
    clampIndex(timeoutIndex, MaxTimeoutIndex, DefaultTimeoutIndex);
    clampIndex(retryIndex, MaxRetryIndex, DefaultRetryIndex);

    link = new Hart_serial(this);
    mainTimer = new QTimer(this);
    mainTimer->setInterval(TickMs);
    connect(mainTimer, &QTimer::timeout, this, &MainWindow::onTimerTimeout);

    ui->comboBox_SerialPort->clear();
    for (int n = FirstPortNumber; n <= LastPortNumber; ++n) {
        const QString name = QString::fromLatin1("COM%1").arg(n);
        if (link->probePort(name))
            ui->comboBox_SerialPort->addItem(name);
    }

    if (ui->comboBox_SerialPort->count() == 0) {
        // The title is still empty here: the mode is applied last.
        QMessageBox::warning(
            this, titleText, tr("没有可用的串行口.         "), QMessageBox::Ok, QMessageBox::Ok);
    } else {
        int stored = 0;
        for (int i = 0; i < ui->comboBox_SerialPort->count(); ++i) {
            if (ui->comboBox_SerialPort->itemText(i) == portName) {
                stored = i;
                break;
            }
        }
        ui->comboBox_SerialPort->setCurrentIndex(stored);
        portName = ui->comboBox_SerialPort->currentText();
        link->applySettings(
            { portName, baudIndex, parityIndex, dataBitsIndex, stopBitsIndex, timeoutIndex, retryIndex });
        // The main tick starts with the first work armed (wakeTick) and stops when it finds none.
    }

    on_comboBox_SensorType_currentIndexChanged(0);
    ui->comboBox_SensorType->setCurrentIndex(SensorPt100);

    if (uint(linkMode) > uint(ModelTwoWire)) {
        linkMode = ModelHart;
        on_actionHART_triggered();
    } else if (linkMode == ModelTwoWire) {
        on_actionTowLine_triggered();
    } else {
        on_actionHART_triggered();
    }

    constructing = false;
}

MainWindow::~MainWindow()
{
    // Deleting the form takes the focus from its edits; no slot may run on a half-destroyed window.
    disconnect(ui->lineEdit_SerialId_Ini, nullptr, this, nullptr);
    countSentDeviceNumber();
    saveSettings();
    delete ui;
}

void MainWindow::on_actionParaConfig_triggered()
{
    ui->stackedWidget->setCurrentWidget(ui->page);
}

void MainWindow::on_actionProduceTest_triggered()
{
    ui->stackedWidget->setCurrentWidget(ui->page_2);
}

void MainWindow::on_comboBox_SerialPort_currentIndexChanged(int)
{
    if (constructing)
        return;
    portName = ui->comboBox_SerialPort->currentText();
    applyLinkSettings();
}

void MainWindow::on_actionSetSerialPort_triggered()
{
    DialogSetSerialPort dialog(
        baudIndex, parityIndex, dataBitsIndex, stopBitsIndex, timeoutIndex, retryIndex, nullptr);
    if (constructing)
        return;
    if (dialog.exec() != QDialog::Accepted)
        return;
    baudIndex = dialog.baudIndex;
    parityIndex = dialog.parityIndex;
    dataBitsIndex = dialog.dataBitsIndex;
    stopBitsIndex = dialog.stopBitsIndex;
    timeoutIndex = dialog.timeoutIndex;
    retryIndex = dialog.retryIndex;
    applyLinkSettings();
}

// The link drops whatever runs when it gets a new port or new settings. The window ends it as stop
// communication does, so that nothing waits for a result that cannot come; a download ends with
// its report.
void MainWindow::applyLinkSettings()
{
    link->applySettings(
        { portName, baudIndex, parityIndex, dataBitsIndex, stopBitsIndex, timeoutIndex, retryIndex });
    on_actionStopConnect_triggered();
    endDownloadDropped();
}

void MainWindow::on_actionHART_triggered()
{
    ui->actionHART->setChecked(true);
    ui->actionTowLine->setChecked(false);
    linkMode = ModelHart;
    ui->actionProduceTest->setVisible(false);
    titleText
        = (linkMode == ModelHart ? tr("智能温度(HART)变送器 ") : tr("智能温度(二线制)变送器 ")) + versionText;
    setWindowTitle(titleText);
}

void MainWindow::on_actionTowLine_triggered()
{
    ui->actionTowLine->setChecked(true);
    ui->actionHART->setChecked(false);
    linkMode = ModelTwoWire;
    ui->actionProduceTest->setVisible(false);
    titleText
        = (linkMode == ModelHart ? tr("智能温度(HART)变送器 ") : tr("智能温度(二线制)变送器 ")) + versionText;
    setWindowTitle(titleText);
}
