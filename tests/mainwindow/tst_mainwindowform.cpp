// Checks the main window's form as the form builds it, before the window's constructor touches it.
#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Alignments are stored as plain ints so they fit in QVariantMap rows and compare directly with
// int(alignment()) in objects().
const int RightAligned = int(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
const int Centred = int(Qt::AlignCenter);
// A label row without an "align" entry is checked against this value, which is the QLabel default
// of left and vertically centred.
const int DefaultLabelAlignment = int(Qt::AlignLeft | Qt::AlignVCenter);
// Expected maximum width or height for widgets whose size the form leaves unlimited.
const int Unlimited = QWIDGETSIZE_MAX;
// Written in the "family,pointSize,weight" form that fontText produces, so fonts are compared as
// text and not as QFont objects.
const char *const DisplayFont = "新宋体,16,bold";

// One object of the form: class, text (title for groups and menus, current text for lists),
// its place ("layout row column [rowspan colspan]" in grids, "layout index" in boxes) and
// properties. Rows follow the order in which the form creates the objects.
struct FormObject
{
    // The object name as the form sets it; it also serves as the data row's tag.
    QString name;
    QString className;
    QString text;
    QString place;
    // Extra checks keyed by name. objects() handles "items", "align", "font", "icon", "shortcut"
    // and "fixedSize" itself and reads every other key as the Qt property of the same name.
    QVariantMap props;
};

// Builds the expected form objects in creation order. objects() checks them row by row, and
// focusFollowsCreationOrder takes the expected tab chain from the order of these rows, so
// reordering rows changes what that test expects.
QVector<FormObject> formObjects()
{
    QVector<FormObject> t;
    // Latin-1 is enough for names, classes and places; text stays a QString because many captions
    // are not ASCII.
    auto add = [&t](const char *name, const char *cls, const QString &text, const char *place,
                   const QVariantMap &props = {}) {
        t.append(
            { QString::fromLatin1(name), QString::fromLatin1(cls), text, QString::fromLatin1(place), props });
    };
    // Property maps shared by many rows below.
    const QVariantMap right { { "align", RightAligned } };
    const QVariantMap centred { { "align", Centred } };
    const QVariantMap readOnly { { "readOnly", true } };
    // Equal minimum and maximum widths pin these edits at 60 pixels, whereas collect only caps the
    // width.
    const QVariantMap width60 { { "minimumWidth", 60 }, { "maximumWidth", 60 } };
    const QVariantMap collect { { "maximumWidth", 60 } };
    const QVariantMap display { { "font", DisplayFont }, { "align", RightAligned } };

    // The window row has an empty place because objects() skips placement for the window itself.
    add("MainWindow", "QMainWindow", "", "",
        { { "fixedSize", QSize(850, 526) }, { "icon", "shouhuiicon_07.png" } });
    add("actionExit", "QAction", "退出(&X)", "",
        { { "icon", "Exit.png" }, { "shortcut", "Ctrl+X" }, { "checkable", false } });
    add("actionSynchronize", "QAction", "联机测试", "",
        { { "icon", "Synchronize.png" }, { "toolTip", "连接当前工位号仪表" } });
    add("actionSearchMeter", "QAction", "搜索仪表", "",
        { { "icon", "report_magnify.png" }, { "toolTip", "搜索在线仪表" } });
    add("actionResetMeter", "QAction", "复位仪表", "",
        { { "icon", "Reset.png" }, { "toolTip", "复位仪表" } });
    add("actionParaConfig", "QAction", "参数组态", "",
        { { "icon", "report_disk.png" }, { "toolTip", "设置仪表基本参数" } });
    add("actionProduceTest", "QAction", "生产调试", "",
        { { "icon", "report_disk.png" }, { "toolTip", "仪表生产调试初始化" } });
    add("actionProductInformation", "QAction", "产品信息", "",
        { { "icon", "About.png" }, { "toolTip", "产品信息的基本信息" } });
    add("actionStopConnect", "QAction", "停止通讯", "",
        { { "icon", "Stop.png" }, { "toolTip", "停止通讯连接" } });
    add("actionSetSerialPort", "QAction", "通讯设置(&S)...", "",
        { { "icon", "contact.png" }, { "iconText", "通讯设置" }, { "toolTip", "通讯设置" },
            { "statusTip", "设置通讯的基本参数" }, { "checkable", false } });
    add("actionHART", "QAction", "HART通讯", "",
        { { "icon", "" }, { "checkable", true }, { "checked", false }, { "toolTip", "HART通讯模式" } });
    add("actionTowLine", "QAction", "二线制通讯", "",
        { { "icon", "" }, { "checkable", true }, { "checked", false }, { "toolTip", "二线制通讯模式" } });
    add("centralWidget", "QWidget", "", "");
    // currentIndex 1 means the second page shows right after setupUi; frame() and
    // loopCurrentTabOrder depend on that.
    add("stackedWidget", "QStackedWidget", "", "verticalLayout 0", { { "currentIndex", 1 }, { "count", 2 } });

    // Page 0.
    add("page", "QWidget", "", "");
    add("groupBox_2", "QGroupBox", "电流微调", "gridLayout_7 0 0");
    add("label_131", "QLabel", "4mA：", "gridLayout 0 0", right);
    add("lineEdit_Curr_4mA_2", "QLineEdit", "", "gridLayout 0 1", width60);
    add("pushButton_Curr_4mA_Check_2", "QPushButton", "检测", "gridLayout 0 2");
    add("pushButton_Curr_4mA_Edit_2", "QPushButton", "修改", "gridLayout 0 3");
    add("label_130", "QLabel", "20mA：", "gridLayout 1 0", right);
    add("lineEdit_Curr_20mA_2", "QLineEdit", "", "gridLayout 1 1", width60);
    add("pushButton_Curr_20mA_Check_2", "QPushButton", "检测", "gridLayout 1 2");
    add("pushButton_Curr_20mA_Edit_2", "QPushButton", "修改", "gridLayout 1 3");
    add("pushButton_Curr_Result_2", "QPushButton", "复位", "gridLayout 2 2");
    add("pushButton_Curr_Exit_2", "QPushButton", "退出", "gridLayout 2 3");
    add("label", "QLabel", "输出方向：", "horizontalLayout_12 0");
    add("comboBox_Curr_Dir", "QComboBox", "正向", "horizontalLayout_12 1",
        { { "items", QStringList { "正向", "反向" } }, { "currentIndex", 0 } });
    add("pushButton_Dir_Read", "QPushButton", "读取", "horizontalLayout_12 2");
    add("pushButton_Dir_Write", "QPushButton", "修改", "horizontalLayout_12 3");

    add("groupBox_4", "QGroupBox", "有源迁移", "gridLayout_7 0 3");
    add("pushButton_MoveZero", "QPushButton", "调整零点", "horizontalLayout_3 0");
    add("pushButton_MoveFull", "QPushButton", "调整满点", "horizontalLayout_3 2");

    // A place with a span: row 2, column 0, one row high and two columns wide in gridLayout_7.
    // placeOf writes the span only when it is not 1 by 1.
    add("groupBox_8", "QGroupBox", "", "gridLayout_7 2 0 1 2");
    add("lineEdit_Pv", "QLineEdit", "", "horizontalLayout_7 0",
        { { "minimumWidth", 120 }, { "font", DisplayFont }, { "styleSheet", "color: rgb(255, 0, 0);" },
            { "align", RightAligned }, { "readOnly", true } });
    add("label_Pv_Unit", "QLabel", "?", "horizontalLayout_7 1", centred);
    add("lineEdit_Current", "QLineEdit", "", "horizontalLayout_7 2",
        { { "font", DisplayFont }, { "align", RightAligned }, { "readOnly", true }, { "styleSheet", "" } });
    add("label_23", "QLabel", "mA", "horizontalLayout_7 3", centred);
    add("lineEdit_Percent", "QLineEdit", "", "horizontalLayout_7 4",
        { { "font", DisplayFont }, { "styleSheet", "" }, { "align", RightAligned }, { "readOnly", true } });
    add("label_24", "QLabel", "%", "horizontalLayout_7 5", centred);
    add("lineEdit_RealCjc", "QLineEdit", "", "horizontalLayout_7 6", display);
    add("label_Cjc_Unit", "QLabel", "?", "horizontalLayout_7 7");
    add("pushButton_Start_Stop", "QPushButton", "启动", "horizontalLayout_7 9",
        { { "minimumHeight", 35 }, { "checkable", true }, { "checked", false } });

    add("groupBox_3", "QGroupBox", "传感器设置", "gridLayout_7 0 1");
    add("label_3", "QLabel", "输入类型：", "gridLayout_2 0 0", right);
    add("comboBox_SensorType", "QComboBox", "Cu50", "gridLayout_2 0 1 1 3",
        { { "items",
              QStringList { "Cu50", "Pt100", "Type B", "Type E", "Type J", "Type K", "Type N", "Type R",
                  "Type S", "Type T", "0...400R" } },
            { "currentIndex", 0 } });
    add("label_4", "QLabel", "零点：", "gridLayout_2 1 0", right);
    add("lineEdit_SensorZero", "QLineEdit", "", "gridLayout_2 1 1");
    add("label_7", "QLabel", "满点：", "gridLayout_2 1 2", right);
    add("lineEdit_SensorFull", "QLineEdit", "", "gridLayout_2 1 3");
    add("label_5", "QLabel", "偏移值：", "gridLayout_2 2 0", right);
    add("lineEdit_SensorOffset", "QLineEdit", "", "gridLayout_2 2 1");
    add("label_8", "QLabel", "单位：", "gridLayout_2 2 2", right);
    add("comboBox_SensorUnit", "QComboBox", "℃", "gridLayout_2 2 3",
        { { "items", QStringList { "℃", "F", "R", "K", "0hm", "mV" } }, { "currentIndex", 0 } });
    add("label_6", "QLabel", "接线方式：", "gridLayout_2 3 0", right);
    add("comboBox_SensorLine", "QComboBox", "2线", "gridLayout_2 3 1",
        { { "items", QStringList { "2线", "3线", "4线" } }, { "currentIndex", 0 } });
    add("label_12", "QLabel", "阻尼时间：", "gridLayout_2 3 2", right);
    add("lineEdit_SensorDump", "QLineEdit", "0.0", "gridLayout_2 3 3");
    add("pushButton_SensorRead", "QPushButton", "读取", "horizontalLayout_2 1");
    add("pushButton_SensorEdit", "QPushButton", "修改", "horizontalLayout_2 2");

    add("groupBox_5", "QGroupBox", "常值电流输出", "gridLayout_7 1 0");
    add("radioButton_Curr38mA", "QRadioButton", "3.8mA", "gridLayout_3 0 1", { { "checked", true } });
    add("radioButton_Curr4mA", "QRadioButton", "4mA", "gridLayout_3 1 0");
    add("radioButton_Curr8mA", "QRadioButton", "8mA", "gridLayout_3 1 1");
    add("radioButton_Curr12mA", "QRadioButton", "12mA", "gridLayout_3 2 0");
    add("radioButton_Curr16mA", "QRadioButton", "16mA", "gridLayout_3 2 1");
    add("radioButton_Curr20mA", "QRadioButton", "20mA", "gridLayout_3 3 0");
    add("radioButton_Curr208mA", "QRadioButton", "20.8mA", "gridLayout_3 3 1");
    add("radioButton_CurrOther", "QRadioButton", "其它电流", "gridLayout_3 4 0");
    add("lineEdit_CurrOther", "QLineEdit", "", "gridLayout_3 4 1");
    add("label_9", "QLabel", "mA", "gridLayout_3 4 2", centred);
    add("pushButton_CurrSend", "QPushButton", "传送", "horizontalLayout_4 1");
    add("pushButton_CurrExit", "QPushButton", "退出控制", "horizontalLayout_4 2");

    add("groupBox_6", "QGroupBox", "报警输出", "gridLayout_7 1 1");
    add("label_11", "QLabel", "输出电流值：", "horizontalLayout_5 0");
    add("lineEdit_Alarm", "QLineEdit", "", "horizontalLayout_5 1");
    add("label_13", "QLabel", "mA", "horizontalLayout_5 2");
    add("pushButton_Alarm_39mA", "QPushButton", "3.8mA", "horizontalLayout_9 1");
    add("pushButton_Alarm_210mA", "QPushButton", "21.0mA", "horizontalLayout_9 2");
    add("pushButton_Alarm_Read", "QPushButton", "读取", "horizontalLayout_10 1");
    add("pushButton_Alarm_Write", "QPushButton", "修改", "horizontalLayout_10 2");

    add("groupBox_7", "QGroupBox", "设备信息", "gridLayout_7 1 3");
    add("label_18", "QLabel", "日期：", "gridLayout_5 0 0", right);
    add("dateEdit_InfoDate", "QDateEdit", "", "gridLayout_5 0 1", { { "date", QDate(2000, 1, 1) } });
    add("label_19", "QLabel", "工位标识：", "gridLayout_5 1 0", right);
    add("lineEdit_InfoType", "QLineEdit", "", "gridLayout_5 1 1", { { "maxLength", 8 } });
    add("label_20", "QLabel", "工位描述：", "gridLayout_5 2 0", right);
    add("lineEdit_InfoDepict", "QLineEdit", "", "gridLayout_5 2 1", { { "maxLength", 16 } });
    add("label_21", "QLabel", "设备信息：", "gridLayout_5 3 0", right);
    add("lineEdit_Information", "QLineEdit", "", "gridLayout_5 3 1", { { "maxLength", 32 } });
    // The edit is listed before its label because rows follow creation order and not grid
    // position.
    add("lineEdit_FinalId", "QLineEdit", "", "gridLayout_5 4 1");
    add("label_15", "QLabel", "装配号：", "gridLayout_5 4 0", right);
    add("pushButton_InfoRead", "QPushButton", "读取", "horizontalLayout_6 1");
    add("pushButton_InfoEdit", "QPushButton", "修改", "horizontalLayout_6 2");

    add("groupBox_9", "QGroupBox", "", "gridLayout_7 2 3");
    add("label_25", "QLabel", "当前工位号：", "gridLayout_6 0 0", right);
    add("lineEdit_NowGongWei", "QLineEdit", "0", "gridLayout_6 0 1 1 2");
    add("label_26", "QLabel", "更改工位号：", "gridLayout_6 1 0", right);
    // Sixteen items, "0" through "15".
    QStringList addresses;
    for (int i = 0; i <= 15; ++i)
        addresses << QString::number(i);
    add("comboBox_ChangeGongWei", "QComboBox", "0", "gridLayout_6 1 1",
        { { "items", addresses }, { "currentIndex", 0 } });
    add("pushButton_GongWeiEdit", "QPushButton", "修改", "gridLayout_6 1 2");

    // Page 1.
    add("page_2", "QWidget", "", "");
    add("groupBox_10", "QGroupBox", "电压输入校准", "verticalLayout_11 0");
    add("label_87", "QLabel", "-10mV：", "gridLayout_22 0 0", right);
    add("lineEdit_A2_N10mA", "QLineEdit", "", "gridLayout_22 0 1");
    add("pushButton_A2_N10mA", "QPushButton", "采集", "gridLayout_22 0 2", collect);
    add("label_86", "QLabel", "75mV：", "gridLayout_22 0 3", right);
    add("lineEdit_A2_P75mA", "QLineEdit", "", "gridLayout_22 0 4");
    add("pushButton_A2_P80mA", "QPushButton", "采集", "gridLayout_22 0 5", collect);
    add("pushButton_V_Read", "QPushButton", "读取", "horizontalLayout_20 1");
    add("pushButton_V_Edit", "QPushButton", "修改", "horizontalLayout_20 2");
    add("pushButton_V_Clean", "QPushButton", "清除", "horizontalLayout_20 3");

    add("groupBox_31", "QGroupBox", "环境温度校准", "verticalLayout_11 1");
    add("label_116", "QLabel", "环境温度值：", "gridLayout_9 0 0", right);
    add("lineEdit_CJC", "QLineEdit", "", "gridLayout_9 0 1", readOnly);
    add("label_117", "QLabel", "℃", "gridLayout_9 0 2");
    add("pushButton_CJC_Read", "QPushButton", "读取", "gridLayout_9 0 3");
    add("label_17", "QLabel", "CJC零点修正：", "gridLayout_9 1 0", right);
    add("lineEdit_CjcZero", "QLineEdit", "", "gridLayout_9 1 1");
    add("pushButton_CJC_Edit", "QPushButton", "校准", "gridLayout_9 1 3");

    // Explicit size limits are listed so they are compared as properties; maximumHeight 90
    // replaces the Unlimited default that objects() would otherwise add for group boxes.
    add("groupBox_11", "QGroupBox", "设置设备序列号", "verticalLayout_11 2",
        { { "minimumWidth", 0 }, { "minimumHeight", 0 }, { "maximumWidth", Unlimited },
            { "maximumHeight", 90 } });
    add("label_14", "QLabel", "序列号初值：", "gridLayout_4 0 0");
    add("lineEdit_SerialId_Ini", "QLineEdit", "", "gridLayout_4 0 1");
    add("label_16", "QLabel", "设备序列号：", "gridLayout_4 1 0");
    add("lineEdit_SerialId", "QLineEdit", "", "gridLayout_4 1 1", readOnly);
    add("pushButton_SerialId_R", "QPushButton", "读取", "gridLayout_4 1 2");
    add("pushButton_SerialId_W", "QPushButton", "修改", "gridLayout_4 0 2");

    add("groupBox_12", "QGroupBox", "参数初始化", "verticalLayout_11 3");
    add("pushButton_SaveInitialization", "QPushButton", "保存为初始值", "horizontalLayout_13 0");
    add("pushButton_ReadInitialization", "QPushButton", "读取初始值", "horizontalLayout_13 1");
    add("comboBox_Init", "QComboBox", "1", "horizontalLayout_13 2",
        { { "items", QStringList { "1", "2", "3", "4", "5" } }, { "currentIndex", 0 } });
    add("pushButton_DownInitialization", "QPushButton", "下载初始值", "horizontalLayout_13 4");

    add("groupBox_29", "QGroupBox", "电阻输入校准", "verticalLayout_28 0");
    add("label_100", "QLabel", " 0Ω：", "gridLayout_8 0 0", right);
    add("lineEdit_A1_0ohm", "QLineEdit", "", "gridLayout_8 0 1");
    add("pushButton_A1_0ohm", "QPushButton", "采集", "gridLayout_8 0 3", collect);
    add("label_101", "QLabel", "200Ω：", "gridLayout_8 0 4", right);
    add("lineEdit_A1_200ohm", "QLineEdit", "", "gridLayout_8 0 5");
    add("pushButton_A1_200ohm", "QPushButton", "采集", "gridLayout_8 0 6", collect);
    add("lineEdit_A1_Zero", "QLineEdit", "", "gridLayout_8 1 1");
    add("label_10", "QLabel", "L：", "gridLayout_8 1 0", right);
    add("label_2", "QLabel", "400Ω：", "gridLayout_8 1 4");
    add("lineEdit_A1_400ohm", "QLineEdit", "", "gridLayout_8 1 5");
    add("pushButton_A1_400ohm", "QPushButton", "采集", "gridLayout_8 1 6", collect);
    add("pushButton_R_Read", "QPushButton", "读取", "horizontalLayout_8 1");
    add("pushButton_R_Edit", "QPushButton", "修改", "horizontalLayout_8 2");
    add("pushButton_R_Clean", "QPushButton", "消除", "horizontalLayout_8 3");

    add("groupBox_30", "QGroupBox", "电流输出校准", "verticalLayout_28 1");
    add("lineEdit_Curr_20mA", "QLineEdit", "", "gridLayout_24 1 1");
    add("label_115", "QLabel", "20mA：", "gridLayout_24 1 0", right);
    add("pushButton_Curr_Result", "QPushButton", "复位", "gridLayout_24 0 4");
    add("pushButton_Curr_Exit", "QPushButton", "退出", "gridLayout_24 1 4");
    add("pushButton_Curr_20mA_Edit", "QPushButton", "修改", "gridLayout_24 1 3");
    add("label_114", "QLabel", "4mA：", "gridLayout_24 0 0", right);
    add("pushButton_Curr_4mA_Edit", "QPushButton", "修改", "gridLayout_24 0 3");
    add("pushButton_Curr_4mA_Check", "QPushButton", "检测", "gridLayout_24 0 2");
    add("pushButton_Curr_20mA_Check", "QPushButton", "检测", "gridLayout_24 1 2");
    add("lineEdit_Curr_4mA", "QLineEdit", "", "gridLayout_24 0 1");

    add("groupBox_32", "QGroupBox", "过程变量", "verticalLayout_28 2");
    add("label_118", "QLabel", "PV  值：", "gridLayout_26 0 0");
    add("lineEdit_Para_Pv", "QLineEdit", "", "gridLayout_26 0 1", readOnly);
    add("label_119", "QLabel", "℃", "gridLayout_26 0 2");
    add("label_124", "QLabel", "环境温度：", "gridLayout_26 0 3");
    add("lineEdit_Para_Cjc", "QLineEdit", "", "gridLayout_26 0 4", readOnly);
    add("label_127", "QLabel", "℃", "gridLayout_26 0 5");
    add("label_120", "QLabel", "电流值：", "gridLayout_26 1 0");
    add("lineEdit_Para_Curr", "QLineEdit", "", "gridLayout_26 1 1", readOnly);
    add("label_122", "QLabel", "mA", "gridLayout_26 1 2");
    add("label_125", "QLabel", "测量电阻：", "gridLayout_26 1 3");
    add("lineEdit_Para_Ohm", "QLineEdit", "", "gridLayout_26 1 4", readOnly);
    add("label_128", "QLabel", "ohm", "gridLayout_26 1 5");
    add("label_121", "QLabel", "百分比：", "gridLayout_26 2 0");
    add("lineEdit_Para_Parent", "QLineEdit", "", "gridLayout_26 2 1", readOnly);
    add("label_123", "QLabel", "%", "gridLayout_26 2 2");
    add("label_126", "QLabel", "信号电压：", "gridLayout_26 2 3");
    add("lineEdit_Para_mV", "QLineEdit", "", "gridLayout_26 2 4", readOnly);
    add("label_129", "QLabel", "mV", "gridLayout_26 2 5");
    add("pushButton_Para_Read", "QPushButton", "查看", "gridLayout_26 2 6");

    // Bottom strip, menus and tool bar.
    add("groupBox", "QGroupBox", "", "verticalLayout 1");
    add("label_Status", "QLabel", "", "horizontalLayout 0");
    // An empty items list means the combo must start with no entries, so its current text is empty
    // too.
    add("comboBox_SerialPort", "QComboBox", "", "horizontalLayout 2", { { "items", QStringList() } });
    add("menuBar", "QMenuBar", "", "");
    add("menu_F", "QMenu", "文件(&F)", "");
    add("menu_T", "QMenu", "工具(&T)", "");
    add("menuA", "QMenu", "工作模式选择", "");
    add("menu_H", "QMenu", "帮助(&H)", "");
    // movable and floatable are separate properties and are checked separately.
    add("mainToolBar", "QToolBar", "", "",
        { { "movable", false }, { "floatable", true }, { "autoFillBackground", true } });
    return t;
}

// Returns what a row's text column refers to: the text of a button, label, edit or action, the
// title of a group box, menu or window, or a combo's current text. Any other class gives an empty
// string, so rows for pages and plain containers expect "".
QString textOf(QObject *o)
{
    if (auto *w = qobject_cast<QAbstractButton *>(o))
        return w->text();
    if (auto *w = qobject_cast<QLabel *>(o))
        return w->text();
    if (auto *w = qobject_cast<QLineEdit *>(o))
        return w->text();
    if (auto *w = qobject_cast<QGroupBox *>(o))
        return w->title();
    if (auto *w = qobject_cast<QComboBox *>(o))
        return w->currentText();
    if (auto *w = qobject_cast<QMenu *>(o))
        return w->title();
    if (auto *w = qobject_cast<QMainWindow *>(o))
        return w->windowTitle();
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    return QString();
}

// For example, a 16-point bold font gives "family,16,bold". pointSize is -1 for a font set in
// pixels, which would then differ from the table.
QString fontText(const QFont &f)
{
    return QStringLiteral("%1,%2,%3").arg(f.family()).arg(f.pointSize()).arg(f.bold() ? "bold" : "normal");
}

// Both icons are rendered at 16x16 and converted to one pixel format, so the check compares pixels
// rather than icon objects.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The layout that holds a widget, and the widget's place in it as the table writes it.
QString placeOf(QWidget *root, QWidget *w)
{
    // Searches every layout below root; the first named layout that holds w gives the answer.
    const auto layouts = root->findChildren<QLayout *>();
    for (QLayout *l : layouts) {
        // indexOf returns -1 when w is not a direct item of this layout.
        const int index = l->indexOf(w);
        if (index < 0 || l->objectName().isEmpty() || l->objectName().startsWith('_'))
            continue; // the toolkit's own layouts (main window, stacked widget)
        if (auto *g = qobject_cast<QGridLayout *>(l)) {
            int row, column, rowSpan, columnSpan;
            // getItemPosition turns the flat item index into grid coordinates. For example,
            // groupBox_8 at row 2, column 0 spanning 1x2 yields "gridLayout_7 2 0 1 2", while
            // label_131 in a single cell yields "gridLayout 0 0".
            g->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            QString place = QStringLiteral("%1 %2 %3").arg(l->objectName()).arg(row).arg(column);
            if (rowSpan != 1 || columnSpan != 1)
                place += QStringLiteral(" %1 %2").arg(rowSpan).arg(columnSpan);
            return place;
        }
        // Box layouts report the item index, which also counts spacers and nested layouts. For
        // example, pushButton_MoveFull is index 2 in horizontalLayout_3 because index 1 holds a
        // spacer.
        return QStringLiteral("%1 %2").arg(l->objectName()).arg(index);
    }
    // Empty when no named layout holds w, which matches rows whose place is "".
    return QString();
}

// Classes whose widgets should appear in the tab chain. focusFollowsCreationOrder also requires
// Qt::TabFocus in each widget's policy, so this list and the form's focus policies must agree.
bool takesTabFocus(const QString &className)
{
    static const QStringList classes { "QLineEdit", "QPushButton", "QComboBox", "QRadioButton", "QDateEdit" };
    return classes.contains(className);
}

} // namespace

