/*
 * Fills the identity labels from the bytes of a command-0 reply, read by fixed position: device
 * type, software and hardware revision, a three-byte device number, and manufacturer. A type or
 * manufacturer byte other than the one known value shows the unknown text.
 */
#include "dialogopi.h"
#include "ui_dialogopi.h"

#include "fixedform.h"

namespace {
// Byte positions in the identity block.
const int IdManufacturer = 0;
const int IdDeviceType = 1;
const int IdSoftwareRevision = 5;
const int IdHardwareRevision = 6;
const int IdDeviceNumber = 8; // three bytes, most significant first

const uchar TemperatureTransmitterType = 10;
const uchar OwnManufacturerId = 17;
}

DialogOPI::DialogOPI(QString title, const uchar *identity, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogOPI)
{
    ui->setupUi(this);
    setWindowTitle(title);

    // Only type 10 is named; every other value falls to the unknown text.
    if (identity[IdDeviceType] == TemperatureTransmitterType)
        ui->label_Type->setText(tr("设备类型: HART温度变送器"));
    else
        ui->label_Type->setText(tr("设备类型: 未知设备类型"));

    ui->label_SoftwareVer->setText(tr("软件版本: v%1").arg(uint(identity[IdSoftwareRevision])));

    const uint hardware = identity[IdHardwareRevision];
    // The hardware byte splits into its upper five bits and lower three: 0x1A (26) shows as v3.2.
    ui->label_HardwareVer->setText(tr("硬件版本: v%1.%2").arg(hardware >> 3).arg(hardware & 7));

    // Big-endian over three bytes: 0x01 0x02 0x03 gives No.66051.
    const quint32 deviceNumber = quint32(identity[IdDeviceNumber]) << 16
        | quint32(identity[IdDeviceNumber + 1]) << 8 | quint32(identity[IdDeviceNumber + 2]);
    ui->label_SerialId->setText(tr("设备编号: No.%1").arg(deviceNumber));

    if (identity[IdManufacturer] == OwnManufacturerId)
        ui->label_Manufacturer->setText(tr("制 造 商: "));
    else
        ui->label_Manufacturer->setText(tr("制 造 商: 未知制造商"));

    growFixedForm(this);
}

DialogOPI::~DialogOPI()
{
    delete ui;
}