class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void objects_data();
    void objects();
    void layouts_data();
    void layouts();
    void frame();
    void slotsMatchForm();
    void focusFollowsCreationOrder();
    void loopCurrentTabOrder();

private:
    // Rebuilt by init() before each test function and data row and destroyed by cleanup()
    // afterwards, so no check sees changes that another check made.
    QMainWindow *window = nullptr;
    // The generated form is set up on a plain QMainWindow and not on MainWindow, so the tests see
    // the form exactly as setupUi leaves it.
    Ui_MainWindow *ui = nullptr;
};

void TestMainWindowForm::init()
{
    window = new QMainWindow;
    ui = new Ui_MainWindow;
    ui->setupUi(window);
}

void TestMainWindowForm::cleanup()
{
    // The widgets are children of window, so deleting window frees them.
    delete ui;
    ui = nullptr;
    delete window;
    window = nullptr;
}

void TestMainWindowForm::objects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QVariantMap>("props");
    // One data row per table entry, tagged with the object name.
    for (const FormObject &o : formObjects())
        QTest::newRow(qPrintable(o.name)) << o.name << o.className << o.text << o.place << o.props;
}

void TestMainWindowForm::objects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, place);
    QFETCH(QVariantMap, props);

    // The window has its own row, and findChild searches only descendants, so the window is
    // matched by name first.
    QObject *o = name == window->objectName() ? window : window->findChild<QObject *>(name);
    QVERIFY2(o, qPrintable(name));
    QCOMPARE(QString::fromLatin1(o->metaObject()->className()), className);
    // A duplicated object name would make findChild's pick ambiguous, so each name must occur
    // exactly once among descendants; for the window the count is zero.
    QCOMPARE(window->findChildren<QObject *>(name).size(), o == window ? 0 : 1);
    QCOMPARE(textOf(o), text);
    // The window has no place of its own, so its row's empty place is not checked.
    if (auto *w = qobject_cast<QWidget *>(o); w && w != window)
        QCOMPARE(placeOf(window, w), place);

    // What the form leaves at the toolkit's defaults unless the row says otherwise.
    if (className == "QLineEdit") {
        // insert with value(key, default) keeps the row's own entry and otherwise adds the
        // default. For example, an edit row without readOnly is still checked to be writable.
        props.insert("readOnly", props.value("readOnly", false));
        // 32767 is QLineEdit's default maxLength; the rows that give 8, 16 or 32 override it.
        props.insert("maxLength", props.value("maxLength", 32767));
        props.insert("maximumWidth", props.value("maximumWidth", Unlimited));
        props.insert("maximumHeight", props.value("maximumHeight", Unlimited));
    } else if (className == "QPushButton") {
        props.insert("checkable", props.value("checkable", false));
        props.insert("maximumWidth", props.value("maximumWidth", Unlimited));
    } else if (className == "QRadioButton") {
        props.insert("checked", props.value("checked", false));
    } else if (className == "QLabel") {
        props.insert("align", props.value("align", DefaultLabelAlignment));
    } else if (className == "QGroupBox") {
        props.insert("maximumHeight", props.value("maximumHeight", Unlimited));
    }

    // Checks every listed or defaulted property. Failure messages name the check as "object.key",
    // for example "lineEdit_Pv.readOnly".
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const QString key = it.key();
        const QVariant expected = it.value();
        const QByteArray what = (name + '.' + key).toUtf8();
        // Compares the full ordered list of item texts, so an added, missing or reordered entry
        // fails.
        if (key == "items") {
            auto *combo = qobject_cast<QComboBox *>(o);
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, expected.toStringList());
        } else if (key == "align") {
            // -1 is kept when the object is neither a label nor an edit; none of the expected
            // alignments is -1, so such a row fails.
            int actual = -1;
            if (auto *l = qobject_cast<QLabel *>(o))
                actual = int(l->alignment());
            else if (auto *e = qobject_cast<QLineEdit *>(o))
                actual = int(e->alignment());
            QVERIFY2(actual == expected.toInt(), what.constData());
        } else if (key == "font") {
            QCOMPARE(fontText(qobject_cast<QWidget *>(o)->font()), expected.toString());
        } else if (key == "icon") {
            // The window row reads windowIcon; any other row with an icon is read as a QAction.
            const QIcon icon = o->property("windowIcon").isValid() && o == window
                ? window->windowIcon()
                : qobject_cast<QAction *>(o)->icon();
            // An empty name requires the icon to be null.
            if (expected.toString().isEmpty()) {
                QVERIFY2(icon.isNull(), what.constData());
            } else {
                // Expected icons come from the :/images/images/ resource prefix. Both icons must
                // be non-null before their pixels are compared, so two empty icons cannot match.
                const QIcon wanted(QStringLiteral(":/images/images/") + expected.toString());
                QVERIFY2(!wanted.isNull() && !icon.isNull(), what.constData());
                QVERIFY2(iconImage(icon) == iconImage(wanted), what.constData());
            }
        } else if (key == "shortcut") {
            // QKeySequence::toString uses its portable form by default, for example "Ctrl+X".
            QCOMPARE(qobject_cast<QAction *>(o)->shortcut().toString(), expected.toString());
        } else if (key == "fixedSize") {
            // A fixed size means the current, minimum and maximum sizes all equal the value, for
            // example 850x526 for the window.
            auto *w = qobject_cast<QWidget *>(o);
            QCOMPARE(w->size(), expected.toSize());
            QCOMPARE(w->minimumSize(), expected.toSize());
            QCOMPARE(w->maximumSize(), expected.toSize());
        } else {
            // Any other key is read as a Qt property. The isValid check fails the row when the
            // class has no property by that name, so a misspelt key cannot pass quietly.
            const QVariant actual = o->property(key.toLatin1().constData());
            QVERIFY2(actual.isValid(), what.constData());
            // QVariant equality; the message shows both values as text, for example
            // "groupBox_11.maximumHeight: 100 != 90".
            QVERIFY2(actual == expected,
                qPrintable(QStringLiteral("%1: %2 != %3")
                               .arg(QString::fromUtf8(what), actual.toString(), expected.toString())));
        }
    }
}

void TestMainWindowForm::layouts_data()
{
    // Margins "left top right bottom", "s" for the style's default; items lists only the
    // entries that are not widgets: "index:layoutName", "index:h40x20" (horizontal spacer) or
    // "index:v20x23" (vertical spacer).
    QTest::addColumn<QString>("name");
    // Spacing in pixels between items.
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QString>("margins");
    // The item count includes widgets, nested layouts and spacers.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("items");
    // Adds one row tagged with the layout's name.
    auto row = [](const char *name, int spacing, const char *margins, int count, const char *items) {
        QTest::newRow(name) << QString::fromLatin1(name) << spacing << QString::fromLatin1(margins) << count
                            << QString::fromLatin1(items);
    };
    // "s s s 9" takes three sides from the style and expects 9 pixels at the bottom.
    row("verticalLayout", 6, "s s s 9", 2, "");
    // "1:h40x20" means item 1 is a horizontal spacer with a 40x20 size hint.
    row("horizontalLayout", 6, "s 0 0 0", 3, "1:h40x20");
    row("gridLayout_7", 6, "0 0 0 0", 8, "");
    row("verticalLayout_2", 6, "11 11 11 11", 3, "0:gridLayout 1:v20x23 2:horizontalLayout_12");
    row("gridLayout", 6, "0 0 0 0", 10, "");
    row("horizontalLayout_12", 2, "0 0 0 0", 4, "");
    row("verticalLayout_4", 6, "11 11 11 11", 3, "0:v20x47 1:horizontalLayout_3 2:v20x47");
    row("horizontalLayout_3", 6, "0 0 0 0", 3, "1:h40x20");
    row("verticalLayout_8", 6, "s 0 s 0", 1, "0:horizontalLayout_7");
    // The spacer at index 8 is why pushButton_Start_Stop sits at index 9 in the object table.
    row("horizontalLayout_7", 2, "0 0 0 0", 10, "8:h40x20");
    row("verticalLayout_3", 6, "11 11 11 11", 3, "0:gridLayout_2 1:v20x1 2:horizontalLayout_2");
    row("gridLayout_2", 6, "0 0 0 0", 14, "");
    row("horizontalLayout_2", 6, "0 0 0 0", 3, "0:h40x20");
    row("verticalLayout_5", 6, "11 11 11 11", 3, "0:gridLayout_3 1:v20x13 2:horizontalLayout_4");
    row("gridLayout_3", 6, "0 0 0 0", 10, "");
    row("horizontalLayout_4", 6, "0 0 0 0", 3, "0:h40x20");
    row("verticalLayout_6", 6, "11 11 11 11", 4,
        "0:horizontalLayout_5 1:horizontalLayout_9 2:v20x67 3:horizontalLayout_10");
    row("horizontalLayout_5", 6, "0 0 0 0", 3, "");
    row("horizontalLayout_9", 6, "0 0 0 0", 3, "0:h40x20");
    row("horizontalLayout_10", 6, "0 0 0 0", 3, "0:h40x20");
    row("verticalLayout_7", 6, "11 11 11 11", 2, "0:gridLayout_5 1:horizontalLayout_6");
    row("gridLayout_5", 6, "0 0 0 0", 10, "");
    row("horizontalLayout_6", 6, "0 0 0 0", 3, "0:h40x20");
    row("verticalLayout_9", 6, "s 0 s 0", 1, "0:gridLayout_6");
    row("gridLayout_6", 6, "0 0 0 0", 5, "");
    row("horizontalLayout_11", 6, "11 11 11 11", 2, "0:verticalLayout_11 1:verticalLayout_28");
    row("verticalLayout_11", 6, "0 0 0 0", 5, "4:v20x40");
    row("verticalLayout_28", 6, "0 0 0 0", 4, "3:v20x40");
    row("verticalLayout_26", 6, "9 9 9 s", 2, "0:gridLayout_22 1:horizontalLayout_20");
    row("gridLayout_22", 6, "0 0 0 0", 6, "");
    row("horizontalLayout_20", 6, "0 0 0 0", 4, "0:h40x20");
    row("gridLayout_9", 6, "11 11 11 11", 7, "");
    row("gridLayout_4", 6, "11 11 11 11", 6, "");
    // The 155-pixel spacer at index 3 is why pushButton_DownInitialization sits at index 4.
    row("horizontalLayout_13", 6, "11 11 11 11", 5, "3:h155x20");
    row("verticalLayout_10", 6, "11 11 11 11", 2, "0:gridLayout_8 1:horizontalLayout_8");
    row("gridLayout_8", 6, "0 0 0 0", 11, "");
    row("horizontalLayout_8", 6, "0 0 0 0", 4, "0:h18x20");
    row("gridLayout_24", 6, "11 11 11 11", 10, "");
    row("gridLayout_26", 6, "11 11 11 11", 19, "");
}

void TestMainWindowForm::layouts()
{
    QFETCH(QString, name);
    QFETCH(int, spacing);
    QFETCH(QString, margins);
    QFETCH(int, count);
    QFETCH(QString, items);

    // findChild searches the whole tree by name, so nested layouts are found too.
    auto *layout = window->findChild<QLayout *>(name);
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), spacing);

    const QStringList m = margins.split(' ');
    const QMargins actual = layout->contentsMargins();
    // Style defaults are read for the layout's own parent widget, which is passed to pixelMetric.
    QWidget *owner = layout->parentWidget();
    QStyle *style = owner->style();
    const int styleDefault[4] = { style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, owner),
        style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, owner),
        style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, owner),
        style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, owner) };
    const int sides[4] = { actual.left(), actual.top(), actual.right(), actual.bottom() };
    // Sides are compared in order left, top, right, bottom; "s" takes the style's value for that
    // side.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sides[i], m.at(i) == "s" ? styleDefault[i] : m.at(i).toInt());

    QCOMPARE(layout->count(), count);
    QStringList others;
    // Widgets are skipped. Only nested layouts and spacers are recorded as "index:..." entries
    // joined by spaces, which is the form of the items column.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout()) {
            others << QStringLiteral("%1:%2").arg(i).arg(inner->objectName());
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            const QSize hint = spacer->sizeHint();
            const QSizePolicy policy = spacer->sizePolicy();
            // A spacer's direction comes from its size policy: Expanding horizontally with Minimum
            // vertically is horizontal, and the reverse is vertical. Any other policy fails the
            // row.
            const bool horizontal = policy.horizontalPolicy() == QSizePolicy::Expanding
                && policy.verticalPolicy() == QSizePolicy::Minimum;
            const bool vertical = policy.horizontalPolicy() == QSizePolicy::Minimum
                && policy.verticalPolicy() == QSizePolicy::Expanding;
            QVERIFY2(horizontal || vertical, qPrintable(name));
            // For example, a horizontal spacer at index 1 with a 40x20 hint becomes "1:h40x20".
            others << QStringLiteral("%1:%2%3x%4")
                          .arg(i)
                          .arg(horizontal ? "h" : "v")
                          .arg(hint.width())
                          .arg(hint.height());
        }
    }
    QCOMPARE(others.join(' '), items);
}

void TestMainWindowForm::frame()
{
    // Right after the build: page 1 shows, no title, no status bar.
    QVERIFY(window->windowTitle().isEmpty());
    // Index 1 is the second page, page_2, as the next two checks confirm.
    QCOMPARE(ui->stackedWidget->currentIndex(), 1);
    QCOMPARE(ui->stackedWidget->widget(0), ui->page);
    QCOMPARE(ui->stackedWidget->widget(1), ui->page_2);
    QCOMPARE(window->centralWidget(), ui->centralWidget);
    QCOMPARE(window->menuBar(), ui->menuBar);
    // setupUi must create no status bar anywhere under the window.
    QVERIFY(!window->findChild<QStatusBar *>());
    QVERIFY(ui->groupBox->title().isEmpty());

    // The menu bar holds three menus; menuA is not among them because it sits inside menu_T.
    QCOMPARE(ui->menuBar->actions(),
        (QList<QAction *> { ui->menu_F->menuAction(), ui->menu_T->menuAction(), ui->menu_H->menuAction() }));
    QCOMPARE(ui->menu_F->actions(), QList<QAction *> { ui->actionExit });
    const QList<QAction *> tools = ui->menu_T->actions();
    QCOMPARE(tools.size(), 3);
    QCOMPARE(tools.at(0), ui->actionSetSerialPort);
    // A separator must sit between the serial-port action and the submenu.
    QVERIFY(tools.at(1)->isSeparator());
    QCOMPARE(tools.at(2), ui->menuA->menuAction());
    QCOMPARE(ui->menuA->actions(), (QList<QAction *> { ui->actionHART, ui->actionTowLine }));
    QVERIFY(ui->menu_H->actions().isEmpty());
    // The HART and two-wire actions are checkable but belong to no action group, so the form
    // itself does not make them exclusive.
    QVERIFY(!ui->actionHART->actionGroup() && !ui->actionTowLine->actionGroup());

    QCOMPARE(window->toolBarArea(ui->mainToolBar), Qt::TopToolBarArea);
    QCOMPARE(ui->mainToolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(ui->mainToolBar->layoutDirection(), Qt::LeftToRight);
    const QList<QAction *> bar = ui->mainToolBar->actions();
    // nullptr entries mark positions that must be separators: one at each end and one between each
    // group of actions.
    const QList<QAction *> wanted { nullptr, ui->actionSynchronize, ui->actionSearchMeter,
        ui->actionResetMeter, nullptr, ui->actionParaConfig, ui->actionProduceTest, nullptr,
        ui->actionProductInformation, ui->actionStopConnect, nullptr };
    // The sizes are compared first so the index loop cannot run past either list.
    QCOMPARE(bar.size(), wanted.size());
    for (int i = 0; i < bar.size(); ++i) {
        if (wanted.at(i))
            QCOMPARE(bar.at(i), wanted.at(i));
        else
            QVERIFY2(bar.at(i)->isSeparator(), qPrintable(QString::number(i)));
    }

    // The fixed-current choices are one exclusive set.
    const auto radios = ui->groupBox_5->findChildren<QRadioButton *>();
    // Eight radio buttons are expected. Clicking another one must uncheck 3.8mA, which starts
    // checked according to the object table, so the buttons exclude each other automatically.
    QCOMPARE(radios.size(), 8);
    ui->radioButton_CurrOther->click();
    QVERIFY(!ui->radioButton_Curr38mA->isChecked());
}

void TestMainWindowForm::slotsMatchForm()
{
    // Every by-name slot of the window finds its object and signal on the form.
    const QMetaObject &mo = MainWindow::staticMetaObject;
    int slotCount = 0;
    // Starting at methodOffset skips methods inherited from QMainWindow and QObject, so only
    // MainWindow's own methods are counted.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod method = mo.method(i);
        // Signals and other methods are skipped; slotCount counts every slot, whether or not it
        // follows the by-name pattern.
        if (method.methodType() != QMetaMethod::Slot)
            continue;
        ++slotCount;
        const QString slotName = QString::fromLatin1(method.name());
        if (!slotName.startsWith("on_"))
            continue;
        // The last underscore splits the object name from the signal, because object names contain
        // underscores themselves. For example, on_pushButton_SensorRead_clicked gives the object
        // "pushButton_SensorRead" and the signal "clicked".
        const int cut = slotName.lastIndexOf('_');
        const QString objectName = slotName.mid(3, cut - 3);
        const QString signal = slotName.mid(cut + 1);
        QObject *sender = window->findChild<QObject *>(objectName);
        QVERIFY2(sender, qPrintable(slotName));
        // The signature is built from the slot's parameter types; for example, a slot taking bool
        // looks for "clicked(bool)". normalizedSignature removes spacing differences before the
        // lookup.
        const QByteArray signature = QStringLiteral("%1(%2)")
                                         .arg(signal, QString::fromLatin1(method.parameterTypes().join(',')))
                                         .toLatin1();
        QVERIFY2(sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0,
            qPrintable(slotName));
    }
    // Adding or removing any slot of MainWindow changes this total.
    QCOMPARE(slotCount, 73);
}

void TestMainWindowForm::focusFollowsCreationOrder()
{
    // The expected chain is the name of every focus-taking row, in table order.
    QStringList expected;
    for (const FormObject &o : formObjects())
        if (takesTabFocus(o.className))
            expected << o.name;

    QStringList chain;
    // Walks the focus chain once round, from the window back to itself. Widgets outside the table
    // or without Qt::TabFocus are ignored, so only the relative order of the listed widgets
    // counts.
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (expected.contains(w->objectName()) && (w->focusPolicy() & Qt::TabFocus))
            chain << w->objectName();
    QCOMPARE(chain, expected);
}

void TestMainWindowForm::loopCurrentTabOrder()
{
    // Page 1 is the current page right after the build, so its widgets can take the focus.
    window->show();
    // Focus can only move within an active window, so the test waits for activation.
    QVERIFY(QTest::qWaitForWindowActive(window));
    ui->lineEdit_Curr_20mA->setFocus();
    // QTRY_COMPARE retries because focus may arrive after setFocus returns.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui->lineEdit_Curr_20mA));
    // Tab follows the order in which these widgets appear in the object table, with labels
    // skipped, not their grid position. For example, pushButton_Curr_Result at row 0, column 4
    // comes straight after the 20mA edit in row 1.
    const QStringList next { "pushButton_Curr_Result", "pushButton_Curr_Exit", "pushButton_Curr_20mA_Edit",
        "pushButton_Curr_4mA_Edit", "pushButton_Curr_4mA_Check", "pushButton_Curr_20mA_Check",
        "lineEdit_Curr_4mA" };
    for (const QString &name : next) {
        // Each Tab goes to whichever widget holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
}

QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
